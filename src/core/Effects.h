#pragma once

#include <string_view>

namespace vk {

struct Game;

// What appending one change to the score log did. The file work is kept apart
// from the state so that it can be checked without a platform.
enum class ScoreLogResult {
    Off,          // logging is off: no file was touched
    Written,      // the line was written and logLineCount counted it
    CreateFailed, // the log could not be created; logging stays on
    AppendFailed, // the existing log could not be written; logging is now off
};

// The final report's rating: the word for the score (already bounded to 100)
// and the score shown with it (never below 0).
struct ReportRating {
    std::string_view word;
    int shownScore = 0;
};

// Everything the rules make seen, heard, waited for or written to a file, and
// nothing else: every change of SimState stays with the rules that call these.
// The game's implementation (game/GameEffects.h) draws, sounds and waits as
// the game always has and tells the run's hub; NullEffects does nothing, for
// a copy of the state driven forward. A call reads the state as the rules
// left it just before.
class Effects {
public:
    virtual ~Effects() = default;

    // The AWS indicator is to show state.awsState.
    virtual void awsIndicatorChanged(Game& game) = 0;
    // The AWS horn sounds (each tick of a warning) or is silent.
    virtual void awsHorn(Game& game, bool on) = 0;
    virtual void tone(Game& game, int hz, int ms) = 0;

    // The score changed by signedPoints (the state already shows it).
    virtual void pointsTaken(Game& game, int signedPoints, std::string_view reason) = 0;
    // Appends one line to the score log (with its header first when create);
    // the rules keep scoreLogOn and logLineCount from the result.
    virtual ScoreLogResult appendScoreLog(Game& game, bool create, int signedPoints,
                                          std::string_view reason) = 0;
    virtual void scoreLogFailed(Game& game, std::string_view message) = 0;

    // A major breach (breachReason set). The game's ends the program and does
    // not return; the null one returns, and the rules return straight after.
    virtual void breach(Game& game, std::string_view reason) = 0;

    // The train stands at a booked stop (stopReached set), before its report,
    // and the cab is to be drawn again after it.
    virtual void stopReached(Game& game) = 0;
    virtual void cabRedrawAfterStop(Game& game) = 0;
    // The guard's right away from the stop just called at.
    virtual void stopLeft(Game& game) = 0;

    // The inspector's report: its page with the leg's figures, each award
    // announced (bonus or loss) with its pause, the rating at the end of the
    // run, and the wait for C.
    virtual void reportOpened(Game& game) = 0;
    virtual void awardAnnounced(Game& game, bool bonus, int points, std::string_view reason) = 0;
    virtual void awardPause(Game& game, bool bonus) = 0;
    virtual void reportRating(Game& game, const ReportRating& rating) = 0;
    virtual void reportClosed(Game& game) = 0;
};

// Draws, sounds, waits, writes and publishes nothing. appendScoreLog says
// Written, so that the state counts the line as the game's would.
class NullEffects final : public Effects {
public:
    void awsIndicatorChanged(Game&) override {}
    void awsHorn(Game&, bool) override {}
    void tone(Game&, int, int) override {}
    void pointsTaken(Game&, int, std::string_view) override {}
    ScoreLogResult appendScoreLog(Game&, bool, int, std::string_view) override {
        return ScoreLogResult::Written;
    }
    void scoreLogFailed(Game&, std::string_view) override {}
    void breach(Game&, std::string_view) override {}
    void stopReached(Game&) override {}
    void cabRedrawAfterStop(Game&) override {}
    void stopLeft(Game&) override {}
    void reportOpened(Game&) override {}
    void awardAnnounced(Game&, bool, int, std::string_view) override {}
    void awardPause(Game&, bool) override {}
    void reportRating(Game&, const ReportRating&) override {}
    void reportClosed(Game&) override {}
};

} // namespace vk
