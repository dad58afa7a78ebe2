#include "app/runner/Autopilot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "app/runner/CoachLog.h"
#include "app/runner/Prompts.h"
#include "coach/Coach.h"
#include "core/StateCodes.h"
#include "dynamics/Motion.h"
#include "operations/Signals.h"
#include "platform/Platform.h"
#include "platform/Surface.h"
#include "route/RouteQueries.h"

namespace vk::run {

// The autopilot drives from what the cab and the screens show a driver:
//  - the dials: powerNotch, brakeStep, awsState, clockRate;
//  - the speed and status panel: trainSpeed, lineSpeed, currentGradient,
//    displayMode, nearNeutralSection, and the train's place on the
//    route-ahead strip (trainPosition);
//  - the route-ahead strip: the line-speed boards and signals ahead
//    (LineSpeedTable, SignalTable positions), the slack boards (SlackTable),
//    the next stop (nextStopPos), the next signal's aspect (signalAspect,
//    nextSignalIndex), the approach display (stopKind, nextLineSpeed);
//  - the working timetable: the booked times (timetable, currentStopIndex,
//    nextStopIndex);
//  - the briefing: the locomotive's top speed and the stock (locoMaxSpeed,
//    locoType, stockType);
//  - the message line and report screens: departureTime (the departure
//    message), stopReached and quitRequested (the inspector's report);
//  - the prompt waiting for an answer, read off the shown page (Prompts.h),
//    and the options screen being open (optionsOpen).
// It never touches the random generator and never writes the state: every
// change it makes is a key press, delivered like a player's.

namespace {

constexpr double Lookahead = 6.0;   // miles of route ahead it plans for
constexpr double StopWindow = 0.02; // a stop counts within 35 yards short
constexpr double StopAim = 0.008;   // it aims this far short of a stop point
constexpr double MilesToMphSeconds = 3600.0;

double gradientPush(const SimState& s) {
    // Forward acceleration from gravity in mph per second (falling: positive).
    return s.currentGradient == 0 ? 0.0 : -2.24 * 9.7403 / static_cast<double>(s.currentGradient);
}

// Seconds of simulated time the next tick will cover at this speed.
int nextTickSeconds(const SimState& s) {
    double v = s.trainSpeed;
    int rate = std::clamp<int>(s.clockRate, 1, 6);
    if (v < 25 && s.displayMode != message::AwaitingGuard &&
        s.displayMode != message::WaitingForSignal)
        return 1;
    if (rate > 2 && (s.stopKind != stop::None || s.nearNeutralSection)) return 2;
    return rate;
}

// A point on the line ahead and the most the train may do there.
struct Target {
    double pos = 0;
    double speed = 0;  // the speed it aims to have there
    double limit = 0;  // the most that is allowed there
    bool stop = false; // a stop: the train must come to rest short of pos
};

struct Plan {
    static constexpr int Capacity = 48;
    Target targets[Capacity];
    int count = 0;
    void add(double pos, double limit, bool stop) {
        double aim = stop ? 0.0 : std::max(limit - 2.0, 0.0);
        if (count < Capacity) targets[count++] = Target{pos, aim, limit, stop};
    }
};

// The line-speed board in force where the train is, or the line speed shown.
int boardSpeedInForce(const SimState& s) {
    int speed = s.lineSpeed;
    walkTable(s.lineSpeedTable, false, [&](int i, const LineSpeedEntry& e) {
        if (i >= s.nextLineSpeedIndex) return false;
        if (e.position <= s.trainPosition) speed = e.speed;
        return true;
    });
    return speed;
}

double speedCap(const SimState& s) {
    int cap = std::min<int>(s.lineSpeed, s.locoMaxSpeed);
    cap = std::min(cap, boardSpeedInForce(s));
    return static_cast<double>(cap);
}

// The first signal from k (showing `aspect`) that could be at danger when the
// train reaches it, reading the signal types: a danger takes a caution
// before it, and a clear signal's next shows at most a double yellow unless
// its type shows no double yellow; a type that never shows danger is passed.
int firstPossibleRed(const RouteQueries& route, int k, int aspect) {
    int i = k;
    int worst = aspect; // the most restrictive aspect signal i can show
    for (int n = 0; n < 8 && i != 0; ++n) {
        if (worst >= 3) return i;
        const int next = route.signalAfter(i);
        if (next == 0) return 0;
        int bound = std::min(worst + 1, 3);
        switch (signalTypeProperties(route.signalType(next)).rule) {
        case AspectRule::NeverRed:
            if (bound == 3) bound = 2;
            break;
        case AspectRule::NoDoubleYellow:
            if (bound == 1) bound = 2;
            break;
        case AspectRule::AlwaysCaution:
            bound = 2;
            break;
        case AspectRule::Unchanged:
            break;
        }
        i = next;
        worst = bound;
    }
    return 0;
}

Plan planAhead(const SimState& s, bool readSignalTypes) {
    Plan plan;
    const double x = s.trainPosition;
    const double horizon = x + Lookahead;

    // Permanent line speeds: the boards ahead.
    walkTable(s.lineSpeedTable, std::max<int>(s.nextLineSpeedIndex, 1), false,
              [&](int, const LineSpeedEntry& e) {
                  if (e.position >= horizon || e.position >= beyondRoutePos) return false;
                  if (e.position > x) plan.add(e.position, e.speed, false);
                  return true;
              });
    // Slacks: the temporary boards. Entering one takes up the upcoming limit
    // the cab shows, so it is never planned faster than that.
    walkTable(s.slackTable, false, [&](int, const SlackEntry& e) {
        if (e.position <= x || e.position >= horizon || e.position >= beyondRoutePos) return true;
        double limit = std::min<double>(e.speed, s.nextLineSpeed);
        plan.add(e.position, limit, false);
        return true;
    });
    // The next stop.
    if (s.nextStopPos > 0 && s.nextStopPos < beyondRoutePos) plan.add(s.nextStopPos, 0, true);
    // Signals: plan to stop at the first one that could show red when the
    // train reaches it. A red one is that signal; a single yellow, the one
    // after; a clear or double yellow, the second one after.
    const RouteQueries route(s);
    int k = s.nextSignalIndex;
    if (k >= 1 && s.signalTable[k].position > 0) {
        int steps =
            s.signalAspect >= aspect::Danger ? 0 : (s.signalAspect == aspect::SingleYellow ? 1 : 2);
        int red = k;
        if (readSignalTypes)
            red = firstPossibleRed(route, k, s.signalAspect);
        else
            for (int n = 0; n < steps && red != 0; ++n)
                red = route.signalAfter(red);
        if (red != 0) {
            double pos = s.signalTable[red].position;
            if (pos < beyondRoutePos) plan.add(pos, 0, true);
        }
    }
    return plan;
}

// Deceleration the plan may count on from the brake at this speed.
double planningDeceleration(const SimState& s, double v) {
    double push = std::max(gradientPush(s), 0.12);
    return std::max(0.6 * fullBrakeRate(s, std::fabs(v)) - push, 0.2);
}

int brakeStepFor(const SimState& s, double v, double decel) {
    double perStep = fullBrakeRate(s, std::fabs(v)) / 5.0;
    double need = decel + std::max(gradientPush(s), 0.0);
    if (need > 4.0 * perStep + 1e-9) return 5;
    int step = static_cast<int>(std::ceil(need / perStep - 0.15));
    return std::clamp(step, 1, 4);
}

// The speed that brings the train to its next stop a minute before the
// booked arrival of the working timetable, or no limit when it is not early.
double timetableSpeed(const SimState& s) {
    constexpr double none = std::numeric_limits<double>::infinity();
    int stop = s.nextStopIndex;
    if (stop < 1 || stop > s.timingPointCount) return none;
    double distance = s.nextStopPos - s.trainPosition;
    if (distance < 1.0) return none;
    double secondsLeft = s.timetable[stop].time - 60.0 - s.simClock;
    if (secondsLeft <= 0) return none;
    // Running averages some 85% of the top speed on a leg, stops and
    // restrictions included; aim so, and never crawl.
    double average = distance * MilesToMphSeconds / secondsLeft;
    return std::max(average / 0.85, 30.0);
}

// Well ahead of the working timetable at a platform after "Right away":
// standing a little longer costs nothing, arriving far too early does.
bool standLonger(const SimState& s) {
    if (s.trainSpeed > 0.5 || s.signalAspect == aspect::Danger || s.currentStopIndex < 1)
        return false;
    const TimingPoint& here = s.timetable[s.currentStopIndex];
    if (std::fabs(s.trainPosition - here.position) > StopWindow) return false;
    int stop = s.nextStopIndex;
    if (stop < 1 || stop > s.timingPointCount) return false;
    double distance = s.nextStopPos - s.trainPosition;
    double pace = 0.5 * std::min<double>(s.locoMaxSpeed, std::max<double>(s.lineSpeed, 60));
    double running = distance * MilesToMphSeconds / std::max(pace, 20.0) + 60.0;
    return s.timetable[stop].time - s.simClock > running + 90.0;
}

} // namespace

Controls decideControls(const SimState& s, bool readSignalTypes) {
    Controls c;
    c.power = s.powerNotch;
    c.brake = s.brakeStep;
    const double v = s.trainSpeed;
    const double x = s.trainPosition;

    // Standing for the guard or the starting signal, or for time: keep the
    // brake on.
    if (s.departureTime != 0 || standLonger(s)) {
        c.power = 0;
        c.brake = std::max(c.brake, 2);
        if (c.brake == 5) c.brake = 3;
        c.firm = true;
        return c;
    }

    const Plan plan = planAhead(s, readSignalTypes);
    const int dt = nextTickSeconds(s);
    const double lag = std::max(v, 0.0) * dt / MilesToMphSeconds;
    const double aPlan = planningDeceleration(s, v);

    // At rest within the window of a stop point: stay there.
    for (int i = 0; i < plan.count; ++i) {
        const Target& t = plan.targets[i];
        if (t.stop && v < 0.5 && t.pos - x <= StopWindow) {
            c.power = 0;
            c.brake = std::clamp<int>(c.brake, 2, 3);
            c.firm = true;
            return c;
        }
    }

    // The speed the train may do now so as to meet every target, and the
    // deceleration the strictest target asks for.
    double permitted = std::numeric_limits<double>::infinity();
    double required = 0;
    for (int i = 0; i < plan.count; ++i) {
        const Target& t = plan.targets[i];
        double aim = t.stop ? t.pos - StopAim : t.pos;
        double d = aim - x - lag;
        double limit = std::max(t.speed, 0.0);
        double vp = d > 0 ? std::sqrt(limit * limit + 2 * aPlan * MilesToMphSeconds * d) : limit;
        permitted = std::min(permitted, vp);
        if (v > limit) {
            double dr = aim - x - 0.5 * lag;
            double need = 0;
            if (dr > 1e-6) {
                need = (v * v - limit * limit) / (2 * MilesToMphSeconds * dr);
                // Within the margin of a board just ahead: ease down, no more.
                if (!t.stop && v <= t.limit + 0.5) need = std::min(need, aPlan);
            } else if (t.stop) {
                // Past the aiming point but short of the stop: stop now.
                need = 4.0 * fullBrakeRate(s, std::fabs(v)) / 5.0;
                if (t.pos - x - lag <= 0) need = std::numeric_limits<double>::infinity();
            } else if (v > t.limit + 0.5) {
                need = (v - limit) / dt; // at the board already: back under it
            }
            required = std::max(required, need);
        }
    }
    const double cap = speedCap(s);

    // Over the line speed: brake back under it within a tick or two.
    if (v > cap + 0.5) required = std::max(required, (v - (cap - 1.5)) / (2.0 * dt));

    bool braking = v >= permitted - 0.5 || v > cap + 0.5;
    if (!braking && s.brakeStep > 0 && v > 0.5 && v >= permitted - 3.0 && required > 0.3 * aPlan)
        braking = true; // keep a brake on rather than release and brake again
    if (braking && v > 0.2) {
        c.power = 0;
        c.brake = brakeStepFor(s, v, std::max(required, 0.1));
        if (std::isinf(required)) c.brake = 5;
        c.firm = true;
        return c;
    }

    // Running: hold a little under the limit, and under the braking curve;
    // no faster than the working timetable needs when well ahead of it.
    double wanted = std::min(cap - 2.0, permitted - 1.5);
    wanted = std::min(wanted, timetableSpeed(s));
    double err = wanted - v;
    c.brake = 0;
    if (err > 6) {
        c.power = 5;
    } else if (err > 1.5) {
        c.power = std::min(5, std::max(s.powerNotch + 1, 1));
    } else if (err < -2.0) {
        c.power = 0;
        if (gradientPush(s) > 0.02 && v > 0.5) c.brake = 1;
    } else if (err < -0.5) {
        c.power = std::max(s.powerNotch - 1, 0);
    }
    // Close under the braking curve: coast rather than power and brake again.
    if (v > 5 && v > permitted - 4.0 && permitted < cap - 2.0) c.power = 0;
    // From a stand, enough power to get going whatever the gradient.
    if (v < 0.5 && err > 0.5) c.power = std::max(c.power, 3);
    return c;
}

namespace {

int serviceDigit(const AutopilotPlan& plan) {
    return '0' + std::clamp(plan.service, 1, 4);
}

int powerDigit(const AutopilotPlan& plan) {
    return '0' + std::clamp(plan.power, 1, 2);
}

// The selection screen marks a chosen power line with a green bar.
bool powerMarked(const Surface& screen) {
    int page = screen.visualPage();
    for (int p = 1; p <= 2; ++p) {
        if (screen.pixel(page, 55, 10 * p + 149) == 10) return true;
    }
    return false;
}

class CabDriver : public Autopilot {
public:
    explicit CabDriver(const AutopilotPlan& plan) : plan_(plan) {
        coach_.setPlainDriverPace(plan.eco || plan.followAdvice);
    }

