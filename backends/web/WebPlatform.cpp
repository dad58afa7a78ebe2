#include "backends/web/WebPlatform.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "controls/ControlsFile.h"
#include "controls/HelpScreen.h"
#include "core/SimState.h"
#include "savegame/SaveFile.h"

// The page side of the platform lives in velkrane-page.js as Module.vk; these
// are the few calls that cross over.

// clang-format off
EM_JS(int, vk_web_open, (), { return Module.vk.open() ? 1 : 0; });
EM_JS(void, vk_web_show, (const void* rgba, int width, int height), {
    Module.vk.show(HEAPU8.subarray(rgba, rgba + width * height * 4));
});
// Fills out[0..2] and returns the event's kind, 0 when the queue is empty.
EM_JS(int, vk_web_next_event, (int* out), {
    const e = Module.vk.nextEvent();
    if (!e) return 0;
    HEAP32[out >> 2] = e[1];
    HEAP32[(out >> 2) + 1] = e[2];
    HEAP32[(out >> 2) + 2] = e[3];
    return e[0];
});
EM_JS(double, vk_web_clock_scale, (), { return Module.vk.clockScale; });
EM_JS(void, vk_web_band, (const char* one, int n1, const char* two, int n2), {
    Module.vk.band(UTF8ToString(one, n1), UTF8ToString(two, n2));
});
EM_JS(void, vk_web_help, (const char* text, int length), {
    Module.vk.help(UTF8ToString(text, length));
});
EM_JS(void, vk_web_help_close, (), { Module.vk.closeHelp(); });
EM_JS(void, vk_web_show_sounds, (int on), { Module.vk.showSoundsChanged(on !== 0); });
EM_JS(void, vk_web_controls_loaded, (const char* problems, int length), {
    Module.vk.controlsLoaded(UTF8ToString(problems, length));
});
EM_ASYNC_JS(void, vk_web_wait, (int ms), { await Module.vk.wait(ms); });
EM_ASYNC_JS(void, vk_web_halt, (), { await new Promise(() => {}); });
EM_JS(double, vk_web_ms_of_day, (), { return Module.vk.msOfDay(); });
EM_JS(void, vk_web_tone, (int hz), { Module.vk.tone(hz); });
EM_JS(void, vk_web_start_at, (double msOfDay), { Module.vk.startAt(msOfDay); });
EM_JS(void, vk_web_cursor, (int visible), { Module.vk.cursor(visible !== 0); });
EM_JS(void, vk_web_guard_close, (int on), { Module.vk.guardClose = on !== 0; });
EM_JS(void, vk_web_persist, (), { Module.vk.persist(); });
EM_JS(void, vk_web_text_line, (const char* text, int length), {
    Module.vk.textLine(UTF8ToString(text, length));
});
EM_JS(void, vk_web_ended, (int code), { Module.vk.ended(code); });
EM_JS(void, vk_web_prompt, (int prompt), { Module.vk.prompt(prompt); });
// Copies the bytes of the file the page queued as load number id; 0 when the
// page no longer has them.
EM_JS(int, vk_web_take_file, (int id, char* dest, int length), {
    const bytes = Module.vk.takeFile(id, length);
    if (!bytes) return 0;
    HEAPU8.set(bytes, dest);
    return 1;
});
EM_JS(void, vk_web_file_checked, (int id, int loads, const char* message, int length), {
    Module.vk.fileChecked(id, loads !== 0, UTF8ToString(message, length));
});
// clang-format on

