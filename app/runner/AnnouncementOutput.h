#pragma once

#include <string>

#include "announce/Announcer.h"
#include "core/Game.h"

namespace vk::run {

// The runner's --announcements: what the announcer says during the run, one
// line each with the clock and the milepost, written whole at the end.
class AnnouncementOutput : public RunObserver {
public:
    void afterDrivingChecks(const Game& game) override;
    void pointsChanged(const Game& game, int signedPoints, std::string_view reason) override;
    void textShown(const Game& game, std::string_view text, Point at, int colour) override;
    void promptChanged(const Game& game, Prompt prompt) override;
    void pageCleared(const Game& game) override;
    void runStarted(const Game& game) override;
    // The end of the run's sentences, then the file (a temporary name, then
    // renamed over FILE). False with a reason when it cannot be written.
    bool write(const Game& game, const std::string& path, std::string& error);

    // An on-demand answer joins the log where it was asked (kind "answer").
    void addAnswer(const Game& game, std::string_view text);
    // The log so far, and the last announcement made (not an answer).
    std::string_view lines() const { return lines_; }
    std::string_view lastText() const { return last_.view(); }

    // One line as written: "HH:MM:SS  MM.MM  kind  text".
    static std::string formatLine(const announce::Announcement& a);

private:
    void take();

    announce::Announcer announcer_;
    std::string lines_;
    FixedText<160> last_;
    std::size_t lastLine_ = 0;   // where the last line starts, for a row that grows
    bool answeredSince_ = false; // an answer follows the last line: a row grown is a new line
};

} // namespace vk::run
