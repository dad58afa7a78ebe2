// Game controllers in the window, on SDL's virtual joysticks: plugging in,
// the keys that buttons and triggers give at each prompt, a held trigger,
// unplugging, remapped keys and the help screen.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/desktop/ControlsSetup.h"
#include "backends/sdl/SdlPlatform.h"

namespace vk {
namespace {

// A virtual controller as SDL would see a real one: every button and axis of
// the standard layout.
class VirtualPad {
public:
    explicit VirtualPad(const char* name) {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        // One bit for each axis and button that exists, lowest bits first: six axes give (1 << 6)
        // - 1 = 63.
        d.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        d.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        d.name = name;
        const int index = SDL_JoystickAttachVirtualEx(&d);
        if (index < 0) return;
        joystick_ = SDL_JoystickOpen(index);
        if (joystick_ == nullptr) return;
        // Triggers at rest are at the bottom of the joystick's range.
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
        // An axis left at 0 is in the middle of its range. On the scale trigger() uses, that is
        // about 16383 of 32767, a trigger already half in.
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    }
    ~VirtualPad() { detach(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool attached() const { return joystick_ != nullptr; }

    void button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0);
    }
    // A trigger from 0 (at rest) to 32767 (fully in).
    void trigger(SDL_GameControllerAxis a, int amount) {
        // Stretches 0..32767 over the signed range of the axis: 0 gives -32767, 16384 gives 1 and
        // 32767 gives 32767, so the result fits a Sint16.
        SDL_JoystickSetVirtualAxis(joystick_, a, static_cast<Sint16>(amount * 2 - 32767));
    }
    void stick(SDL_GameControllerAxis a, int value) {
        SDL_JoystickSetVirtualAxis(joystick_, a, static_cast<Sint16>(value));
    }

    void detach() {
        if (joystick_ == nullptr) return;
        // The id has to be read before the close, which ends the use of the handle. It stays with
        // the device, while device indexes shift as pads come and go, so the loop looks for the id
        // and not for a remembered index.
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                SDL_JoystickDetachVirtual(i);
                return;
            }
        }
    }

private:
    SDL_Joystick* joystick_ = nullptr;
};

// Opens a platform on the software renderer for each test and feeds it from two sides: pads change
// the state of virtual joysticks, and the keyboard helpers push SDL events. Both end in the
// platform's one key queue, which readAll() empties. Pads are locals of a test, so they detach
// before the fixture's platform is destroyed.
class Controllers : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_RENDER_DRIVER", "software", 1);
        // The offscreen window never has the focus a real one gets.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        platform.setExitThrows(true);
        std::string error;
        ASSERT_TRUE(platform.openGraphics(error)) << error;
        platform.setPrompt(Prompt::Cab);
        platform.pumpEvents();
    }

    // A press and a release, each seen by the platform on its own.
    void tap(VirtualPad& pad, SDL_GameControllerButton b) {
        pad.button(b, true);
        // SDL reads a virtual joystick's state when events are pumped. Without a pump here the
        // button would be up again by the next one, and the press never seen.
        platform.pumpEvents();
        pad.button(b, false);
        platform.pumpEvents();
    }
    void pull(VirtualPad& pad, SDL_GameControllerAxis a) {
        pad.trigger(a, 32767);
        platform.pumpEvents();
        pad.trigger(a, 0);
        platform.pumpEvents();
    }
    std::string readAll() {
        std::string keys;
        // keyWaiting() has to take in pending SDL events itself, since several tests push keyboard
        // events and read at once with no pumpEvents() between. Afterwards the queue is empty for
        // the next check.
        while (platform.keyWaiting())
            keys += static_cast<char>(platform.readKey());
        return keys;
    }
    // SDL_PushEvent() returns 1 for a queued event, 0 for one a filter dropped and a negative
    // number on an error. SDL copies the event, so the local may go.
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    void keyDown(SDL_Keycode sym) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = platform.windowId();
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        push(e);
    }
    void keyUp(SDL_Keycode sym) {
        SDL_Event e{};
        e.type = SDL_KEYUP;
        e.key.windowID = platform.windowId();
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        push(e);
    }
    void text(const char* t) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = platform.windowId();
        // Copies at most size - 1 bytes into a zeroed array, so a text that is too long is cut but
        // still terminated.
        std::strncpy(e.text.text, t, sizeof e.text.text - 1);
        push(e);
    }
    // Sends what SDL sends for a real key with a character: key down, text, key up. The cast works
    // because SDL's keycode for an unshifted printable key is its ASCII code. Keypad and function
    // keys have codes outside that range and need keyDown() and keyUp() directly.
    void typeChar(char c) {
        keyDown(static_cast<SDL_Keycode>(c));
        const char t[2] = {c, 0};
        text(t);
        keyUp(static_cast<SDL_Keycode>(c));
    }

    SdlPlatform platform;
};