namespace vk {

namespace {

// Event kinds of the page's queue.
constexpr int EventKeyDown = 1;    // a = physical key number, b = key code (0: none)
constexpr int EventKeyUp = 2;      // a = physical key number
constexpr int EventBlur = 3;       // the page lost the keyboard
constexpr int EventPress = 4;      // a, b = page pixel of a left-button press
constexpr int EventChar = 5;       // a = printable character of the key just pressed
constexpr int EventShowSounds = 6; // a = 1 to show the speaker's cues, 0 not to
constexpr int EventHidden = 7;     // a = 1 when the tab is hidden, 0 when shown again
constexpr int EventLoadFile = 8;   // a = the page's number for a file to check, b = its length
constexpr int EventCommand = 9;    // a touch button: a = controls::Command, b = 1 down, 0 up
constexpr int EventTouchKey = 10; // a touch button that types a character: a = it, b = 1 down, 0 up
constexpr int EventPadButton = 11;  // a = pad * 32 + controls::Button, b = 1 down, 0 up
constexpr int EventPadAxis = 12;    // a = pad * 32 + controls::Axis, b = reading
constexpr int EventPadGone = 13;    // a = pad
constexpr int EventControls = 14;   // the controls file was saved: read it again
constexpr int EventHelpClosed = 15; // the page's help was closed

// Held inputs other than the keyboard's, as heldCode_ numbers them (the
// keyboard's are positive).
constexpr int TouchHeld = -1000; // - controls::Command or - character
constexpr int PadHeld = -2000;   // controller buttons do not repeat, but a held one is let go

// The cab's pause command, which the game reads only at the cab prompt.
constexpr int PauseKey = 'P';
constexpr int MaxFileBytes = 1 << 20; // the page refuses far smaller files already

// Input ends a nap at once, so a wait for input alone may nap long; while the
// caller also watches the clock, naps stay short so its deadlines hold.
constexpr int MaxInputNapMs = 1000;
constexpr int MaxTimedInputNapMs = 50;
constexpr int MaxClockNapMs = 10;
constexpr int ClockWatchMs = 500; // a clock read this recent means a timed wait
constexpr int IdleGapMs = 60;     // polls further apart than this are not a busy wait
constexpr int FramePeriodMs = 16;

} // namespace

WebPlatform::WebPlatform() : rgba_(static_cast<std::size_t>(Surface::Width) * Surface::Height) {
    const double scale = vk_web_clock_scale();
    if (scale > 0 && scale <= 100) clockScale_ = scale;
}

double WebPlatform::nowMs() const {
    return emscripten_get_now();
}

bool WebPlatform::openGraphics(std::string& errorMessage) {
    if (vk_web_open() == 0) {
        errorMessage = "the page has no canvas";
        return false;
    }
    open_ = true;
    shownDrawCount_ = ~0ull;
    updateCursor();
    return true;
}

void WebPlatform::closeGraphics() {
    // The last picture stays on the page; the speaker goes quiet.
    if (open_ && needsPresent()) presentNow();
    open_ = false;
    vk_web_tone(0);
    vk_web_cursor(1);
}

// --- keyboard --------------------------------------------------------------

bool WebPlatform::pushKey(int key) {
    if (!keyboard_.push(key)) return false; // a full buffer drops the key
    ++inputSerial_;
    return true;
}

int WebPlatform::popKey() {
    return keyboard_.pop();
}

void WebPlatform::typematic() {
    if (keyboard_.typematic(nowMs())) ++inputSerial_;
}

void WebPlatform::hold(int heldCode, int key) {
    heldCode_ = heldCode;
    keyboard_.hold(key, nowMs());
}

void WebPlatform::act(const controls::Action& a, int heldCode) {
    switch (a.kind) {
    case controls::Action::Kind::Key:
        pushKey(a.key);
        hold(heldCode, a.key);
        break;
    case controls::Action::Kind::Help:
        helpWanted_ = true;
        release();
        break;
    case controls::Action::Kind::Addition:
        runAddition(a.command); // never a key: the game does not see it
        release();
        break;
    case controls::Action::Kind::Nothing:
        break;
    }
}

// A key with the controls file's name for it (0: none); a key the file does
// not bind does what it always did.
void WebPlatform::keyDown(int code, int special, int layoutCode) {
    swallowChar_ = false;
    if (helpOpen_) return;
    if (layoutCode != 0) {
        const controls::Action a = translator_.keyDown(prompt(), layoutCode);
        if (a.kind != controls::Action::Kind::Nothing) {
            swallowChar_ = true; // its own character must not follow
            act(a, code);
            return;
        }
    }
    // The browser's own repeats never arrive here; the typematic repeats
    // at the pace of a PC keyboard.
    hold(code, special);
    if (special != 0) pushKey(special);
}

void WebPlatform::runAddition(controls::Command c) {
    if (c == controls::Command::ShowSounds) {
        showSounds_ = !showSounds_;
        vk_web_show_sounds(showSounds_ ? 1 : 0);
        band_.show(BandSource::Notice, showSounds_ ? "Show sounds: on" : "Show sounds: off",
                   Band::NoticeMs);
        return;
    }
    if (additions_ != nullptr) additions_->onCommand(c);
}

void WebPlatform::handleEvent(int type, int a, int b) {
    switch (type) {
    case EventChar:
        if (helpOpen_) break;
        if (swallowChar_) {
            swallowChar_ = false;
            break;
        }
        // The character of a key whose press came first: it is what the
        // typematic repeats while the key is held.
        pushKey(a);
        if (heldCode_ > 0) keyboard_.learnHeldKey(a);
        break;
    case EventCommand: {
        if (a < 0 || a >= static_cast<int>(controls::Command::Count)) break;
        const auto c = static_cast<controls::Command>(a);
        if (b == 0) {
            if (heldCode_ == TouchHeld - a) release();
            break;
        }
        if (helpOpen_) break;
        if (c == controls::Command::Help) {
            act(controls::Action::help(), 0);
        } else if (controls::isAdditionCommand(c)) {
            act(controls::Action::addition(c), 0);
        } else if (const int k = controls::commandKey(c, prompt()); k != 0) {
            // Held, it repeats as a held key does.
            act(controls::Action::gameKey(k), TouchHeld - a);
        }
        break;
    }
    case EventTouchKey:
        // A character button (a digit, an option's letter): what its key does.
        if (a <= ' ' || a > '~') break;
        if (b == 0) {
            if (heldCode_ == TouchHeld - a) release();
            break;
        }
        if (helpOpen_) break;
        if (const controls::Action k =
                translator_.keyDown(prompt(), a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a);
            k.kind != controls::Action::Kind::Nothing) {
            act(k, TouchHeld - a);
        } else {
            act(controls::Action::gameKey(a), TouchHeld - a);
        }
        break;
    case EventPadButton: {
        const int pad = a / 32, button = a % 32;
        if (pad < 0 || pad >= static_cast<int>(padAxes_.size()) || button < 0 ||
            button >= static_cast<int>(controls::Button::Count))
            break;
        if (b == 0) {
            if (heldCode_ == PadHeld - a) release();
            break;
        }
        if (helpOpen_) {
            vk_web_help_close(); // any press closes the help, and is not a command
            break;
        }
        const controls::Action action =
            translator_.buttonDown(prompt(), static_cast<controls::Button>(button));
        act(action, PadHeld - a);
        // As in the window, a controller's button gives its key once.
        if (heldCode_ == PadHeld - a) keyboard_.release();
        break;
    }
    case EventPadAxis: {
        const int pad = a / 32, axis = a % 32;
        if (pad < 0 || pad >= static_cast<int>(padAxes_.size()) || axis < 0 ||
            axis >= static_cast<int>(controls::Axis::Count))
            break;
        const controls::Action action =
            translator_.axisMoved(padAxes_[static_cast<std::size_t>(pad)], prompt(),
                                  static_cast<controls::Axis>(axis), b);
        if (action.kind == controls::Action::Kind::Nothing) break;
        if (helpOpen_) {
            vk_web_help_close();
            break;
        }
        act(action, 0);
        release();
        break;
    }
    case EventPadGone:
        if (a >= 0 && a < static_cast<int>(padAxes_.size()))
            padAxes_[static_cast<std::size_t>(a)] = controls::PadAxes{};
        if (heldCode_ <= PadHeld) release();
        break;
    case EventControls:
        reloadControls();
        break;
    case EventHelpClosed:
        helpOpen_ = false;
        break;
    case EventShowSounds:
        showSounds_ = a != 0;
        break;
    case EventKeyUp:
        if (a == heldCode_) release();
        break;
    case EventHidden:
        // Nobody watches a hidden tab: the run pauses with the game's own
        // pause as soon as the game is back at the cab prompt.
        pausePending_ = a != 0;
        if (pausePending_) release();
        break;
    case EventLoadFile:
        checkFile(a, b);
        break;
    case EventBlur:
        release();
        break;
    case EventPress:
        mouse_.press(std::clamp(a, 0, Surface::MaxX), std::clamp(b, 0, Surface::MaxY));
        ++inputSerial_;
        break;
    default:
        break;
    }
}

void WebPlatform::service(bool mayPresent) {
    int data[3] = {0, 0, 0};
    for (int type = vk_web_next_event(data); type != 0; type = vk_web_next_event(data)) {
        if (type == EventKeyDown)
            keyDown(data[0], data[1], data[2]);
        else
            handleEvent(type, data[0], data[1]);
    }
    if (bandLines_.expire(static_cast<std::int64_t>(nowMs()))) showBand();
    if (helpWanted_ && !helpOpen_) runHelp();
    // Only the cab reads P as the pause; at any other prompt it would be an
    // answer or a typed letter, so the pause waits for the cab.
    if (pausePending_ && prompt() == Prompt::Cab && pushKey(PauseKey)) pausePending_ = false;
    typematic();
    if (mayPresent && needsPresent() && nowMs() - lastPresentMs_ >= FramePeriodMs) presentNow();
}

// How long a wait may last before something needs doing.
int WebPlatform::waitBudget(double limitMs) const {
    double now = nowMs();
    double until = limitMs;
    if (keyboard_.heldKey() != 0) until = std::min(until, keyboard_.nextRepeatMs() - now);
    if (needsPresent()) until = std::min(until, lastPresentMs_ + FramePeriodMs - now);
    // A lit cue changes look on its own (the ring flashes, the note fades).
    if (cueLook() != 0) until = std::min(until, double{SoundCues::FlashHalfPeriodMs} / 5);
    return static_cast<int>(std::clamp(std::ceil(until), 0.0, 1000.0));
}

// Hands the page back to the browser for at most ms; input ends it early.
// Whatever was drawn is shown first, since only a yield lets it appear.
void WebPlatform::wait(int ms) {
    if (needsPresent()) presentNow();
    vk_web_wait(std::max(ms, 0));
}

// A poll that found nothing: busy-waiting callers nap briefly instead of
// spinning (which would also freeze the page); a lone poll costs nothing.
void WebPlatform::idlePoll(int maxNapMs) {
    double now = nowMs();
    if (now - lastIdlePollMs_ > IdleGapMs) {
        idleStreak_ = 0;
    } else {
        idleStreak_ = std::min(idleStreak_ + 1, 30);
    }
    lastIdlePollMs_ = now;
    if (idleStreak_ == 0) return;
    // Naps double from 2 ms, so a spinning caller quiets down within a few
    // polls while a short flurry of polls costs next to nothing.
    int ms = std::min(maxNapMs, 1 << std::min(idleStreak_, 10));
    wait(std::min(ms, std::max(waitBudget(ms), 1)));
    service();
    lastIdlePollMs_ = nowMs();
}

int WebPlatform::inputNapMs() const {
    return nowMs() - lastClockReadMs_ < ClockWatchMs ? MaxTimedInputNapMs : MaxInputNapMs;
}

bool WebPlatform::keyWaiting() {
    service();
    if (keyboard_.count() > 0) return true;
    idlePoll(inputNapMs());
    return keyboard_.count() > 0;
}

int WebPlatform::readKey() {
    for (;;) {
        service();
        if (keyboard_.count() > 0) return popKey();
        wait(std::max(waitBudget(1000), 1));
    }
}

// --- mouse -----------------------------------------------------------------

void WebPlatform::updateCursor() {
    vk_web_cursor(mouse_.cursorShown() ? 1 : 0);
}

bool WebPlatform::mouseReset() {
    mouse_.reset();
    updateCursor();
    return true; // a page always has a pointer (a tap counts as a press)
}

void WebPlatform::mouseShow() {
    mouse_.show();
    updateCursor();
}

void WebPlatform::mouseHide() {
    mouse_.hide();
    updateCursor();
}

void WebPlatform::mouseSetPosition(int, int) {
    // A page may not move the player's pointer.
}

MousePresses WebPlatform::mousePresses() {
    service();
    if (mouse_.pendingPresses() == 0) idlePoll(inputNapMs());
    return mouse_.take();
}

// --- speaker, time ------------------------------------------------------------

void WebPlatform::soundOn(int hz) {
    if (hz <= 0) {
        soundOff();
        return;
    }
    hz = std::min(hz, 20000);
    cues_.soundOn(hz, static_cast<std::int64_t>(nowMs()));
    vk_web_tone(hz);
}

void WebPlatform::soundOff() {
    cues_.soundOff(static_cast<std::int64_t>(nowMs()));
    vk_web_tone(0);
}

TimeOfDay WebPlatform::timeOfDay() {
    service();
    idlePoll(MaxClockNapMs); // a busy wait on the clock naps instead of spinning
    lastClockReadMs_ = nowMs();
    auto ms = static_cast<long long>(vk_web_ms_of_day());
    TimeOfDay t;
    t.hours = static_cast<int>(ms / 3600000 % 24);
    t.minutes = static_cast<int>(ms / 60000 % 60);
    t.seconds = static_cast<int>(ms / 1000 % 60);
    t.hundredths = static_cast<int>(ms / 10 % 100);
    return t;
}

void WebPlatform::setStartTime(TimeOfDay start) {
    vk_web_start_at(((start.hours * 60.0 + start.minutes) * 60 + start.seconds) * 1000 +
                    start.hundredths * 10);
}

void WebPlatform::sleepMs(int ms) {
    double deadline = gameMs() + std::max(ms, 0);
    std::uint64_t serial = inputSerial_;
    for (;;) {
        service();
        if (inputSerial_ != serial) return; // input wakes the sleeper at once
        double left = (deadline - gameMs()) / clockScale_;
        if (left <= 0) return;
        wait(std::max(waitBudget(left), 1));
    }
}

// --- drawing ------------------------------------------------------------------

bool WebPlatform::needsPresent() const {
    if (!open_) return false;
    return surface_.drawCount() != shownDrawCount_ || surface_.paletteVersion() != shownPalette_ ||
           surface_.visualPage() != shownVisualPage_ || cueLook() != shownCueLook_;
}

void WebPlatform::present() {
    service(false);
    if (open_) presentNow();
}

void WebPlatform::presentNow() {
    if (lutVersion_ != surface_.paletteVersion()) {
        for (int i = 0; i < 16; ++i) {
            Rgb c = surface_.rgbOf(i);
            // Canvas pixels are R, G, B, A in memory order.
            lut_[i] = 0xFF000000u | (std::uint32_t{c.b} << 16) | (std::uint32_t{c.g} << 8) |
                      std::uint32_t{c.r};
        }
        lutVersion_ = surface_.paletteVersion();
    }
    const std::uint8_t* src = surface_.pixels(surface_.visualPage());
    const int look = cueLook();
    if (look != 0) {
        // The cues go over a copy: the game's own pages never change.
        if (!cueCopy_) cueCopy_ = std::make_unique<Surface>();
        *cueCopy_ = surface_;
        cues_.drawOver(*cueCopy_, static_cast<std::int64_t>(nowMs()));
        src = cueCopy_->pixels(cueCopy_->visualPage());
    }
    for (std::size_t i = 0; i < rgba_.size(); ++i)
        rgba_[i] = lut_[src[i] & 15];
    vk_web_show(rgba_.data(), Surface::Width, Surface::Height);
    shownDrawCount_ = surface_.drawCount();
    shownPalette_ = surface_.paletteVersion();
    shownVisualPage_ = surface_.visualPage();
    shownCueLook_ = look;
    lastPresentMs_ = nowMs();
}

int WebPlatform::cueLook() const {
    return showSounds_ ? cues_.look(static_cast<std::int64_t>(nowMs())) : 0;
}

void WebPlatform::setShowSoundsPlacement(const SoundCuePlacement& placement) {
    cues_.enable(placement);
}

// --- the rest -------------------------------------------------------------------

void WebPlatform::setCloseMeansQuit(bool on) {
    // A page cannot turn a closing tab into the quit command; during a run the
    // browser asks before leaving instead.
    vk_web_guard_close(on ? 1 : 0);
}

void WebPlatform::filesWritten() {
    vk_web_persist();
}

void WebPlatform::textLine(std::string_view line) {
    vk_web_text_line(line.data(), static_cast<int>(line.size()));
}

void WebPlatform::setPrompt(Prompt p) {
    // A touch button held from the last prompt gives nothing at the next:
    // its meaning (and often the button itself) has gone.
    if (p != prompt() && heldCode_ < 0) release();
    Platform::setPrompt(p);
    vk_web_prompt(static_cast<int>(p));
}

// --- help, band, controls ---------------------------------------------------------

// The help for the prompt, shown by the page over the picture. As in the
// window, the game waits while it is open; any key, tap or button closes it.
void WebPlatform::runHelp() {
    helpWanted_ = false;
    const controls::HelpText help = controls::helpText(translator_.layout(), prompt());
    // Lines: the title, then "command<TAB>keys<TAB>click<TAB>controller"
    // rows, then "+" and an additions line.
    std::string text = help.title;
    for (const controls::HelpRowText& r : help.rows)
        text += "\n" + r.command + '\t' + r.keys + '\t' + r.click + '\t' + r.pad;
    for (const std::string& line : help.additions)
        text += "\n+" + line;
    helpOpen_ = true;
    release();
    vk_web_help(text.data(), static_cast<int>(text.size()));
    while (helpOpen_) {
        wait(waitBudget(1000));
        service();
    }
    swallowChar_ = false;
}

void WebPlatform::PageBand::show(BandSource source, std::string_view text, int holdMs) {
    if (owner_.bandLines_.show(source, text, holdMs, static_cast<std::int64_t>(owner_.nowMs())))
        owner_.showBand();
}

void WebPlatform::PageBand::clear(BandSource source) {
    if (owner_.bandLines_.clear(source)) owner_.showBand();
}

void WebPlatform::showBand() {
    const std::string_view one = bandLines_.text(1), two = bandLines_.text(2);
    vk_web_band(one.data(), static_cast<int>(one.size()), two.data(), static_cast<int>(two.size()));
}

void WebPlatform::loadControls(std::string path) {
    controlsPath_ = std::move(path);
    reloadControls();
}

void WebPlatform::reloadControls() {
    if (controlsPath_.empty()) return;
    controls::LoadedControls loaded = controls::loadControls(controlsPath_);
    std::string problems;
    for (const settings::IniProblem& p : loaded.problems) {
        if (!problems.empty()) problems += '\n';
        problems += controls::problemText(controlsPath_, p);
    }
    // A file written before the additions had keys still gets theirs.
    loaded.layout.addAdditionKeysNotBound();
    translator_ = controls::Translator(std::move(loaded.layout));
    padAxes_ = {};
    if (loaded.wroteDefault) vk_web_persist();
    vk_web_controls_loaded(problems.data(), static_cast<int>(problems.size()));
}

// A saved game from the player's disk, read by the game's own reader before
// the page stores anything. It runs here, inside a poll of the game, so the
// page never calls into the program while it waits.
void WebPlatform::checkFile(int id, int length) {
    std::string text;
    LoadResult result = LoadResult::Damaged;
    if (length >= 0 && length <= MaxFileBytes) {
        text.resize(static_cast<std::size_t>(length));
        if (vk_web_take_file(id, text.data(), length) != 0) {
            // A scratch state: the run's own state is never touched.
            auto scratch = std::make_unique<SimState>();
            result = parseSavedGame(text, *scratch, false);
        }
    }
    const std::string_view message = loadResultMessage(result);
    vk_web_file_checked(id, result == LoadResult::Loaded ? 1 : 0, message.data(),
                        static_cast<int>(message.size()));
}

void WebPlatform::announceEnd(int code) {
    vk_web_ended(code);
}

void WebPlatform::exitProgram(int code) {
    if (beforeExit_) {
        auto before = std::move(beforeExit_);
        beforeExit_ = nullptr;
        before(code);
    }
    closeGraphics();
    announceEnd(code);
    // The page stays as it is; nothing of the program runs again.
    for (;;)
        vk_web_halt();
}

} // namespace vk
