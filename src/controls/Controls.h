#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Prompt.h"

// Which keys, controller buttons and controller axes give which of the
// game's commands, at which prompt. No device library here: the window
// platform turns its events into Inputs and asks a Translator for the key.
namespace vk::controls {

// Controller buttons and axes, in the order game-controller databases name them.
enum class Button : std::uint8_t {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Misc1,
    Paddle1,
    Paddle2,
    Paddle3,
    Paddle4,
    Touchpad,
    Count
};
enum class Axis : std::uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

// Keyboard keys that have no character of their own. Keys with a character
// are their character, letters in lower case.
namespace key {
inline constexpr int Space = ' ';
inline constexpr int Backspace = 8;
inline constexpr int Tab = 9;
inline constexpr int Enter = 13;
inline constexpr int Escape = 27;
inline constexpr int Named = 256; // the first code without a character
inline constexpr int Up = Named + 0;
inline constexpr int Down = Named + 1;
inline constexpr int Left = Named + 2;
inline constexpr int Right = Named + 3;
inline constexpr int Home = Named + 4;
inline constexpr int End = Named + 5;
inline constexpr int PageUp = Named + 6;
inline constexpr int PageDown = Named + 7;
inline constexpr int Insert = Named + 8;
inline constexpr int Delete = Named + 9;
inline constexpr int F1 = Named + 16;      // F1..F12 follow on
inline constexpr int Keypad0 = Named + 32; // Keypad0..Keypad9 follow on
inline constexpr int KeypadPlus = Named + 42;
inline constexpr int KeypadMinus = Named + 43;
inline constexpr int KeypadMultiply = Named + 44;
inline constexpr int KeypadDivide = Named + 45;
inline constexpr int KeypadPeriod = Named + 46;
inline constexpr int KeypadEnter = Named + 47;
} // namespace key

struct Input {
    enum class Device : std::uint8_t { Key, Button, Axis };
    Device device = Device::Key;
    int code = 0;      // key code, Button or Axis
    int direction = 1; // axes: +1 or -1 (triggers only move +1)
    friend bool operator==(const Input&, const Input&) = default;

    static Input keyboard(int code) { return {Device::Key, code, 1}; }
    static Input button(Button b) { return {Device::Button, static_cast<int>(b), 1}; }
    static Input axis(Axis a, int direction = 1) {
        return {Device::Axis, static_cast<int>(a), direction < 0 ? -1 : 1};
    }
};

// "F1", "PageUp", "x", "pad.a", "pad.lefttrigger", "pad.leftx-"; case does not matter.
std::optional<Input> parseInput(std::string_view name);
std::string inputName(const Input& input);  // as parseInput reads it
std::string inputLabel(const Input& input); // short, for the help screen: "LT", "D-pad up"

enum class Command : std::uint8_t {
    PowerUp,
    PowerDown,
    BrakeOn,
    BrakeOff,
    Aws,
    ClockUp,
    ClockDown,
    Graph,
    CutStop,
    Pause,
    Quit,
    Options,
    Help,
    Yes,
    No,
    Choice1,
    Choice2,
    Choice3,
    Choice4,
    Continue,  // go on: C at a report, + after a message, Enter at the number...
    Backspace, // the locomotive number
    None,      // the input does nothing here (not even what [all] gives it)
    // The additions' commands: handled above the game (see AdditionCommands),
    // so they never reach readKey nor a recording.
    Coach,      // the coach's advice on or off
    SaySpeed,   // speak the speed and the limit
    SaySignal,  // speak the next signal
    SayStop,    // speak the next stop
    SayTime,    // speak how early or late the train runs
    SayAgain,   // repeat the last announcement
    ShowSounds, // the speaker's cues on the picture on or off
    Debrief,    // open the debrief of the run
    LessonHint, // the lesson's hint
    Count
};
inline constexpr Command FirstAdditionCommand = Command::Coach;
constexpr bool isAdditionCommand(Command c) {
    return c >= FirstAdditionCommand && c < Command::Count;
}
std::optional<Command> parseCommand(std::string_view name);
std::string_view commandName(Command c);

// Where a line of the controls file applies: one section a prompt or two,
// and [all] under every prompt that does not bind the input itself.
enum class Section : std::uint8_t {
    All,
    Cab,
    Question,
    Choice,
    Number,
    Report,
    Message,
    AnyKey,
    Options,
    Count
};
std::optional<Section> parseSection(std::string_view name);
std::string_view sectionName(Section s);
Section sectionOf(Prompt p);

// What an input does: nothing, a key for the game, the help screen, or one
// of the additions' commands (never a key: the game does not see it).
struct Action {
    enum class Kind : std::uint8_t { Nothing, Key, Help, Addition };
    Kind kind = Kind::Nothing;
    int key = 0;
    Command command = Command::None; // Addition only
    friend bool operator==(const Action&, const Action&) = default;
    static Action gameKey(int k) { return {Kind::Key, k, Command::None}; }
    static Action help() { return {Kind::Help, 0, Command::None}; }
    static Action addition(Command c) { return {Kind::Addition, 0, c}; }
};

// The key the game reads for a command at a prompt (0 for Help, None and the
// additions' commands).
int commandKey(Command c, Prompt p);

// The additions' commands and their default keys, in [all]: one table, read by
// the default layout and the help screen.
struct AdditionKey {
    Command command;
    int key;
};
const std::array<AdditionKey, 9>& additionKeys();

// Where the window sends the additions' commands (the coach, the speech, the
// debrief and the lessons implement it). Called from the input poll, never
// from inside the game: the game neither reads nor records these.
class AdditionCommands {
public:
    virtual ~AdditionCommands() = default;
    virtual void onCommand(Command c) = 0;
};

// A platform has one sink; several additions share it through this, each
// command going to every one of them in the order they were added (each takes
// only its own). Fixed capacity: adding never allocates, and a full fan refuses.
class AdditionCommandFan final : public AdditionCommands {
public:
    static constexpr int Capacity = 8;
    bool add(AdditionCommands* sink) {
        if (sink == nullptr || count_ == Capacity) return false;
        sinks_[static_cast<std::size_t>(count_++)] = sink;
        return true;
    }
    void remove(AdditionCommands* sink) {
        for (int i = 0; i < count_; ++i) {
            if (sinks_[static_cast<std::size_t>(i)] != sink) continue;
            for (int j = i + 1; j < count_; ++j)
                sinks_[static_cast<std::size_t>(j - 1)] = sinks_[static_cast<std::size_t>(j)];
            --count_;
            return;
        }
    }
    void onCommand(Command c) override {
        for (int i = 0; i < count_; ++i)
            sinks_[static_cast<std::size_t>(i)]->onCommand(c);
    }
    int size() const { return count_; }

private:
    std::array<AdditionCommands*, Capacity> sinks_{};
    int count_ = 0;
};

struct Binding {
    Section section = Section::All;
    Input input;
    Command command = Command::None;
};

class Layout {
public:
    // The layout a new player gets, and the one written to a new file.
    static Layout defaults();

