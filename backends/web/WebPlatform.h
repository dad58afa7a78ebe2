#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/Controls.h"
#include "platform/Band.h"
#include "platform/Platform.h"
#include "platform/SoundCues.h"
#include "platform/input/MouseDriver.h"
#include "platform/input/PcKeyboard.h"

namespace vk {

// The game on a web page: a canvas, the page's keys and mouse, WebAudio for
// the speaker and the browser's persistent storage for the files. It is the
// only code that knows the browser; the page's own script (velkrane-page.js)
// keeps the input queue, the canvas scaling, the sound and the storage, and
// these functions talk to it.
//
// The game's waits are real waits: every sleep, and every run of polls that
// finds nothing, hands the page back to the browser (Asyncify) until the time
// is up or input arrives, so the page stays live and an idle game costs next
// to no CPU.
class WebPlatform : public Platform {
public:
    static constexpr int KeyBufferSize = PcKeyboard::BufferSize;
    static constexpr int RepeatDelayMs = PcKeyboard::RepeatDelayMs;
    static constexpr int RepeatPeriodMs = PcKeyboard::RepeatPeriodMs;

    WebPlatform();

    int detectGraphicsDriver() override { return 9; }
    bool openGraphics(std::string& errorMessage) override;
    void closeGraphics() override;
    Surface& surface() override { return surface_; }
    void present() override;
    bool keyWaiting() override;
    int readKey() override;
    bool mouseReset() override;
    void mouseShow() override;
    void mouseHide() override;
    void mouseSetPosition(int x, int y) override;
    MousePresses mousePresses() override;
    void soundOn(int hz) override;
    void soundOff() override;
    TimeOfDay timeOfDay() override;
    void sleepMs(int ms) override;
    void setCloseMeansQuit(bool on) override;
    void filesWritten() override;
    void textLine(std::string_view line) override;
    [[noreturn]] void exitProgram(int code) override;
    // The page holds the screen awake in the cab and answers a hidden tab
    // with the pause there, so it is told every prompt.
    void setPrompt(Prompt p) override;

    // The band is an element of the page under or beside the picture.
    Band* band() override { return &band_; }

    // Where "show sounds" draws; the page's check box turns the cues on.
    void setShowSoundsPlacement(const SoundCuePlacement& placement);
    // The page asks for less motion: the cues stay lit instead of flashing.
    void setSteadyCues(bool on) { cues_.setSteady(on); }

    // The player's controls file in the page's storage: read now (the
    // default one is written when there is none), and again whenever the
    // page's settings panel saves it. Problems go to the panel.
    void loadControls(std::string path);
    // The controls in force, for the names of their keys.
    const controls::Layout& layout() const { return translator_.layout(); }
    // The time of day starts here and runs on from now (a lesson's seed).
    void setStartTime(TimeOfDay start);
    // Where the additions' commands go; null: only show sounds is the page's.
    void setAdditionCommands(controls::AdditionCommands* sink) { additions_ = sink; }

    // Called once when the game ends the program (a major breach does): a
    // lesson keeps its verdict there, as the page halts after it.
    void setBeforeExit(std::function<void(int)> f) { beforeExit_ = std::move(f); }

    // Tells the page that the program has ended with this code.
    static void announceEnd(int code);

private:
    class PageBand final : public Band {
    public:
        explicit PageBand(WebPlatform& owner) : owner_(owner) {}
        void show(BandSource source, std::string_view text, int holdMs) override;
        void clear(BandSource source) override;

    private:
        WebPlatform& owner_;
    };

    double nowMs() const;
    double gameMs() const { return nowMs() * clockScale_; }
    void service(bool mayPresent = true);
    void handleEvent(int type, int a, int b);
    bool pushKey(int key);
    int popKey();
    void typematic();
    void idlePoll(int maxNapMs);
    int inputNapMs() const;
    int waitBudget(double limitMs) const;
    void wait(int ms);
    bool needsPresent() const;
    void presentNow();
    void updateCursor();
    int cueLook() const;
    void checkFile(int id, int length);
    void keyDown(int code, int special, int layoutCode);
    void act(const controls::Action& a, int heldCode);
    void hold(int heldCode, int key);
    void release() {
        heldCode_ = 0;
        keyboard_.release();
    }
    void runAddition(controls::Command c);
    void runHelp();
    void showBand();
    void reloadControls();

    Surface surface_;
    bool open_ = false;

    // The shown page as RGBA bytes, converted through the palette.
    std::vector<std::uint32_t> rgba_;
    std::array<std::uint32_t, 16> lut_{};
    std::uint32_t lutVersion_ = ~0u;
    std::uint64_t shownDrawCount_ = ~0ull;
    std::uint32_t shownPalette_ = ~0u;
    int shownVisualPage_ = -1;
    double lastPresentMs_ = -1000;

    // "Show sounds": the cues are drawn over a copy of the shown page.
    SoundCues cues_;
    bool showSounds_ = false;
    int shownCueLook_ = 0;
    std::unique_ptr<Surface> cueCopy_;

    // Keyboard: the 16-key buffer and the typematic of the held key.
    PcKeyboard keyboard_;
    int heldCode_ = 0;              // the page's number for the physical key held, 0 none
    std::uint64_t inputSerial_ = 0; // grows with every key or press that arrives
    bool pausePending_ = false;     // the tab is hidden and the run not yet paused
    bool swallowChar_ = false;      // the key just pressed gave a command: not its character

    // The one command vocabulary: keys, touch buttons and controllers.
    controls::Translator translator_;
    std::array<controls::PadAxes, 4> padAxes_{};
    controls::AdditionCommands* additions_ = nullptr;
    std::string controlsPath_;
    bool helpWanted_ = false;
    bool helpOpen_ = false;

    // The band's two lines, shown by the page.
    PageBand band_{*this};
    BandLines bandLines_;

    std::function<void(int)> beforeExit_;

    // A test-only pace of the game's clock (the page's ?clockscale=).
    double clockScale_ = 1;

    // Mouse driver.
    MouseDriver mouse_;

    // Busy waits: polls close together nap for growing spells.
    double lastIdlePollMs_ = -1000;
    int idleStreak_ = 0;
    double lastClockReadMs_ = -1000;
};

} // namespace vk
