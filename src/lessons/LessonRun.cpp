/*
 * Drives one lesson and settles its verdict. lessonProgram takes the game through start-up, the
 * start state and the driving loop, with the judge as drive control. The judge's callbacks compare
 * the game state with the lesson's checks and mark progress_, and the first failure, or the tick
 * on which no goal is open, fills verdict_, which makes endDrive true. A verdict once given
 * stands, so later callbacks leave it alone. The texts get their key names at construction, and
 * showing_, part_ and partTicks_ say which piece is in the band, which runStarted must fetch
 * first.
 */
#include "lessons/LessonRun.h"

#include <cmath>
#include <cstdlib>

#include "core/Game.h"
#include "core/StateCodes.h"
#include "game/GameEffects.h"
#include "shell/Graphics.h"

namespace vk::lessons {

namespace {

constexpr double YardsPerMile = 1760;

// The fallback when the layout binds nothing to the command. Codes outside printable ASCII cannot
// be shown as one character, so the command's own name stands in for them.
std::string gameKeyName(controls::Command c) {
    const int k = controls::commandKey(c, Prompt::Cab);
    if (k == ' ') return "Space";
    if (k == controls::key::Escape) return "Esc";
    if (k > ' ' && k < 127) return std::string(1, static_cast<char>(k));
    return std::string(controls::commandName(c));
}

// An empty result means the device has no input for the command, and the namers rely on that to
// try the next source. Two keys come out as "Z or Space".
std::string namesOf(const controls::Layout& layout, controls::Command c,
                    controls::Input::Device device) {
    std::string out;
    for (const controls::Input& input : layout.inputsFor(Prompt::Cab, c, device)) {
        if (!out.empty()) out += " or ";
        out += input.device == controls::Input::Device::Key && input.code == ' '
                   ? "Space"
                   : controls::inputLabel(input);
    }
    return out;
}

} // namespace

KeyNamer keyboardNamer(const controls::Layout& layout) {
    // The layout is captured by value, so the namer stays usable after the caller's layout is
    // gone.
    return [layout](controls::Command c) {
        std::string s = namesOf(layout, c, controls::Input::Device::Key);
        return s.empty() ? gameKeyName(c) : s;
    };
}

KeyNamer controllerNamer(const controls::Layout& layout) {
    return [layout](controls::Command c) {
        std::string s = namesOf(layout, c, controls::Input::Device::Button);
        // Axes are asked for only when no button is bound, so a command with both is named by its
        // button alone.
        if (s.empty()) s = namesOf(layout, c, controls::Input::Device::Axis);
        if (!s.empty()) return s;
        s = namesOf(layout, c, controls::Input::Device::Key);
        return s.empty() ? gameKeyName(c) : s;
    };
}

// Works in one pass from left to right and does not scan inserted key names again. With a namer
// that gives Z, "Press {power-up} now" becomes "Press Z now". A name that is no command stays as
// written, braces included, and an unclosed brace ends the search with the rest copied unchanged.
std::string withKeys(std::string_view text, const KeyNamer& names) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t open = text.find('{', i);
        if (open == std::string_view::npos) break;
        const std::size_t close = text.find('}', open);
        if (close == std::string_view::npos) break;
        out += text.substr(i, open - i);
        const std::string_view name = text.substr(open + 1, close - open - 1);
        if (const auto c = controls::parseCommand(name))
            out += names(*c);
        else
            out += text.substr(open, close - open + 1);
        i = close + 1;
    }
    out += text.substr(i);
    return out;
}

std::string unknownPlaceholder(std::string_view text) {
    std::size_t i = 0;
    while ((i = text.find('{', i)) != std::string_view::npos) {
        const std::size_t close = text.find('}', i);
        // An unclosed brace counts as a fault too, and at most 20 characters from it are quoted.
        if (close == std::string_view::npos) return std::string(text.substr(i, 20));
        const std::string_view name = text.substr(i + 1, close - i - 1);
        if (!controls::parseCommand(name)) return "{" + std::string(name) + "}";
        i = close + 1;
    }
    return {};
}

// The lesson is held by reference and must outlive the judge. progress_ and hints_ run parallel to
// lesson.checks and lesson.hints, so one index serves both of a pair. The key names are fixed
// here, and a later change of controls does not reach the texts.
LessonJudge::LessonJudge(const Lesson& lesson, const KeyNamer& names)
    : lesson_(lesson), introduction_(withKeys(lesson.introduction, names)),
      success_(withKeys(lesson.success, names)), failure_(withKeys(lesson.failure, names)),
      progress_(lesson.checks.size()) {
    for (const Hint& h : lesson.hints)
        hints_.push_back(withKeys(h.text, names));
    for (const Check& c : lesson.checks)
        energyChecked_ = energyChecked_ || c.kind == CheckKind::KwhAtMost;
}