    // A later binding of the same input in the same section replaces it.
    void bind(Section section, const Input& input, Command command);
    // Gives each addition's command its default key in [all], unless the
    // layout already binds that key there or gives the command any input:
    // a controls file older than the command still gets it, and one that
    // moved or silenced it keeps its choice.
    void addAdditionKeysNotBound();
    const std::vector<Binding>& bindings() const { return bindings_; }

    // The command an input gives at a prompt: its section's, else [all]'s.
    std::optional<Command> commandAt(Prompt p, const Input& input) const;
    // Every input of a device that gives the command at the prompt.
    std::vector<Input> inputsFor(Prompt p, Command c, Input::Device device) const;

private:
    std::optional<Command> find(Section section, const Input& input) const;
    std::vector<Binding> bindings_;
};

// A trigger or stick direction counts as a press when it passes halfway, and
// only again once it has come back below a quarter: a trigger held near the
// halfway point cannot chatter.
class AxisGate {
public:
    static constexpr int PressAt = 16384;
    static constexpr int ReleaseBelow = 8192;
    // The reading along the gate's direction (0..32767); true on a new press.
    bool update(int value);
    bool pressed() const { return on_; }
    void reset() { on_ = false; }

private:
    bool on_ = false;
};

// The axes of one controller, each direction gated on its own.
struct PadAxes {
    std::array<AxisGate, static_cast<int>(Axis::Count)> plus{};
    std::array<AxisGate, static_cast<int>(Axis::Count)> minus{};
};

// Turns inputs into what the game reads, at the prompt it waits at.
class Translator {
public:
    Translator() : layout_(Layout::defaults()) {}
    explicit Translator(Layout layout) : layout_(std::move(layout)) {}
    const Layout& layout() const { return layout_; }

    // A keyboard key: Nothing leaves the key to do what it always did.
    Action keyDown(Prompt p, int keyCode) const;
    // A controller button: at "press any key" every button goes on.
    Action buttonDown(Prompt p, Button b) const;
    // A controller axis reading (-32768..32767; triggers 0..32767): acts only
    // on the move that makes a press.
    Action axisMoved(PadAxes& axes, Prompt p, Axis a, int value) const;

private:
    Action padAction(Prompt p, const Input& input) const;
    Layout layout_;
};

} // namespace vk::controls