    void poll(InputPort& port) override {
        const SimState& s = port.game().state;
        double now = port.now();

        // A glance at the screen now and then is enough to see a prompt.
        if (now >= nextLookAt_) {
            prompt_ = promptOn(port.screen());
            nextLookAt_ = now + 0.25;
            if (prompt_ != Prompt::SaveQuestion && prompt_ != Prompt::QuitQuestion)
                questionSince_ = -1;
        }
        if (answerPrompt(port, s, now)) return;
        if (s.lastWallSecond == 0) {
            startUp(port, s, now);
            return;
        }
        // The inspector's report waits for C, at a stop and at the end. After
        // a quit the save and quit questions come first: C is for the report.
        if (s.stopReached || s.quitRequested) {
            if ((s.stopReached || prompt_ == Prompt::PressC) && now >= nextKeyAt_) {
                port.key('C');
                nextKeyAt_ = now + 0.5;
            }
            return;
        }

        // Acknowledge the AWS horn at once.
        if (s.awsState == aws::Warning && now >= nextSpaceAt_) {
            port.key(' ');
            nextSpaceAt_ = now + 0.3;
        }

        // One decision a tick, once the tick has shown its result.
        if (s.simClock == lastClock_ && s.trainPosition == lastPosition_ && now < nextDriveAt_)
            return;
        lastClock_ = s.simClock;
        lastPosition_ = s.trainPosition;
        nextDriveAt_ = now + 2.0;

        int rate = std::clamp(plan_.clockRate, 1, 6);
        for (int r = s.clockRate; r < rate; ++r)
            port.key('+');
        for (int r = s.clockRate; r > rate; --r)
            port.key('-');

        Controls c = plan_.followAdvice ? followedControls(s)
                     : plan_.eco        ? ecoControls(s)
                                        : decideControls(s);
        for (int p = s.powerNotch; p > c.power; --p)
            port.key('<');
        for (int b = s.brakeStep; b < c.brake; ++b)
            port.key('X');
        for (int b = s.brakeStep; b > c.brake; --b)
            port.key('Z');
        for (int p = s.powerNotch; p < c.power; ++p)
            port.key('>');
    }

