// A whole run in the window, on the offscreen driver, played only with
// virtual game controllers: the autopilot decides, and every key it wants is
// pressed as the button or trigger that gives it at the prompt on screen.
// Halfway the first controller is unplugged and the second one carries on.

#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <deque>
#include <memory>
#include <optional>

#include "app/runner/Autopilot.h"
#include "backends/sdl/SdlPlatform.h"
#include "controls/Controls.h"
#include "core/Game.h"
#include "game/MainProgram.h"
#include "support/ScratchDir.h"

// SDL's offscreen video driver leaks a few kilobytes by itself, from
// libraries already unloaded at exit (see the window platform's tests).
extern "C" const char* __lsan_default_options() {
    return "detect_leaks=0";
}

namespace vk {
namespace {

struct RunTooLong {};

class Pad {
public:
    explicit Pad(const char* name) {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        d.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        d.name = name;
        const int index = SDL_JoystickAttachVirtualEx(&d);
        if (index >= 0) joystick_ = SDL_JoystickOpen(index);
        if (joystick_ == nullptr) return;
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    }
    ~Pad() { detach(); }
    bool attached() const { return joystick_ != nullptr; }
    void set(const controls::Input& in, bool down) {
        if (in.device == controls::Input::Device::Button)
            SDL_JoystickSetVirtualButton(joystick_, in.code, down ? 1 : 0);
        else
            SDL_JoystickSetVirtualAxis(joystick_, in.code, down ? 32767 : -32768);
    }
    void detach() {
        if (joystick_ == nullptr) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        }
    }

private:
    SDL_Joystick* joystick_ = nullptr;
};

// The autopilot's hands on the controllers.
class PadHands : public run::InputPort {
public:
    PadHands(SdlPlatform& platform, const Game& game)
        : platform_(platform), game_(game),
          autopilot_(run::makeAutopilot({.service = 1, .power = 1, .clockRate = 6})) {}

    double now() const override { return platform_.wallSeconds(); }
    void key(int k) override { wanted_.push_back({k, now()}); }
    void click(int, int) override { ++clicks; }
    const Surface& screen() const override { return platform_.surface(); }
    const Game& game() const override { return game_; }

    // Called on every poll of the window: one press or one release a call,
    // so the platform sees each on its own.
    double poll() {
        if (now() > 1.5 * 3600) throw RunTooLong{};
        if (!first_) {
            first_ = std::make_unique<Pad>("First pad");
            second_ = std::make_unique<Pad>("Second pad");
            return now();
        }
        if (platform_.controllerCount() == 0) return now();
        maxControllers = std::max(maxControllers, platform_.controllerCount());
        controllersNow = platform_.controllerCount();
        Pad& pad = first_->attached() ? *first_ : *second_;
        if (held_) {
            pad.set(*held_, false);
            held_.reset();
            return now();
        }
        // Past the first stop, the first controller is unplugged.
        if (first_->attached() && game_.state.currentStopIndex > 1 && !game_.state.stopReached) {
            first_->detach();
            unpluggedAtMiles = game_.state.trainPosition;
            return now();
        }
        autopilot_->poll(*this);
        while (!wanted_.empty()) {
            const auto [k, since] = wanted_.front();
            if (const std::optional<controls::Input> in = inputFor(platform_.prompt(), k)) {
                pad.set(*in, true);
                held_ = in;
                wanted_.pop_front();
                ++presses;
                break;
            }
            // Typed ahead of its prompt: it waits a little, as a player would.
            if (now() - since < 3.0) break;
            wanted_.pop_front();
        }
        return now() + 0.01;
    }

    int clicks = 0;
    int presses = 0;
    int maxControllers = 0;
    int controllersNow = 0;
    double unpluggedAtMiles = -1;

private:
    // The button or trigger that gives the key at the prompt.
    static std::optional<controls::Input> inputFor(Prompt p, int k) {
        const controls::Translator t;
        if (p == Prompt::AnyKey) return controls::Input::button(controls::Button::A);
        for (int b = 0; b <= static_cast<int>(controls::Button::DpadRight); ++b) {
            if (t.buttonDown(p, static_cast<controls::Button>(b)) == controls::Action::gameKey(k))
                return controls::Input::button(static_cast<controls::Button>(b));
        }
        for (controls::Axis a : {controls::Axis::LeftTrigger, controls::Axis::RightTrigger}) {
            controls::PadAxes axes;
            if (t.axisMoved(axes, p, a, 32767) == controls::Action::gameKey(k))
                return controls::Input::axis(a);
        }
        return std::nullopt;
    }

    SdlPlatform& platform_;
    const Game& game_;
    std::unique_ptr<run::Autopilot> autopilot_;
    std::deque<std::pair<int, double>> wanted_;
    std::optional<controls::Input> held_;
    std::unique_ptr<Pad> first_, second_;
};

TEST(ControllerRun, AServiceWithStopsIsDrivenToPeterboroughWithControllersAlone) {
    test::ScratchDir dir("controller-run");
    setenv("SDL_RENDER_DRIVER", "software", 1);
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    auto platform = std::make_unique<SdlPlatform>();
    auto game = std::make_unique<Game>(*platform);
    platform->setExitThrows(true);
    platform->setStartTime({4, 0, 0, 0});
    platform->setClockScale(40); // a second of the run in 25 ms
    PadHands hands(*platform, *game);
    platform->setPollHook([&hands] { return hands.poll(); });

    int code = -1;
    try {
        code = mainProgram(*game);
    } catch (const ProgramExit& e) {
        FAIL() << "the program ended with " << e.code << " at " << game->state.trainPosition;
    } catch (const RunTooLong&) {
        FAIL() << "still running after an hour and a half, at " << game->state.trainPosition;
    }
    const SimState& s = game->state;
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(s.stopReached && s.quitRequested) << "the run ends at its last stop";
    EXPECT_GT(s.trainPosition, 76.0);
    EXPECT_EQ(s.currentStopIndex, s.timingPointCount) << "every stop of the service was made";
    EXPECT_EQ(hands.maxControllers, 2);
    EXPECT_GT(hands.unpluggedAtMiles, 27.0) << "unplugged after Stevenage";
    EXPECT_LT(hands.unpluggedAtMiles, 76.0);
    EXPECT_EQ(hands.controllersNow, 1) << "the second controller drove on to the end";
    EXPECT_EQ(hands.clicks, 0);
    EXPECT_GT(hands.presses, 20);
}

} // namespace
} // namespace vk
