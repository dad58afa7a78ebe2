#pragma once

#include <array>
#include <bitset>
#include <span>
#include <string_view>

#include "core/FixedText.h"
#include "core/SimState.h"
#include "platform/Prompt.h"
#include "platform/Speech.h"

namespace vk::announce {

// What an announcement is about, for whoever checks or replays them.
enum class Subject : std::uint8_t {
    SignalAhead,    // a restrictive aspect, as soon as the signal is the next one
    SignalInSight,  // the aspect when the signal comes within sight
    SignalChanged,  // the aspect changed during the approach
    SignalBrake,    // a restrictive aspect again, before its braking point
    Restriction,    // a permanent reduction of the line speed ahead
    Slack,          // a temporary speed restriction ahead
    RestrictionEnd, // the line speed rises again
    NextStop,       // the next station stop, after a departure
    StopBrake,      // the stop again, before its braking point
    StopDistance,   // the distance to the stopping mark during the approach
    Aws,            // the AWS warning and what to press
    Message,        // the driver message on the status panel, as drawn
    Status,         // the status line
    Report,         // the inspector's report and the rating at the end
    Screen,         // a screen's row before the run; a message-line question or prompt
};

struct Announcement {
    SpeechKind kind = SpeechKind::Message;
    Subject subject = Subject::Message;
    int index = 0;  // the table entry it is about (signal, line speed, slack, timing point)
    int detail = 0; // the aspect, the speed in mph, or the yards
    Real simClock = 0;
    Real position = 0;
    FixedText<768> text; // a sentence, or a whole screen read out
    // The same row as the announcement before, grown by a piece drawn since:
    // it takes that one's place if it has not been heard yet.
    bool revises = false;
};

// Turns a run into short spoken sentences, each made once and in time to act
// on. It watches a read-only state once a tick (after the driving checks) and
// the score's changes, and keeps only its own memory of what it has said: it
// never writes the run, draws nothing and uses no random numbers.
class Announcer {
public:
    // After a tick's driving checks.
    void observe(const SimState& state);
    // A change of the score as it is made: the inspector's awards are read out.
    void pointsChanged(const SimState& state, int signedPoints, std::string_view reason);
    // After the program has ended: the final rating, or the breach.
    void finish(const SimState& state);

    // The texts drawn on the page being shown and the prompt the game waits
    // at (the run hub's events). Before the run every screen is read, row by
    // row (pieces of a row make one sentence): what was drawn before the game
    // waits, when it starts to wait, and what it draws while waiting, at
    // once. During the run, the message line's questions and prompts; the
    // cab and the reports are told from the state.
    void textShown(const SimState& state, std::string_view text, int y);
    void promptChanged(const SimState& state, Prompt prompt);
    void pageCleared();
    void runStarted() { driving_ = true; }

    // What was said since the last clearMade(), oldest first.
    std::span<const Announcement> made() const { return {made_.data(), count_}; }
    void clearMade() { count_ = 0; }
    // Announcements dropped because nobody took them in time.
    int overflowed() const { return overflowed_; }

    static constexpr std::size_t Capacity = 32;

private:
    void start(const SimState& s);
    void signals(const SimState& s);
    void restrictions(const SimState& s);
    void stops(const SimState& s);
    void aws(const SimState& s);
    void messages(const SimState& s);
    void reportHeader(const SimState& s);
    void finalReport(const SimState& s);
    void sayRating(const SimState& s);
    void quitHeader(const SimState& s);
    void endRow();
    void sayRow(const SimState& s, bool revises);
    void say(const SimState& s, SpeechKind kind, Subject subject, int index, int detail,
             std::string_view text);

    std::array<Announcement, Capacity> made_{};
    std::size_t count_ = 0;
    int overflowed_ = 0;

    bool started_ = false;
    // Signals.
    int signalIndex_ = 0;
    int signalAspect_ = -1; // the aspect last said for signalIndex_, -1 none
    bool signalSighted_ = false;
    bool signalBrakeSaid_ = false;
    // Speed restrictions: entries already announced.
    std::bitset<LineSpeedTable::capacity + 1> lineSpeedSaid_;
    std::bitset<SlackTable::capacity + 1> slackSaid_;
    Int16 lineSpeed_ = 0;
    // Stops.
    int stopIndex_ = 0;
    bool stopBrakeSaid_ = false;
    int stopMark_ = 0; // index into the countdown marks of the next one to say
    int reportedStop_ = 0;
    int awardsToCome_ = -1; // the final report's, -1 not known yet
    bool ratingSaid_ = false;
    bool quitHeaderSaid_ = false;
    // AWS, messages and status.
    Code8 awsState_ = 0;
    FixedText<80> line1_, line2_; // the panel's lines as last read
    FixedText<160> message_;
    Code8 status_ = 0;
    // The page's texts.
    bool driving_ = false;
    Prompt prompt_ = Prompt::None;
    FixedText<160> row_; // the row being drawn
    int rowY_ = -1;
    bool rowSaid_ = false;                     // the row has been said (as it was then)
    std::array<FixedText<160>, 24> pending_{}; // rows drawn before the game waits
    std::size_t pendingRows_ = 0;
};

} // namespace vk::announce