    void setScriptWillAnswer(bool on) override { scriptWillAnswer_ = on; }

private:
    // A person reading the advice line: it keeps its own judgement for
    // standing, stopping and signals (the autopilot's firm rules), and for
    // the rest does what the line said two seconds ago, a notch a second.
    Controls followedControls(const SimState& s) {
        if (s.simClock != coachClock_ || s.trainPosition != coachPosition_) {
            coach_.observe(s);
            coachClock_ = s.simClock;
            coachPosition_ = s.trainPosition;
            if (coach_.changed()) {
                shown_[shownNext_ % shown_.size()] = {
                    s.simClock, CoachLog::line(s.simClock, s.trainPosition, coach_.advice())};
                ++shownNext_;
            }
        }
        Controls c = decideControls(s, true);
        if (c.firm) return c;
        // The line on show two seconds ago.
        const std::string* line = nullptr;
        for (std::size_t k = 0; k < shown_.size() && k < shownNext_; ++k) {
            const Shown& e = shown_[(shownNext_ - 1 - k) % shown_.size()];
            if (e.clock <= s.simClock - 2) {
                line = &e.text;
                break;
            }
        }
        if (line == nullptr) return c;
        const std::size_t bar = line->find(" | ");
        if (bar == std::string::npos) return c;
        const std::string advice = line->substr(bar + 3);
        // Told it is as early as possible: the driver's own best pace, as
        // the eco autopilot does.
        if (advice.find("as early as possible") != std::string::npos) {
            followLastSpeed_ = s.trainSpeed;
            return c;
        }
        int speed = 0;
        int want = s.powerNotch;
        int brake = 0;
        const double v = s.trainSpeed;
        // Holding a speed: a notch up while below it and not gaining, a notch
        // down while above it and not losing, as a driver watches the needle.
        const double trend = v - followLastSpeed_;
        auto hold = [&](int target) {
            if (v < target - 1 && trend <= 0.05) want = s.powerNotch + 1;
            if (v > target + 0.5 && trend >= -0.05) want = s.powerNotch - 1;
            if (v > target + 3 && s.powerNotch == 0) brake = 1;
        };
        if (std::sscanf(advice.c_str(), "Power to %d", &speed) == 1) {
            if (v < speed - 2)
                want = 5;
            else
                hold(speed);
        } else if (std::sscanf(advice.c_str(), "Hold %d", &speed) == 1) {
            hold(speed);
        } else if (advice.rfind("Coast", 0) == 0 || advice.rfind("Brake", 0) == 0) {
            want = 0;
        } else if (advice.rfind("Signal ahead", 0) == 0) {
            // Told to coast to the signal: power off a notch a second at
            // speed, braking when it must (as the eco autopilot does).
            followLastSpeed_ = v;
            if (v > 20)
                c.power = std::min<int>(
                    c.power, std::max(s.powerNotch - std::max<int>(s.effectiveClockRate, 1), 0));
            return c;
        } else {
            followLastSpeed_ = v;
            return c; // no advice: the driver's own driving
        }
        followLastSpeed_ = v;
        want = std::clamp(want, 0, 5);
        const int steps = std::max<int>(s.effectiveClockRate, 1); // a notch a second
        c.power = std::clamp(want, s.powerNotch - steps, s.powerNotch + steps);
        c.brake = c.power > 0 ? 0 : brake;
        return c;
    }

