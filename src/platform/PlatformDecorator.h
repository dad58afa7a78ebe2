#pragma once

#include "platform/Platform.h"

namespace vk {

// A platform that passes every call to another one: the base of wrappers
// that change only some answers (recording, replaying). The prompt, the help
// key and the files-written hook pass too, so the wrapped window still knows
// which prompt waits and still names its help key, and the band passes
// as it is. The end of the program
// (exitProgram) is left to each wrapper.
class PlatformDecorator : public Platform {
public:
    explicit PlatformDecorator(Platform& inner) : inner_(inner) {}

    int detectGraphicsDriver() override { return inner_.detectGraphicsDriver(); }
    bool openGraphics(std::string& errorMessage) override {
        return inner_.openGraphics(errorMessage);
    }
    void closeGraphics() override { inner_.closeGraphics(); }
    Surface& surface() override { return inner_.surface(); }
    void present() override { inner_.present(); }
    bool keyWaiting() override { return inner_.keyWaiting(); }
    int readKey() override { return inner_.readKey(); }
    bool mouseReset() override { return inner_.mouseReset(); }
    void mouseShow() override { inner_.mouseShow(); }
    void mouseHide() override { inner_.mouseHide(); }
    void mouseSetPosition(int x, int y) override { inner_.mouseSetPosition(x, y); }
    MousePresses mousePresses() override { return inner_.mousePresses(); }
    void soundOn(int hz) override { inner_.soundOn(hz); }
    void soundOff() override { inner_.soundOff(); }
    TimeOfDay timeOfDay() override { return inner_.timeOfDay(); }
    void sleepMs(int ms) override { inner_.sleepMs(ms); }
    void setCloseMeansQuit(bool on) override { inner_.setCloseMeansQuit(on); }
    void filesWritten() override { inner_.filesWritten(); }
    void textLine(std::string_view line) override { inner_.textLine(line); }
    void setPrompt(Prompt p) override {
        Platform::setPrompt(p);
        inner_.setPrompt(p);
    }
    std::string_view helpKeyName() const override { return inner_.helpKeyName(); }
    Band* band() override { return inner_.band(); } // passes uncounted

protected:
    Platform& inner_;
};

} // namespace vk
