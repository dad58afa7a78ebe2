// The runner's window: the SDL platform behind the runner's WindowHost, built
// as a module of its own so that only --window loads SDL.
#include "app/runner/WindowHost.h"
#include "backends/sdl/SdlPlatform.h"

namespace vk::run {
namespace {

// Hands each call on to the one SdlPlatform it owns and keeps no state of its own. A call added to
// WindowHost needs its forwarding line here too, or the class stays abstract and the factory below
// does not compile.
class SdlWindowHost final : public WindowHost {
public:
    int detectGraphicsDriver() override { return p_.detectGraphicsDriver(); }
    bool openGraphics(std::string& errorMessage) override { return p_.openGraphics(errorMessage); }
    void closeGraphics() override { p_.closeGraphics(); }
    Surface& surface() override { return p_.surface(); }
    void present() override { p_.present(); }
    bool keyWaiting() override { return p_.keyWaiting(); }
    int readKey() override { return p_.readKey(); }
    bool mouseReset() override { return p_.mouseReset(); }
    void mouseShow() override { p_.mouseShow(); }
    void mouseHide() override { p_.mouseHide(); }
    void mouseSetPosition(int x, int y) override { p_.mouseSetPosition(x, y); }
    MousePresses mousePresses() override { return p_.mousePresses(); }
    void soundOn(int hz) override { p_.soundOn(hz); }
    void soundOff() override { p_.soundOff(); }
    TimeOfDay timeOfDay() override { return p_.timeOfDay(); }
    void sleepMs(int ms) override { p_.sleepMs(ms); }
    void setCloseMeansQuit(bool on) override { p_.setCloseMeansQuit(on); }
    void textLine(std::string_view line) override { p_.textLine(line); }
    // Marked noreturn, so the platform's call must not come back either; it may leave only by
    // ending the program or by throwing.
    [[noreturn]] void exitProgram(int code) override { p_.exitProgram(code); }

    void setStartTime(TimeOfDay start) override { p_.setStartTime(start); }
    void setMousePresent(bool present) override { p_.setMousePresent(present); }
    void setExitThrows(bool on) override { p_.setExitThrows(on); }
    void setPollHook(std::function<double()> hook) override { p_.setPollHook(std::move(hook)); }
    void injectKey(int key) override { p_.injectKey(key); }
    void injectClick(int x, int y) override { p_.injectClick(x, y); }
    double wallSeconds() const override { return p_.wallSeconds(); }
    const std::vector<std::string>& textLines() const override { return p_.textLines(); }
    void setShowSounds(const SoundCuePlacement& placement) override { p_.setShowSounds(placement); }

private:
    SdlPlatform p_;
};

} // namespace
} // namespace vk::run

// The C linkage keeps the name unmangled and the visibility keeps it exported, because
// loadWindowHost() looks it up by the text in WindowModuleEntry. That lookup is cast without a
// check, so the name and the signature must stay in step with WindowModuleEntry and
// MakeWindowHost. The caller owns the returned object and puts it in a unique_ptr.
extern "C" __attribute__((visibility("default"))) vk::run::WindowHost* velkraneMakeWindowHost() {
    return new vk::run::SdlWindowHost();
}