    // Driving by the coach's plan: the plan runs the train, the autopilot's
    // own rules keep it standing, stop it and brake it for what is ahead.
    Controls ecoControls(const SimState& s) {
        if (s.simClock != coachClock_ || s.trainPosition != coachPosition_) {
            coach_.observe(s);
            coachClock_ = s.simClock;
            coachPosition_ = s.trainPosition;
        }
        Controls c = decideControls(s, true);
        const coach::Advice& a = coach_.advice();
        if (c.firm || !a.valid) return c;
        // A caution ahead: coast to it, since what it hides may be a stop and
        // every braked kilowatt-hour is lost; the autopilot brakes for the
        // signal when it must, and crawling on is its own.
        if (a.deferred) {
            if (s.trainSpeed > 20) c.power = 0;
            return c;
        }
        // The booked time out of reach ("as early as possible"): there is no
        // time to trade for energy, so it drives as the plain autopilot
        // does, which it must not arrive after.
        if (!a.onTime) return c;
        // Where the plan brakes, coast on: the autopilot's own braking curve
        // brakes when it must, and stops at the mark.
        if (a.braking) return Controls{0, 0, false};
        return Controls{a.notch, a.brake, false};
    }

    // Answers a prompt that the driving and the start-up do not: a message
    // that waits for +, a pause, the options screen, the save and quit
    // questions. True while such a prompt stands.
    bool answerPrompt(InputPort& port, const SimState& s, double now) {
        int answer = 0;
        if (s.optionsOpen) {
            answer = keys::Enter; // closes the screen, or ends the suffix typed
        } else {
            switch (prompt_) {
            case Prompt::PlusToContinue:
                answer = '+';
                break;
            case Prompt::AnyKey:
                // The briefing's own wait belongs to the start-up.
                if (s.lastWallSecond == 0) return false;
                answer = ' ';
                break;
            case Prompt::SaveQuestion:
                if (leftToScript(now)) return true;
                answer = 'N'; // never overwrite the player's saved game
                break;
            case Prompt::QuitQuestion:
                if (leftToScript(now)) return true;
                answer = 'Y'; // the quit was asked for
                break;
            case Prompt::PressC:
            case Prompt::ContinueQuestion:
            case Prompt::None:
                return false;
            }
        }
        if (now >= nextAnswerAt_) {
            questionSince_ = -1;
            port.key(answer);
            nextAnswerAt_ = now + 0.5; // gives the screen time to take it
            nextLookAt_ = nextAnswerAt_;
            prompt_ = Prompt::None;
        }
        return true;
    }