// Keeps a pointer to the text, so pass one of the judge's own strings and not a temporary.
void LessonJudge::say(const Game& game, const std::string& text) {
    (void)game;
    showing_ = &text;
    part_ = 0;
    partTicks_ = 0;
    showPart();
}

void LessonJudge::showPart() {
    if (band_ == nullptr || showing_ == nullptr) return;
    std::string_view all = *showing_;
    std::size_t start = 0;
    // Walks past part_ bars to find the part. For "Slow down | Brake now" and part_ 1, start lands
    // after the bar and the trimming below leaves "Brake now".
    for (std::size_t k = 0; k < part_; ++k) {
        const std::size_t bar = all.find('|', start);
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    std::size_t end = all.find('|', start);
    if (end == std::string_view::npos) end = all.size();
    std::string_view part = all.substr(start, end - start);
    while (!part.empty() && part.front() == ' ')
        part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ')
        part.remove_suffix(1);
    band_->show(BandSource::Lesson, part);
}

// With no band the lesson is still judged, just without texts. The progress, verdict, hints passed
// and meter are not reset here, so another run needs a new judge.
void LessonJudge::runStarted(const Game& game) {
    band_ = const_cast<Game&>(game).platform.band();
    ticks_ = 0;
    say(game, introduction_);
}

void LessonJudge::onCommand(controls::Command c) {
    // After the verdict the key does nothing, which keeps a hint from replacing the verdict in the
    // band.
    if (c != controls::Command::LessonHint || verdict_.kind != Verdict::Kind::None) return;
    // The hint passed last; before any, the introduction again, part by part
    // as at the start (a hint for a place not reached yet would mislead: the
    // first one greets a train that is moving).
    showing_ = shownHint_ >= 0 ? &hints_[static_cast<std::size_t>(shownHint_)] : &introduction_;
    part_ = 0;
    partTicks_ = 0;
    showPart();
}

void LessonJudge::fail(const Game& game, std::size_t check, std::string why) {
    failOn(game, std::string(checkName(lesson_.checks[check].kind)), std::move(why));
}

// The first failure wins, and the score is taken at that moment. The verdict must be filled in
// before verdictLines is called, because without one its first line is empty.
void LessonJudge::failOn(const Game& game, std::string check, std::string why) {
    if (verdict_.kind != Verdict::Kind::None) return;
    verdict_.kind = Verdict::Kind::Failed;
    verdict_.check = std::move(check);
    verdict_.why = std::move(why);
    verdict_.score = game.state.score;
    if (band_ != nullptr) band_->show(BandSource::Lesson, verdictLines().front());
}

// One call is one tick. The order matters: broken checks first, then the time limit, then the
// pass, and hints only while the run is undecided.
void LessonJudge::afterDrivingChecks(const Game& game) {
    if (verdict_.kind != Verdict::Kind::None) return;
    const SimState& s = game.state;
    ++ticks_;
    meter_.observe(s);
    const double pos = s.trainPosition;
    // Stays set once the train has moved, so that standing at the start is not taken for the first
    // stand at the stop.
    if (s.speedMphInt != 0) moved_ = true;

    for (std::size_t i = 0; i < lesson_.checks.size(); ++i) {
        const Check& c = lesson_.checks[i];
        Progress& p = progress_[i];
        switch (c.kind) {
        case CheckKind::Reach:
            if (pos >= c.miles) p.met = true;
            break;
        case CheckKind::Restriction:
            // Once past the end the check is settled, and rolling back into the stretch is not
            // judged again.
            if (p.met) break;
            // Both ends belong to the stretch, and the limit itself is allowed: with 20, a speed
            // of 20 holds and 21 fails.
            if (pos >= c.miles && pos <= c.toMiles && s.speedMphInt > c.number) {
                fail(game, i,
                     std::to_string(s.speedMphInt) + " mph where the limit was " +
                         std::to_string(c.number));
                return;
            }
            if (pos > c.toMiles) p.met = true;
            break;
        case CheckKind::StopWithin:
            // The first stand on the approach to the stop, short of it; a
            // stand at the mark itself is judged when the stop is reached.
            // Stood: not a creep the speedometer shows as 0.
            if (!p.met && moved_ && s.trainSpeed <= 0 && s.stopKind == stop::Station) {
                // Cut to whole yards: 0.01 mile is 17.6 yards and counts as 17. Past the mark the
                // value is zero or negative, so an overrun is left to stopReached.
                const int yards = static_cast<int>((s.nextStopPos - pos) * YardsPerMile);
                if (yards > c.number) {
                    fail(game, i,
                         "stood " + std::to_string(yards) + " yards short of the mark (" +
                             std::to_string(c.number) + " allowed)");
                    return;
                }
            }
            break;
        case CheckKind::AwsWithin:
            if (s.awsState == aws::Warning) {
                // The count starts at the tick the warning is first seen. Seen at tick 50 with 3
                // seconds allowed, it fails at tick 53 if it is still sounding.
                if (p.warningTick < 0) p.warningTick = ticks_;
                if (ticks_ - p.warningTick >= c.number) {
                    fail(game, i,
                         "the AWS warning was not acknowledged within " + std::to_string(c.number) +
                             " seconds");
                    return;
                }
            } else if (p.warningTick >= 0) {
                // A warning that ends in any state but Acknowledged is a failure, however short it
                // was. Otherwise the count is cleared for the next warning.
                if (s.awsState != aws::Acknowledged) {
                    fail(game, i, "the AWS warning was not acknowledged");
                    return;
                }
                p.warningTick = -1;
            }
            break;
        case CheckKind::KwhAtMost:
            // Compared before rounding, so 12.4 kWh breaks a limit of 12.
            if (kwh() > c.number) {
                fail(game, i,
                     "used " + std::to_string(static_cast<int>(kwh())) + " kWh, more than " +
                         std::to_string(c.number));
                return;
            }
            break;
        // These are judged in stopReached and breach, not by the tick.
        case CheckKind::ArriveWithin:
        case CheckKind::NoBreach:
            break;
        }
    }
    // Tested after the checks above, so a goal met on the very last tick still passes.
    if (lesson_.timeLimit > 0 && ticks_ >= lesson_.timeLimit) {
        bool allMet = true;
        for (std::size_t i = 0; i < lesson_.checks.size(); ++i)
            if (isGoal(lesson_.checks[i].kind) && !progress_[i].met) allMet = false;
        if (!allMet) {
            failOn(game, "time-limit",
                   "the time was up (" + std::to_string(lesson_.timeLimit) + " seconds)");
            return;
        }
    }
    // Checks that are not goals need no mark here, since breaking one has already returned. A
    // lesson without a goal would pass on its first tick.
    bool allMet = true;
    for (std::size_t i = 0; i < lesson_.checks.size(); ++i)
        if (isGoal(lesson_.checks[i].kind) && !progress_[i].met) allMet = false;
    if (allMet) {
        verdict_.kind = Verdict::Kind::Passed;
        verdict_.check.clear();
        verdict_.why = "Every check held.";
        if (energyChecked_) {
            int allowed = 0;
            for (const Check& c : lesson_.checks)
                if (c.kind == CheckKind::KwhAtMost) allowed = c.number;
            verdict_.why = "Every check held: " + std::to_string(static_cast<int>(kwh())) +
                           " kWh of the " + std::to_string(allowed) + " allowed.";
        }
        verdict_.score = s.score;
        if (band_ != nullptr) band_->show(BandSource::Lesson, verdictLines().front());
        return;
    }

    // Hints as the train reaches them; a long text a part at a time.
    if (nextHint_ < hints_.size() && pos >= lesson_.hints[nextHint_].atMiles) {
        // Several hints may be passed in one tick, and only the furthest is shown. With hints at
        // 1.0 and 1.2 and the train at 1.3, the first is skipped. This relies on the hints being
        // in order of miles.
        while (nextHint_ + 1 < hints_.size() && pos >= lesson_.hints[nextHint_ + 1].atMiles)
            ++nextHint_;
        shownHint_ = static_cast<int>(nextHint_);
        say(game, hints_[nextHint_]);
        ++nextHint_;
    } else if (showing_ != nullptr && ++partTicks_ >= PartTicks &&
               showing_->find('|') != std::string::npos) {
        std::size_t parts = 1;
        for (char ch : *showing_)
            parts += ch == '|' ? 1 : 0;
        if (part_ + 1 < parts) {
            ++part_;
            partTicks_ = 0;
            showPart();
        }
    }
}

void LessonJudge::stopReached(const Game& game, int timingIndex) {
    if (verdict_.kind != Verdict::Kind::None) return;
    const SimState& s = game.state;
    // Timing points count from 1, so index 0 and anything past the count are ignored.
    if (timingIndex < 1 || timingIndex > s.timingPointCount) return;
    const TimingPoint& stop = s.timetable[timingIndex];
    for (std::size_t i = 0; i < lesson_.checks.size(); ++i) {
        const Check& c = lesson_.checks[i];
        Progress& p = progress_[i];
        // A goal met at one stop is not judged again at later ones.
        if (p.met) continue;
        if (c.kind == CheckKind::StopWithin) {
            // The distance has no sign here: stopping beyond the mark counts like stopping short
            // of it.
            const int yards =
                static_cast<int>(std::fabs(stop.position - s.trainPosition) * YardsPerMile);
            if (yards > c.number) {
                fail(game, i,
                     "stopped " + std::to_string(yards) + " yards from the mark (" +
                         std::to_string(c.number) + " allowed)");
                return;
            }
            p.met = true;
        } else if (c.kind == CheckKind::ArriveWithin) {
            const double off = s.simClock - stop.time;
            // Rounded to the nearest second before comparing: 30.4 off passes a limit of 30, 30.5
            // becomes 31 and fails. Early counts as much as late.
            const int seconds = static_cast<int>(std::lround(std::fabs(off)));
            if (seconds > c.number) {
                fail(game, i,
                     "arrived " + std::to_string(seconds) + " seconds " +
                         (off > 0 ? "late" : "early") + " (" + std::to_string(c.number) +
                         " allowed)");
                return;
            }
            p.met = true;
        }
    }
}

// Fails the lesson whether or not it lists a NoBreach check, which is why the name is given
// directly and not by index.
void LessonJudge::breach(const Game& game, std::string_view reason) {
    failOn(game, "no-breach", "relieved of duty: " + std::string(reason));
}

void LessonJudge::runEnded(const Game& game) {
    finish(game);
}

// May be called twice, by runEnded and by lessonProgram; the second call finds the verdict and
// returns.
void LessonJudge::finish(const Game& game) {
    if (verdict_.kind != Verdict::Kind::None) return;
    for (std::size_t i = 0; i < lesson_.checks.size(); ++i) {
        if (isGoal(lesson_.checks[i].kind) && !progress_[i].met) {
            const Check& c = lesson_.checks[i];
            std::string why = "the drive ended before ";
            switch (c.kind) {
            case CheckKind::Reach:
                why += "reaching " + c.place;
                break;
            case CheckKind::Restriction:
                why += "passing the restriction";
                break;
            default:
                why += "the stop";
                break;
            }
            fail(game, i, why);
            return;
        }
    }
    failOn(game, "left", "the drive ended");
}

std::vector<std::string> LessonJudge::verdictLines() const {
    std::vector<std::string> lines;
    // One empty line and not an empty list, so front() is valid for callers.
    if (verdict_.kind == Verdict::Kind::None) return {std::string()};
    lines.push_back(verdict_.kind == Verdict::Kind::Passed ? "Passed! " + verdict_.why
                                                           : "Not yet: " + verdict_.why + ".");
    const std::string& advice = verdict_.kind == Verdict::Kind::Passed ? success_ : failure_;
    std::size_t start = 0;
    // The <= lets an empty advice go round once and stop, since start then becomes size + 1. Empty
    // parts are dropped.
    while (start <= advice.size()) {
        std::size_t bar = advice.find('|', start);
        if (bar == std::string::npos) bar = advice.size();
        std::string part = advice.substr(start, bar - start);
        while (!part.empty() && part.front() == ' ')
            part.erase(part.begin());
        while (!part.empty() && part.back() == ' ')
            part.pop_back();
        if (!part.empty()) lines.push_back(part);
        start = bar + 1;
    }
    return lines;
}

int lessonProgram(Game& game, LessonJudge& judge) {
    GameEffects own;
    // Puts the old effects back on every return. It is declared after own and so destroyed before
    // it, which keeps game.effects from pointing at a dead object.
    struct Restore {
        Game& game;
        Effects* before;
        ~Restore() { game.effects = before; }
    } restore{game, game.effects};
    if (game.effects == nullptr) game.effects = &own;
    startPhase(game);
    std::string error;
    RunStart start;
    start.kind = RunStart::Kind::SavedFile;
    start.savedFile = "VLRP.SAV";
    // On this path the graphics are closed here, before the error is written as text; on success
    // they stay open.
    if (!chooseRunPhase(game, start, error)) {
        shutdownGraphics(game);
        game.platform.textLine(error);
        return 1;
    }
    drivePhase(game, &judge);
    judge.finish(game);
    // The window stays open for the verdict and the choice after it; the
    // caller closes it.
    game.platform.soundOff();
    return 0;
}

} // namespace vk::lessons
