/*
 * Wraps the page's platform so that a run is journaled to a memory file while it plays and copied
 * into the kept folder once it ends. Calls pass from the game through the recorder to the exit
 * guard and then to the page. A normal return and a program exit both finish in keep(), which acts
 * once. A null recorder_ marks an unrecorded run, and the other methods test for it.
 */
#include "app/web/WebRuns.h"

#include <emscripten.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/Band.h"
#include "recorder/KeptFiles.h"

// clang-format off
EM_JS(void, vk_web_run_kept, (const char* name, int length), {
    if (Module.vkRuns) Module.vkRuns.kept(UTF8ToString(name, length));
});
// clang-format on

namespace vk::web {

namespace fs = std::filesystem;

namespace {

// In memory only: the page's storage is synced whenever the game writes a
// file, and half a recording has no place there.
constexpr const char* LivePath = "/tmp/velkrane-live.rec";

// Whole or not at all: a copy under a name no listing takes, then renamed.
bool copyWhole(const fs::path& from, const fs::path& to, std::string& error) {
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that failed to open has failbit without eofbit, so it stops here instead of being
    // kept as an empty recording.
    if (!in.good() && !in.eof()) {
        error = "cannot read the recording back";
        return false;
    }
    const fs::path temporary = to.parent_path() / ("." + to.filename().string() + ".new");
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    bool ok = f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the storage only at the close, so a failure here counts as a failed
    // write.
    if (f != nullptr && std::fclose(f) != 0) ok = false;
    std::error_code ec;
    if (ok) fs::rename(temporary, to, ec);
    if (!ok || ec) {
        fs::remove(temporary, ec);
        error = "the browser's storage took no more";
        return false;
    }
    return true;
}

} // namespace

std::string keptRunStem(const std::tm& when, int n) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &when);
    std::string stem = stamp;
    if (n > 1) stem += "-" + std::to_string(n);
    return stem;
}

WebRuns::WebRuns(Platform& web) : web_(web), guard_(web, *this) {
    // Journal times are seconds since this moment: a reading 2500 ms later gives 2.5.
    startMs_ = emscripten_get_now();
    rec::Header header;
    header.program = "velkrane (web page)";
    std::string warning;
    std::string error;
    // The saved games and score logs the run may read, as the desktop keeps them.
    const bool filesKept = rec::keepGameFiles(".", {}, header.files, warning, error);
    if (!warning.empty()) say("Recording: " + warning);
    // If the game files could not be kept, the journal is not even opened.
    if (!filesKept || !writer_.open(LivePath, header, error)) {
        say("This run is not recorded: " + error);
        return;
    }
    recorder_ = std::make_unique<rec::RecordingPlatform>(
        guard_, [this]() { return (emscripten_get_now() - startMs_) / 1000.0; }, writer_);
}

WebRuns::~WebRuns() = default;

Platform& WebRuns::platform() {
    if (recorder_) return *recorder_;
    return web_;
}

TickObserver* WebRuns::observer() {
    return recorder_.get();
}

void WebRuns::programReturned(int code) {
    // The end must be journaled first, because keep() closes the journal.
    if (recorder_) recorder_->programEnded(code);
    keep();
}

void WebRuns::ExitGuard::exitProgram(int code) {
    // The recorder has journaled the exit; the page halts the program next.
    owner_.keep();
    // This call does not return, so the run has to be kept before it.
    inner_.exitProgram(code);
}

void WebRuns::keep() {
    if (kept_ || !recorder_) return;
    // Set before the work, so a failed attempt is not repeated either.
    kept_ = true;
    std::error_code ec;
    if (!writer_.close()) {
        fs::remove(LivePath, ec);
        say("This run's recording could not be written whole; it is not kept");
        return;
    }
    // An error here is not checked; without the folder the copy below fails and reports it.
    fs::create_directories(Folder, ec);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::string stem = keptRunStem(local, 1);
    // With X.rec and X-2.rec present, n = 2 gives X-2, n = 3 gives X-3, and the loop stops there.
    for (int n = 2; fs::exists(fs::path(Folder) / (stem + ".rec"), ec) && n < 100; ++n)
        stem = keptRunStem(local, n);
    const std::string name = stem + ".rec";
    std::string error;
    const bool copied = copyWhole(LivePath, fs::path(Folder) / name, error);
    fs::remove(LivePath, ec);
    if (!copied) {
        say("This run is not kept: " + error);
        return;
    }
    vk_web_run_kept(name.data(), static_cast<int>(name.size()));
}

void WebRuns::say(const std::string& text) {
    // Without a band the message is dropped.
    if (Band* band = web_.band()) band->show(BandSource::Notice, text, Band::NoticeMs);
}

} // namespace vk::web