    // The prompt on the shown page, read again only when something was drawn
    // or another page shown since the last reading: every pixel write counts
    // in drawCount, and the game's surface is never assigned over, so the
    // same count on the same surface is the same page.
    Prompt promptOn(const Surface& screen) {
        if (&screen != readFrom_ || screen.drawCount() != readAtDrawCount_ ||
            screen.visualPage() != readOnPage_) {
            readFrom_ = &screen;
            readAtDrawCount_ = screen.drawCount();
            readOnPage_ = screen.visualPage();
            promptRead_ = shownPrompt(screen);
        }
        return promptRead_;
    }

    // A question the script may still answer is left to it for a while; not
    // for ever, since its keys to come may be meant for something else.
    bool leftToScript(double now) {
        if (!scriptWillAnswer_) return false;
        if (questionSince_ < 0 || prompt_ != question_) {
            question_ = prompt_;
            questionSince_ = now;
        }
        return now - questionSince_ < ScriptAnswerSeconds;
    }

    void startUp(InputPort& port, const SimState& s, double now) {
        if (now < nextKeyAt_) return;
        if (s.timingPointCount == 0) {
            // No new game yet: decline the saved game, choose the service.
            port.key('N');
            port.key(serviceDigit(plan_));
            nextKeyAt_ = now + 1.0;
        } else if (s.locoNumber.empty()) {
            if (s.bookedLocoType == locoTypeHst && !powerMarked(port.screen()))
                port.key(powerDigit(plan_));
            else
                port.key(keys::Enter); // let the depot allocate a locomotive
            nextKeyAt_ = now + 0.7;
        } else {
            port.key(' '); // the briefing waits for a key
            nextKeyAt_ = now + 1.0;
        }
    }

