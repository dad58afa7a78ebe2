#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "core/Game.h"
#include "platform/PlatformDecorator.h"
#include "recorder/Journal.h"
#include "recorder/RecordingPlatform.h"

namespace vk::web {

// The page records every run as the desktop does, with the same recorder,
// and keeps the last ones in its lasting storage (runs/ beside the saved
// game); the page's script makes each one's debrief from the recording.
//
// The journal is written in memory outside the lasting storage while the
// run goes, so the game's own saves never wait on it nor compete with it
// for the browser's quota; when the program ends it is copied whole into
// runs/ (a temporary name, then the rename) and the page is told.
class WebRuns {
public:
    // The folder of the kept runs, relative to the page's storage folder.
    static constexpr const char* Folder = "runs";

    explicit WebRuns(Platform& web);
    ~WebRuns();
    WebRuns(const WebRuns&) = delete;
    WebRuns& operator=(const WebRuns&) = delete;

    // The platform the game is to be given: the recorder over the page's,
    // or the page's itself when the recording could not start (said in the
    // band; the run goes on unrecorded).
    Platform& platform();
    // Journals the ticks: added to the game's hub.
    TickObserver* observer();

    // The program returned with code: its end is journaled and the run kept.
    void programReturned(int code);

private:
    // Between the recorder and the page: the program's exit keeps the run
    // before the page halts the program.
    class ExitGuard final : public PlatformDecorator {
    public:
        ExitGuard(Platform& inner, WebRuns& owner) : PlatformDecorator(inner), owner_(owner) {}
        [[noreturn]] void exitProgram(int code) override;

    private:
        WebRuns& owner_;
    };

    void keep();
    void say(const std::string& text);

    Platform& web_;
    ExitGuard guard_;
    rec::JournalWriter writer_;
    std::unique_ptr<rec::RecordingPlatform> recorder_;
    double startMs_ = 0;
    bool kept_ = false;
};

// "2027-01-02-043512" of a time, as the desktop names its kept runs; with
// n > 1, "-n" after it for a second run in the same second.
std::string keptRunStem(const std::tm& when, int n);

} // namespace vk::web