TEST_F(Controllers, PluggingInIsSeenAsANewControllerAndSeveralWorkAtOnce) {
    EXPECT_EQ(platform.controllerCount(), 0);
    VirtualPad first("Virtual pad one");
    ASSERT_TRUE(first.attached()) << SDL_GetError();
    platform.pumpEvents();
    EXPECT_EQ(platform.controllerCount(), 1);
    VirtualPad second("Virtual pad two");
    platform.pumpEvents();
    ASSERT_EQ(platform.controllerNames(),
              (std::vector<std::string>{"Virtual pad one", "Virtual pad two"}));

    // The pads take turns, to show that both feed one queue in the order pressed: A gives the
    // space, Start P and Y G.
    tap(first, SDL_CONTROLLER_BUTTON_A);
    tap(second, SDL_CONTROLLER_BUTTON_START);
    tap(first, SDL_CONTROLLER_BUTTON_Y);
    EXPECT_EQ(readAll(), " PG");
}

// The default layout in the cab and at the prompts, in the order pressed.
TEST_F(Controllers, ButtonsAndTriggersGiveTheKeysOfThePromptInOrder) {
    VirtualPad pad("Virtual pad");
    ASSERT_TRUE(pad.attached()) << SDL_GetError();
    platform.pumpEvents();

    // Against the expected string: left trigger >, left shoulder <, right trigger X, right
    // shoulder Z, A a space, up +, down -, Y G, right S, Start P, Back Q. Twelve inputs give
    // eleven keys, as B adds none.
    pull(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    tap(pad, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    pull(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    tap(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    tap(pad, SDL_CONTROLLER_BUTTON_A);
    tap(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
    tap(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    tap(pad, SDL_CONTROLLER_BUTTON_Y);
    tap(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    tap(pad, SDL_CONTROLLER_BUTTON_START);
    tap(pad, SDL_CONTROLLER_BUTTON_BACK);
    tap(pad, SDL_CONTROLLER_BUTTON_B); // nothing in the cab
    EXPECT_EQ(readAll(), "><XZ +-GSPQ");

    struct Case {
        Prompt prompt;
        SDL_GameControllerButton button;
        const char* keys;
    };
    // The same button changes its meaning with the prompt: X is Y at a question but 3 at Service,
    // and B is N at a question but 2 at Power. An empty string means the button must type nothing.
    const Case cases[] = {
        {Prompt::Question, SDL_CONTROLLER_BUTTON_X, "Y"},
        {Prompt::Question, SDL_CONTROLLER_BUTTON_B, "N"},
        {Prompt::Question, SDL_CONTROLLER_BUTTON_A, ""},
        {Prompt::Service, SDL_CONTROLLER_BUTTON_X, "3"},
        {Prompt::Power, SDL_CONTROLLER_BUTTON_B, "2"},
        {Prompt::Number, SDL_CONTROLLER_BUTTON_A, "\r"},
        {Prompt::Report, SDL_CONTROLLER_BUTTON_A, "C"},
        {Prompt::Message, SDL_CONTROLLER_BUTTON_A, "+"},
        {Prompt::AnyKey, SDL_CONTROLLER_BUTTON_DPAD_LEFT, "\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "prompt " << static_cast<int>(c.prompt));
        platform.setPrompt(c.prompt);
        tap(pad, c.button);
        EXPECT_EQ(readAll(), c.keys);
    }
}

// With a single level at half, 16384, the amounts below would count as four presses: at the first
// 20000, at 17000, at the second 20000 and at the last 32767. A lower level for the release
// prevents that: after the first press the lowest amount is 9000, still above a quarter (about
// 8192), so the trigger stays held.
TEST_F(Controllers, AHeldTriggerGivesOnePressUntilReleasedBelowAQuarter) {
    VirtualPad pad("Virtual pad");
    ASSERT_TRUE(pad.attached()) << SDL_GetError();
    platform.pumpEvents();
    // Squeezed in, held, and wavering about halfway as a tired finger does.
    for (int amount : {10000, 20000, 32767, 32767, 15000, 17000, 12000, 20000, 9000, 32767}) {
        pad.trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, amount);
        platform.pumpEvents();
    }
    EXPECT_EQ(readAll(), ">");
    // 4000 is below a quarter, so the trigger is let go and the next squeeze is a new press.
    pad.trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 4000);
    platform.pumpEvents();
    pad.trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    platform.pumpEvents();
    EXPECT_EQ(readAll(), ">");
}

TEST_F(Controllers, UnpluggingLeavesTheKeysTheOtherPadAndTheKeyboardAlone) {
    VirtualPad leaving("Leaving pad");
    VirtualPad staying("Staying pad");
    ASSERT_TRUE(leaving.attached() && staying.attached()) << SDL_GetError();
    platform.pumpEvents();
    ASSERT_EQ(platform.controllerCount(), 2);

    tap(leaving, SDL_CONTROLLER_BUTTON_DPAD_UP);
    leaving.trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767); // held as it goes
    leaving.button(SDL_CONTROLLER_BUTTON_START, true);
    platform.pumpEvents();
    ASSERT_EQ(platform.waitingKeys(), 3);
    leaving.detach();
    platform.pumpEvents();
    EXPECT_EQ(platform.controllerCount(), 1);
    EXPECT_EQ(platform.controllerNames(), std::vector<std::string>{"Staying pad"});
    EXPECT_EQ(platform.waitingKeys(), 3) << "no key lost or added by the unplugging";

    tap(staying, SDL_CONTROLLER_BUTTON_A);
    typeChar('z');
    EXPECT_EQ(readAll(), "+XP z");

    // Plugged in again, it is a controller like any other.
    VirtualPad back("Leaving pad");
    platform.pumpEvents();
    EXPECT_EQ(platform.controllerCount(), 2);
    // The right trigger was held when the first pad went. If that hold were carried over to this
    // one, the pull would give no X.
    pull(back, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    EXPECT_EQ(readAll(), "X");
}

TEST_F(Controllers, RemappedKeysGiveTheirCommandOnlyWhereTheLayoutSays) {
    controls::Layout layout = controls::Layout::defaults();
    layout.bind(controls::Section::Cab, controls::Input::keyboard(controls::key::PageUp),
                controls::Command::PowerUp);
    layout.bind(controls::Section::Cab, controls::Input::keyboard('w'), controls::Command::BrakeOn);
    platform.setControls(layout);

    layout.bind(controls::Section::Cab, controls::Input::keyboard(controls::key::Keypad0 + 2),
                controls::Command::BrakeOff);
    platform.setControls(layout);

    keyDown(SDLK_PAGEUP);
    keyUp(SDLK_PAGEUP);
    typeChar('w');
    typeChar('a');
    keyDown(SDLK_KP_2); // a keypad key has a character of its own to hold back
    text("2");
    keyUp(SDLK_KP_2);
    // The 2 of the top row is another key with the same character. It must still type, so holding
    // back the keypad's text must not outlast that key.
    typeChar('2');
    EXPECT_EQ(readAll(), ">XaZ2") << "the remapped keys' own characters do not follow";

    // The keys were bound for the cab section only. At the number prompt w is a plain letter again
    // and Page Up gives nothing.
    platform.setPrompt(Prompt::Number);
    typeChar('w');
    keyDown(SDLK_PAGEUP);
    keyUp(SDLK_PAGEUP);
    EXPECT_EQ(readAll(), "w");
}

TEST_F(Controllers, HelpOpensOverTheScreenAndAnyKeyClosesItUntyped) {
    Surface& g = platform.surface();
    g.setFillStyle(1, Green);
    g.bar(0, 0, 639, 349);
    const Surface before = g;
    EXPECT_EQ(platform.helpKeyName(), "F1");

    typeChar('a'); // typed before the help: still the game's
    keyDown(SDLK_F1);
    keyUp(SDLK_F1);
    // q arrives as a key down, a text and a key up. The help has to swallow its character too, or
    // the result would be "aqb".
    typeChar('q'); // closes the help
    typeChar('b');
    EXPECT_EQ(readAll(), "ab");
    EXPECT_EQ(platform.helpOpenings(), 1);
    EXPECT_EQ(std::memcmp(g.pixels(1), before.pixels(1), Surface::Width * Surface::Height), 0);
    EXPECT_EQ(g.visualPage(), 0);

    // The guide button opens it too, and any button closes it.
    VirtualPad pad("Virtual pad");
    ASSERT_TRUE(pad.attached()) << SDL_GetError();
    platform.pumpEvents();
    pad.button(SDL_CONTROLLER_BUTTON_GUIDE, true);
    platform.pumpEvents();
    pad.button(SDL_CONTROLLER_BUTTON_GUIDE, false);
    // The guide button's release and this press are both taken in by the keyWaiting() below. The
    // release must not open the help again, and X is used up by closing it, so no key waits and
    // the count is two.
    pad.button(SDL_CONTROLLER_BUTTON_X, true);
    EXPECT_FALSE(platform.keyWaiting());
    EXPECT_EQ(platform.helpOpenings(), 2);

    // A layout without a help key has no help, and the banner names none.
    controls::Layout none;
    platform.setControls(none);
    EXPECT_EQ(platform.helpKeyName(), "");
    keyDown(SDLK_F1);
    EXPECT_FALSE(platform.keyWaiting());
    EXPECT_EQ(platform.helpOpenings(), 2);
}

} // namespace
} // namespace vk

namespace vk {
namespace {

// A joystick SDL does not know becomes a controller through a mapping in the
// config folder's gamecontrollerdb.txt.
TEST(ControllerDatabase, AMappingFileMakesAnUnknownJoystickAController) {
    setenv("SDL_RENDER_DRIVER", "software", 1);
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The joystick has to exist before the platform starts, so the test starts the subsystem
    // itself. SDL counts such starts, and SDL_QuitSubSystem() at the end pairs with this one.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    // SDL makes a mapping of its own for a virtual joystick of the game controller type. This type
    // gets none, so only the file can make it a controller.
    d.type = SDL_JOYSTICK_TYPE_FLIGHT_STICK;
    d.nbuttons = 4;
    d.vendor_id = 0x1234;
    d.product_id = 0x5678;
    d.name = "Cab desk";
    const int index = SDL_JoystickAttachVirtualEx(&d);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* js = SDL_JoystickOpen(index);
    ASSERT_NE(js, nullptr);
    char guid[64];
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(js), guid, sizeof guid);
    // Asked now, because the answer changes once the mapping is loaded.
    const bool knownBefore = SDL_IsGameController(index) == SDL_TRUE;

    const std::string db = std::string(::testing::TempDir()) + "/velkrane-gamecontrollerdb.txt";
    {
        std::FILE* f = std::fopen(db.c_str(), "w");
        ASSERT_NE(f, nullptr);
        // The GUID ties the mapping to this joystick, and SDL passes over a mapping whose platform
        // field names another system, hence SDL_GetPlatform(). The comment line in front must not
        // stop the reading.
        std::fprintf(f, "# a comment line\n%s,Cab desk,a:b2,start:b3,platform:%s,\n", guid,
                     SDL_GetPlatform());
        std::fclose(f);
    }
    {
        SdlPlatform platform;
        platform.setExitThrows(true);
        platform.setControllerMappingsFile(db);
        std::string error;
        ASSERT_TRUE(platform.openGraphics(error)) << error;
        platform.setPrompt(Prompt::Cab);
        platform.pumpEvents();
        EXPECT_FALSE(knownBefore);
        ASSERT_EQ(platform.controllerCount(), 1);
        // Raw button numbers, pressed through the test's own handle; only the mapping turns 2 into
        // A and 3 into Start.
        for (int b : {2, 3}) {
            SDL_JoystickSetVirtualButton(js, b, 1);
            platform.pumpEvents();
            SDL_JoystickSetVirtualButton(js, b, 0);
            platform.pumpEvents();
        }
        std::string keys;
        while (platform.keyWaiting())
            keys += static_cast<char>(platform.readKey());
        EXPECT_EQ(keys, " P") << "button 2 is A (AWS), button 3 is Start (pause)";
    }
    SDL_JoystickClose(js);
    SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    std::remove(db.c_str());
}

} // namespace
} // namespace vk

namespace vk {
namespace {

// What the game does with the config folder at start: the first start writes
// the default file; a wrong line is one line on standard error, and the rest
// of the file still counts.
TEST(ControlsAtStart, FirstStartWritesTheFileAndEachWrongLineIsReportedOnce) {
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / "velkrane-controls-start";
    // A file left by an earlier run would make this a later start, and the default would not be
    // written.
    std::filesystem::remove_all(dir);
    {
        SdlPlatform platform;
        std::ostringstream err;
        app::setUpControls(platform, dir, err);
        EXPECT_EQ(err.str(), "");
        EXPECT_TRUE(std::filesystem::is_regular_file(dir / "controls.ini"));
        EXPECT_EQ(platform.helpKeyName(), "F1");
    }
    {
        std::FILE* f = std::fopen((dir / "controls.ini").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("[all]\nF2 = help\npad.a = flap\n[cab]\nF3 = help please\n", f);
        std::fclose(f);
        SdlPlatform platform;
        std::ostringstream err;
        app::setUpControls(platform, dir, err);
        const std::string file = (dir / "controls.ini").string();
        EXPECT_EQ(err.str(), "velkrane: " + file + ":3: unknown command \"flap\"; line ignored\n" +
                                 "velkrane: " + file +
                                 ":5: unknown command \"help please\"; line ignored\n");
        EXPECT_EQ(platform.helpKeyName(), "F2");
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace vk
