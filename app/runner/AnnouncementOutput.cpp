/*
 * Keeps a text log of the run's announcements and of the answers given on demand, and writes it to
 * a file at the end. Events go to the announcer, and take() moves the sentences it made into the
 * log. The log is held in memory until then, because a later sentence may replace the last line.
 */
#include "app/runner/AnnouncementOutput.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace vk::run {

// The clock is in seconds and wraps at 24 hours: 3661 gives 01:01:01, and 90000 gives 01:00:00.
// The kind is printed with an explicit length because a string_view need not end in a null.
std::string AnnouncementOutput::formatLine(const announce::Announcement& a) {
    const long t = static_cast<long>(a.simClock);
    char head[48];
    std::snprintf(head, sizeof head, "%02ld:%02ld:%02ld %6.2f %-11.*s ", t / 3600 % 24, t / 60 % 60,
                  t % 60, a.position, static_cast<int>(speechKindName(a.kind).size()),
                  speechKindName(a.kind).data());
    return std::string(head) + a.text.str() + '\n';
}

// With 100 bytes logged and the last line starting at 60, a revising sentence cuts the log back to
// 60 and is written there.
void AnnouncementOutput::take() {
    for (const announce::Announcement& a : announcer_.made()) {
        // A row grown by another piece replaces its shorter self, unless an
        // answer was logged after it.
        if (a.revises && !answeredSince_) lines_.resize(lastLine_);
        answeredSince_ = false;
        lastLine_ = lines_.size();
        lines_ += formatLine(a);
        last_ = a.text;
    }
    announcer_.clearMade();
}

void AnnouncementOutput::addAnswer(const Game& game, std::string_view text) {
    announce::Announcement a;
    a.kind = SpeechKind::Answer;
    a.simClock = game.state.simClock;
    a.position = game.state.trainPosition;
    a.text = text;
    lines_ += formatLine(a);
    // lastLine_ still points at the announcement before the answer, so cutting back to it would
    // remove the answer as well. This flag prevents that.
    answeredSince_ = true;
}

void AnnouncementOutput::afterDrivingChecks(const Game& game) {
    announcer_.observe(game.state);
    take();
}

void AnnouncementOutput::pointsChanged(const Game& game, int signedPoints,
                                       std::string_view reason) {
    announcer_.pointsChanged(game.state, signedPoints, reason);
    take();
}

void AnnouncementOutput::textShown(const Game& game, std::string_view text, Point at, int) {
    announcer_.textShown(game.state, text, at.y);
    take();
}

void AnnouncementOutput::promptChanged(const Game& game, Prompt prompt) {
    announcer_.promptChanged(game.state, prompt);
    take();
}

void AnnouncementOutput::pageCleared(const Game&) {
    announcer_.pageCleared();
}

void AnnouncementOutput::runStarted(const Game&) {
    announcer_.runStarted();
}

// Ends the announcer's run, so it belongs after the last event.
bool AnnouncementOutput::write(const Game& game, const std::string& path, std::string& error) {
    announcer_.finish(game.state);
    take();
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << lines_;
        // Flushed before the test, so that a failure to write buffered text is noticed. The block
        // then closes the file before it is renamed.
        out.flush();
        if (!out) {
            error = "cannot write the announcements to " + path;
            std::error_code ec;
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        // The message is taken before remove() reuses ec.
        error = "cannot write the announcements to " + path + ": " + ec.message();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

} // namespace vk::run