    AutopilotPlan plan_;
    bool scriptWillAnswer_ = false;
    double nextAnswerAt_ = 0;
    double nextLookAt_ = 0;
    Prompt prompt_ = Prompt::None;
    const Surface* readFrom_ = nullptr; // the last reading of the page, and of what
    std::uint64_t readAtDrawCount_ = 0;
    int readOnPage_ = -1;
    Prompt promptRead_ = Prompt::None;
    static constexpr double ScriptAnswerSeconds = 30;
    Prompt question_ = Prompt::None; // the question left to the script, and since when
    double questionSince_ = -1;
    double nextKeyAt_ = 0;
    double nextSpaceAt_ = 0;
    double nextDriveAt_ = 0;
    double lastClock_ = -1;
    double lastPosition_ = -1;
    coach::Coach coach_;
    struct Shown {
        double clock = -1;
        std::string text;
    };
    std::array<Shown, 8> shown_{}; // the last advice lines and when they came
    std::size_t shownNext_ = 0;
    double followLastSpeed_ = 0;
    double coachClock_ = -1;
    double coachPosition_ = -1;
};

} // namespace

std::unique_ptr<Autopilot> makeAutopilot(const AutopilotPlan& plan) {
    return std::make_unique<CabDriver>(plan);
}

} // namespace vk::run
