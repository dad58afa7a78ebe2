/*
 * Checks the controls from names to actions without any file or device. Names are parsed into
 * inputs, commands and sections; a Layout binds an input to a command within a section; a
 * Translator looks up the prompt the game waits at and returns an Action, which is a game key, the
 * help, an addition's command or nothing. Triggers and sticks pass through an AxisGate first,
 * which turns a stream of positions into single presses. The gates live in a PadAxes that the
 * caller keeps between calls, so readings must arrive in order and with the same object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/Controls.h"

namespace vk::controls {
namespace {

// Each row goes both ways: the written name must parse to the input, and the input must be written
// as the canonical name. The two differ where several spellings mean one input, as
// "pad.lefttrigger+" and "pad.lefttrigger" do.
TEST(InputNames, ReadEveryKindAndWriteThemBackTheSameWay) {
    struct Case {
        const char* written;
        Input input;
        const char* canonical;
    };
    // Function and keypad keys are numbered in a row from their first, so F12 is F1 + 11 and
    // Keypad9 is Keypad0 + 9.
    const Case cases[] = {
        {"x", Input::keyboard('x'), "x"},
        {"X", Input::keyboard('x'), "x"}, // a key, not a character: no case
        {"/", Input::keyboard('/'), "/"},
        {"7", Input::keyboard('7'), "7"},
        {"space", Input::keyboard(' '), "Space"},
        {"PageUp", Input::keyboard(key::PageUp), "PageUp"},
        {"f1", Input::keyboard(key::F1), "F1"},
        {"F12", Input::keyboard(key::F1 + 11), "F12"},
        {"Keypad0", Input::keyboard(key::Keypad0), "Keypad0"},
        {"Keypad9", Input::keyboard(key::Keypad0 + 9), "Keypad9"},
        {"Hash", Input::keyboard('#'), "Hash"},
        {"Equals", Input::keyboard('='), "Equals"},
        {"pad.A", Input::button(Button::A), "pad.a"},
        {"PAD.dpright", Input::button(Button::DpadRight), "pad.dpright"},
        {"pad.touchpad", Input::button(Button::Touchpad), "pad.touchpad"},
        {"pad.lefttrigger", Input::axis(Axis::LeftTrigger), "pad.lefttrigger"},
        {"pad.lefttrigger+", Input::axis(Axis::LeftTrigger), "pad.lefttrigger"},
        {"pad.leftx-", Input::axis(Axis::LeftX, -1), "pad.leftx-"},
        {"pad.righty+", Input::axis(Axis::RightY, 1), "pad.righty+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        std::optional<Input> got = parseInput(c.written);
        // Stops here on a refused name, because the checks below read the value inside the
        // optional.
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, c.input);
        EXPECT_EQ(inputName(*got), c.canonical);
    }
}

TEST(InputNames, RefuseWhatNoDeviceHas) {
    // Each is a near miss of a good name: numbers just outside F1 to F12 and Keypad0 to Keypad9, a
    // leading zero, a stick axis without its direction, and a direction on a button or the wrong
    // one on a trigger.
    for (const char* bad : {"", "ab", "F0", "F13", "F01", "Keypad10", "pad.", "pad.z", "pad.leftx",
                            "pad.lefttrigger-", "pad.a+", "Shift", "\t"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseInput(bad).has_value());
    }
}

TEST(CommandAndSectionNames, RoundTripAndRefuseTheUnknown) {
    // Count ends the enumeration, so a command added before it is tested here without a change to
    // this loop.
    for (int i = 0; i < static_cast<int>(Command::Count); ++i) {
        const auto c = static_cast<Command>(i);
        // An empty result compares unequal to any command, so a name that fails to parse fails
        // here too.
        EXPECT_EQ(parseCommand(commandName(c)), c) << commandName(c);
    }
    for (int i = 0; i < static_cast<int>(Section::Count); ++i) {
        const auto s = static_cast<Section>(i);
        EXPECT_EQ(parseSection(sectionName(s)), s) << sectionName(s);
    }
    // Case does not matter, but the hyphen does, and a command's number is not taken for its name.
    EXPECT_EQ(parseCommand("Power-Up"), Command::PowerUp);
    EXPECT_FALSE(parseCommand("power up").has_value());
    EXPECT_FALSE(parseCommand("5").has_value());
    EXPECT_FALSE(parseSection("driving").has_value());
}

// The default layout, prompt by prompt: the keys a driver gets from the
// controller without any file.
TEST(DefaultLayout, GivesEachPromptTheKeysItNeeds) {
    // Without a layout given, the Translator uses the default one.
    const Translator t;
    struct Case {
        Prompt prompt;
        Button button;
        int key; // 0: nothing
    };
    // One button means different things by prompt: A is a space in the cab, '1' at the service
    // menu and Enter at a number. The rows with 0 matter as much, since they keep a stray press
    // from answering a question or leaving the report.
    const Case cases[] = {
        {Prompt::Cab, Button::LeftShoulder, '<'},
        {Prompt::Cab, Button::RightShoulder, 'Z'},
        {Prompt::Cab, Button::A, ' '},
        {Prompt::Cab, Button::Start, 'P'},
        {Prompt::Cab, Button::Back, 'Q'},
        {Prompt::Cab, Button::DpadUp, '+'},
        {Prompt::Cab, Button::DpadDown, '-'},
        {Prompt::Cab, Button::Y, 'G'},
        {Prompt::Cab, Button::DpadRight, 'S'},
        {Prompt::Cab, Button::B, 0},
        {Prompt::Cab, Button::X, 0},
        {Prompt::Question, Button::X, 'Y'},
        {Prompt::Question, Button::B, 'N'},
        {Prompt::Question, Button::A, 0},
        {Prompt::Question, Button::Start, 0},
        {Prompt::Service, Button::A, '1'},
        {Prompt::Service, Button::B, '2'},
        {Prompt::Service, Button::X, '3'},
        {Prompt::Service, Button::Y, '4'},
        {Prompt::Power, Button::A, '1'},
        {Prompt::Power, Button::B, '2'},
        {Prompt::Number, Button::A, key::Enter},
        {Prompt::Number, Button::B, key::Backspace},
        {Prompt::Report, Button::A, 'C'},
        {Prompt::Report, Button::B, 0},
        {Prompt::Message, Button::A, '+'},
        {Prompt::Options, Button::A, 'C'},
        {Prompt::AnyKey, Button::A, key::Enter},
        {Prompt::AnyKey, Button::Start, key::Enter},
        {Prompt::AnyKey, Button::DpadLeft, key::Enter},
        {Prompt::None, Button::A, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "prompt " << static_cast<int>(c.prompt) << " button "
                                        << static_cast<int>(c.button));
        // An unbound button is checked by its kind alone, since an action that does nothing has no
        // key to compare.
        const Action a = t.buttonDown(c.prompt, c.button);
        if (c.key == 0)
            EXPECT_EQ(a.kind, Action::Kind::Nothing);
        else
            EXPECT_EQ(a, Action::gameKey(c.key));
    }
    // The guide button and F1 open the help wherever the game waits.
    for (Prompt p : {Prompt::None, Prompt::Cab, Prompt::Question, Prompt::AnyKey, Prompt::Number}) {
        // Prompt::None is among these, so help opens even where button A gives nothing.
        EXPECT_EQ(t.buttonDown(p, Button::Guide), Action::help());
        EXPECT_EQ(t.keyDown(p, key::F1), Action::help());
    }
    // Keys the file does not name keep their own meaning (the platform's).
    EXPECT_EQ(t.keyDown(Prompt::Cab, 'x').kind, Action::Kind::Nothing);
    // PageUp appears in the default file only as a commented example, so it must not be bound
    // here.
    EXPECT_EQ(t.keyDown(Prompt::Cab, key::PageUp).kind, Action::Kind::Nothing);
}

TEST(DefaultLayout, TriggersMovePowerUpAndBrakeOnInTheCab) {
    const Translator t;
    PadAxes axes;
    // 32767 is the top of a signed 16-bit axis, a trigger pulled right in.
    EXPECT_EQ(t.axisMoved(axes, Prompt::Cab, Axis::LeftTrigger, 32767), Action::gameKey('>'));
    EXPECT_EQ(t.axisMoved(axes, Prompt::Cab, Axis::RightTrigger, 32767), Action::gameKey('X'));
    // Elsewhere they give nothing, but still count as held.
    PadAxes other;
    EXPECT_EQ(t.axisMoved(other, Prompt::Question, Axis::LeftTrigger, 32767).kind,
              Action::Kind::Nothing);
    // If the pull were not recorded, a trigger still held when the prompt changes to the cab would
    // count as a new press there and move the power.
    EXPECT_TRUE(other.plus[static_cast<int>(Axis::LeftTrigger)].pressed());
}

// A trigger passes halfway for a press and must drop below a quarter before
// the next: readings as a real trigger gives them, and the presses they make.
TEST(AxisGate, PressesOnceAtHalfwayAndWaitsForTheLowerThresholdToRearm) {
    struct Step {
        int value;
        bool press;
    };
    // Follow the last two rows: 8192 is exactly a quarter of 32768 and does not release the gate,
    // so 20000 gives nothing. 8191 does release it, 16000 is still short of half, and 16384
    // presses. After the drop to 0 the next full pull presses again.
    const Step steps[] = {
        {0, false},     {8000, false},  {16383, false}, {16384, true}, {32767, false},
        {32767, false}, {12000, false}, {16500, false}, // hovering about halfway: no chatter
        {8192, false},  {20000, false}, {8191, false},  // released below a quarter
        {16000, false}, {16384, true},  {0, false},     {32767, true},
    };
    // One gate takes all the steps, as each result depends on the readings before it.
    AxisGate gate;
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "step " << i++ << " value " << s.value);
        EXPECT_EQ(gate.update(s.value), s.press);
    }
}

// The two directions of one stick axis have a gate each, so letting go of one never presses or
// holds the other.
TEST(AxisGate, StickDirectionsAreGatedApart) {
    Layout l;
    l.bind(Section::Cab, Input::axis(Axis::LeftY, -1), Command::PowerUp);
    l.bind(Section::Cab, Input::axis(Axis::LeftY, 1), Command::PowerDown);
    const Translator t(l);
    PadAxes axes;
    std::vector<int> keys;
    // The press comes at -20000. At -9000 the stick is still beyond a quarter, so the second
    // -20000 is the same press; -4000 releases it. Then 30000 presses the other way once, and
    // after 0 the last reading presses the first way again.
    for (int v : {0, -20000, -32768, -9000, -20000, -4000, 0, 30000, 32767, 0, -30000}) {
        const Action a = t.axisMoved(axes, Prompt::Cab, Axis::LeftY, v);
        // Readings that make no press return another kind and are left out, so the list holds just
        // the presses in order.
        if (a.kind == Action::Kind::Key) keys.push_back(a.key);
    }
    EXPECT_EQ(keys, (std::vector<int>{'>', '<', '>'}));
}

// Sets out which line is in force when several could apply: the prompt's own section first, then
// All, and within one section the later line for the same input.
TEST(Layout, PromptSectionBeatsAllAndNoneSilencesIt) {
    Layout l;
    l.bind(Section::All, Input::button(Button::A), Command::Pause);
    l.bind(Section::Report, Input::button(Button::A), Command::Continue);
    // None is a real binding: it stops the search in the prompt's section, so Pause from All is
    // not reached. Leaving the line out would let Pause through.
    l.bind(Section::Question, Input::button(Button::A), Command::None);
    l.bind(Section::AnyKey, Input::button(Button::B), Command::None);
    l.bind(Section::Cab, Input::keyboard(key::PageUp), Command::PowerUp);
    l.bind(Section::Cab, Input::keyboard(key::PageUp), Command::BrakeOn); // the later line wins
    const Translator t(l);
    EXPECT_EQ(t.buttonDown(Prompt::Cab, Button::A), Action::gameKey('P'));
    EXPECT_EQ(t.buttonDown(Prompt::Report, Button::A), Action::gameKey('C'));
    EXPECT_EQ(t.buttonDown(Prompt::Question, Button::A).kind, Action::Kind::Nothing);
    // Without the None line this button would fall back to what an unnamed button does at this
    // prompt.
    EXPECT_EQ(t.buttonDown(Prompt::AnyKey, Button::B).kind, Action::Kind::Nothing);
    // The AnyKey section names only B, so A falls through to All and pauses.
    EXPECT_EQ(t.buttonDown(Prompt::AnyKey, Button::A), Action::gameKey('P'));
    EXPECT_EQ(t.keyDown(Prompt::Cab, key::PageUp), Action::gameKey('X'));
    // Six calls to bind leave five bindings, because the second for PageUp replaces the first.
    EXPECT_EQ(l.bindings().size(), 5u);

    // What the help screen lists is what is in force at the prompt.
    EXPECT_EQ(l.inputsFor(Prompt::Cab, Command::Pause, Input::Device::Button),
              std::vector<Input>{Input::button(Button::A)});
    // All still binds A to Pause, but the report's own line hides it, and a help screen that
    // listed it would mislead the player.
    EXPECT_TRUE(l.inputsFor(Prompt::Report, Command::Pause, Input::Device::Button).empty());
    EXPECT_TRUE(l.inputsFor(Prompt::Cab, Command::PowerUp, Input::Device::Key).empty());
}

} // namespace
} // namespace vk::controls

namespace vk::controls {
namespace {

// The additions' commands are never a key for the game: wherever the game
// waits, their keys (and buttons bound to them) give the command itself.
TEST(AdditionCommands, DefaultKeysGiveTheCommandAtEveryPromptAndNeverAGameKey) {
    // The default layout is used here; the end of this test adds a binding to a copy of the
    // defaults.
    const Translator t;
    const Prompt prompts[] = {Prompt::None,   Prompt::Cab,    Prompt::Question, Prompt::Service,
                              Prompt::Power,  Prompt::Number, Prompt::Report,   Prompt::Message,
                              Prompt::AnyKey, Prompt::Options};
    struct Case {
        int key;
        Command command;
        std::string_view name;
    };
    // The keys run from F2 (F1 + 1) to F10 (F1 + 9), in the order of the commands.
    const Case cases[] = {
        {key::F1 + 1, Command::Coach, "coach"},
        {key::F1 + 2, Command::SaySpeed, "say-speed"},
        {key::F1 + 3, Command::SaySignal, "say-signal"},
        {key::F1 + 4, Command::SayStop, "say-stop"},
        {key::F1 + 5, Command::SayTime, "say-time"},
        {key::F1 + 6, Command::SayAgain, "say-again"},
        {key::F1 + 7, Command::ShowSounds, "show-sounds"},
        {key::F1 + 8, Command::Debrief, "debrief"},
        {key::F1 + 9, Command::LessonHint, "lesson-hint"},
    };
    // Makes this table complete: a new addition key fails here until it has a row.
    ASSERT_EQ(std::size(cases), additionKeys().size());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_TRUE(isAdditionCommand(c.command));
        EXPECT_EQ(commandName(c.command), c.name);
        EXPECT_EQ(parseCommand(c.name), c.command);
        for (Prompt p : prompts) {
            // The action must carry the command itself, and a game key of 0 means there is none to
            // send, whatever the prompt.
            EXPECT_EQ(t.keyDown(p, c.key), Action::addition(c.command));
            EXPECT_EQ(commandKey(c.command, p), 0);
        }
    }
    // The game's own commands are not the additions'.
    for (int i = 0; i < static_cast<int>(FirstAdditionCommand); ++i)
        EXPECT_FALSE(isAdditionCommand(static_cast<Command>(i)));
    // F11 stays the window's (full screen), F12 free.
    EXPECT_EQ(t.keyDown(Prompt::Cab, key::F1 + 10).kind, Action::Kind::Nothing);
    // F1 + 11 is F12.
    EXPECT_EQ(t.keyDown(Prompt::Cab, key::F1 + 11).kind, Action::Kind::Nothing);

    // A controller button bound to one gives it too, even at "press any key".
    Layout layout = Layout::defaults();
    // Bound under All, so that one line serves both prompts checked below.
    layout.bind(Section::All, Input::button(Button::RightStick), Command::SayAgain);
    const Translator pad(layout);
    // An unnamed button here may count as "any key"; this one must give its command and not Enter.
    EXPECT_EQ(pad.buttonDown(Prompt::AnyKey, Button::RightStick),
              Action::addition(Command::SayAgain));
    EXPECT_EQ(pad.buttonDown(Prompt::Cab, Button::RightStick), Action::addition(Command::SayAgain));
}

// addAdditionKeysNotBound fills the gaps in a layout read from a file. It must leave alone a
// command that already has an input and a key that already has a line, so that the player's
// choices stand.
TEST(AdditionCommands, AnOlderFileGetsTheKeysAndAMovedOrSilencedOneKeepsItsChoice) {
    Layout old; // a file from before: only the game's commands
    old.bind(Section::Cab, Input::keyboard(key::PageUp), Command::PowerUp);
    old.bind(Section::All, Input::keyboard(key::F1 + 2), Command::Graph); // F3 taken
    old.bind(Section::All, Input::keyboard('j'), Command::Coach);         // coach moved
    old.bind(Section::All, Input::keyboard(key::F1 + 8), Command::None);  // F9 silenced
    // Comes after the binds because it looks at what is already there; called on the empty layout,
    // it would find no choices to respect.
    old.addAdditionKeysNotBound();
    const Translator t(old);
    EXPECT_EQ(t.keyDown(Prompt::Cab, key::F1 + 1).kind, Action::Kind::Nothing); // not doubled
    EXPECT_EQ(t.keyDown(Prompt::Cab, 'j'), Action::addition(Command::Coach));
    // F3 was SaySpeed's default key, but the player's line for it stays in force.
    EXPECT_EQ(t.keyDown(Prompt::Cab, key::F1 + 2), Action::gameKey('G'));
    EXPECT_EQ(t.keyDown(Prompt::Cab, key::F1 + 3), Action::addition(Command::SaySignal));
    // F9 is bound to None, which counts as taken, so Debrief does not get it back.
    EXPECT_EQ(t.keyDown(Prompt::Cab, key::F1 + 8).kind, Action::Kind::Nothing);
    EXPECT_EQ(t.keyDown(Prompt::Cab, key::F1 + 9), Action::addition(Command::LessonHint));
    EXPECT_EQ(t.keyDown(Prompt::Cab, key::PageUp), Action::gameKey('>'));
    // SaySpeed's key was taken, so it has none; nothing else moved.
    EXPECT_TRUE(old.inputsFor(Prompt::Cab, Command::SaySpeed, Input::Device::Key).empty());
    // The default layout already has them all: nothing to add.
    Layout d = Layout::defaults();
    // The count is taken before the call, so a key added twice would show as a larger number after
    // it.
    const std::size_t before = d.bindings().size();
    d.addAdditionKeysNotBound();
    EXPECT_EQ(d.bindings().size(), before);
}

} // namespace
} // namespace vk::controls
