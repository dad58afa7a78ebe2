/*
 * Turns keyboard keys, pad buttons and pad axes into the key codes the game reads, by way of named
 * commands. A Layout holds bindings of section, input and command, and the parse and name
 * functions convert these between text and values through tables in enum order. At an event the
 * Translator finds the prompt's section, asks the layout for the command there and turns it into a
 * game key, a help action or an addition. Axis movements pass through an AxisGate first, so a held
 * stick or trigger acts once per press.
 */
#include "controls/Controls.h"

#include <algorithm>
#include <cctype>

namespace vk::controls {

namespace {

// Compares without regard to case. The casts matter: std::tolower is undefined for a negative
// char, which a byte above 127 can be.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

struct Named {
    std::string_view name;
    int code;
};

// Keys written by name: those without a character, and the few characters
// the file's own syntax would take for something else.
constexpr Named kKeyNames[] = {
    {"Space", key::Space},
    {"Enter", key::Enter},
    {"Escape", key::Escape},
    {"Backspace", key::Backspace},
    {"Tab", key::Tab},
    {"Up", key::Up},
    {"Down", key::Down},
    {"Left", key::Left},
    {"Right", key::Right},
    {"Home", key::Home},
    {"End", key::End},
    {"PageUp", key::PageUp},
    {"PageDown", key::PageDown},
    {"Insert", key::Insert},
    {"Delete", key::Delete},
    {"KeypadPlus", key::KeypadPlus},
    {"KeypadMinus", key::KeypadMinus},
    {"KeypadMultiply", key::KeypadMultiply},
    {"KeypadDivide", key::KeypadDivide},
    {"KeypadPeriod", key::KeypadPeriod},
    {"KeypadEnter", key::KeypadEnter},
    {"Hash", '#'},
    {"Semicolon", ';'},
    {"Equals", '='},
};

// The position in the two tables below is the enum value, so these entries carry no code of their
// own, unlike Named.
struct PadName {
    std::string_view name;  // in the file, after "pad."
    std::string_view label; // on the help screen
};

constexpr PadName kButtonNames[] = {
    {"a", "A"},
    {"b", "B"},
    {"x", "X"},
    {"y", "Y"},
    {"back", "Back"},
    {"guide", "Guide"},
    {"start", "Start"},
    {"leftstick", "L stick"},
    {"rightstick", "R stick"},
    {"leftshoulder", "LB"},
    {"rightshoulder", "RB"},
    {"dpup", "D-pad up"},
    {"dpdown", "D-pad down"},
    {"dpleft", "D-pad left"},
    {"dpright", "D-pad right"},
    {"misc1", "Misc"},
    {"paddle1", "Paddle 1"},
    {"paddle2", "Paddle 2"},
    {"paddle3", "Paddle 3"},
    {"paddle4", "Paddle 4"},
    {"touchpad", "Touchpad"},
};
// Catches a missing or extra name but not two in the wrong order. A new button must take the same
// place here as in the enum.
static_assert(std::size(kButtonNames) == static_cast<std::size_t>(Button::Count));

// Both axes of a stick share a label; inputLabel adds the direction that tells them apart.
constexpr PadName kAxisNames[] = {
    {"leftx", "L stick"},  {"lefty", "L stick"},  {"rightx", "R stick"},
    {"righty", "R stick"}, {"lefttrigger", "LT"}, {"righttrigger", "RT"},
};
static_assert(std::size(kAxisNames) == static_cast<std::size_t>(Axis::Count));

// Triggers move one way only, so they take no sign in the file, no direction on the help screen
// and no minus gate in axisMoved.
bool isTrigger(int axis) {
    return axis == static_cast<int>(Axis::LeftTrigger) ||
           axis == static_cast<int>(Axis::RightTrigger);
}

// Indexed by Command in both directions, by parseCommand and commandName. Moving a line without
// moving its enumerator would silently give a name another command's meaning.
constexpr std::string_view kCommandNames[] = {
    "power-up",
    "power-down",
    "brake-on",
    "brake-off",
    "aws",
    "clock-up",
    "clock-down",
    "graph",
    "cut-stop",
    "pause",
    "quit",
    "options",
    "help",
    "yes",
    "no",
    "1",
    "2",
    "3",
    "4",
    "continue",
    "backspace",
    "none",
    // the additions'
    "coach",
    "say-speed",
    "say-signal",
    "say-stop",
    "say-time",
    "say-again",
    "show-sounds",
    "debrief",
    "lesson-hint",
};
static_assert(std::size(kCommandNames) == static_cast<std::size_t>(Command::Count));

constexpr std::string_view kSectionNames[] = {
    "all", "cab", "question", "choice", "number", "report", "message", "anykey", "options",
};
static_assert(std::size(kSectionNames) == static_cast<std::size_t>(Section::Count));

// A single character is taken as the key itself, so "F" is the letter and only a longer name such
// as "F5" can be a function key. Gives nullopt for a name it does not know.
std::optional<Input> parseKeyName(std::string_view name) {
    if (name.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(name[0]);
        // Accepts printable ASCII only; the space is left out and has to be written as "Space".
        // Letters are kept in lower case, so "A" and "a" name the same key.
        if (c > ' ' && c < 127) return Input::keyboard(std::tolower(c));
        return std::nullopt;
    }
    for (const Named& n : kKeyNames) {
        if (sameName(name, n.name)) return Input::keyboard(n.code);
    }
    // F1..F12 and Keypad0..Keypad9.
    auto numbered = [&](std::string_view prefix, int first, int count) -> std::optional<Input> {
        // Needs at least one digit after the prefix: "Keypad" alone names no key.
        if (name.size() <= prefix.size() || !sameName(name.substr(0, prefix.size()), prefix))
            return std::nullopt;
        std::string_view digits = name.substr(prefix.size());
        // Two digits at most, which also keeps n small, and no leading zero, so each key has one
        // spelling: "F1" is read, "F01" is not.
        if (digits.size() > 2 || (digits.size() == 2 && digits[0] == '0')) return std::nullopt;
        int n = 0;
        for (char d : digits) {
            if (d < '0' || d > '9') return std::nullopt;
            n = n * 10 + (d - '0');
        }
        // Function keys count from 1 and keypad digits from 0. "F12" gives n = 12, within 1 to 12,
        // and the code F1 + 11; "F0" and "F13" fall outside. "Keypad0" gives the code Keypad0
        // itself.
        const int low = prefix == "F" ? 1 : 0;
        if (n < low || n >= low + count) return std::nullopt;
        return Input::keyboard(first + n - low);
    };
    if (auto f = numbered("F", key::F1, 12)) return f;
    if (auto k = numbered("Keypad", key::Keypad0, 10)) return k;
    return std::nullopt;
}

// Takes the name with "pad." already removed. Buttons are tried on the whole name before a sign is
// stripped, so "a+" matches no button, and then no axis either.
std::optional<Input> parsePadName(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kButtonNames); ++i) {
        if (sameName(name, kButtonNames[i].name)) return Input::button(static_cast<Button>(i));
    }
    int direction = 0;
    if (!name.empty() && (name.back() == '+' || name.back() == '-')) {
        // The sign becomes the direction and the rest must be an axis: "leftx-" is read as "leftx"
        // with direction -1. 0 means that no sign was written.
        direction = name.back() == '+' ? 1 : -1;
        name.remove_suffix(1);
    }
    for (std::size_t i = 0; i < std::size(kAxisNames); ++i) {
        if (!sameName(name, kAxisNames[i].name)) continue;
        const int axis = static_cast<int>(i);
        // A trigger may be written plain or with "+", and both give the same input.
        if (isTrigger(axis)) {
            if (direction < 0) return std::nullopt; // a trigger only goes one way
            return Input::axis(static_cast<Axis>(i));
        }
        if (direction == 0) return std::nullopt; // a stick needs its direction
        return Input::axis(static_cast<Axis>(i), direction);
    }
    return std::nullopt;
}

} // namespace

// The prefix decides the device: "pad.a" is the button and "a" the key. A bare "pad." goes on to
// the key names and is not found there.
std::optional<Input> parseInput(std::string_view name) {
    constexpr std::string_view pad = "pad.";
    if (name.size() > pad.size() && sameName(name.substr(0, pad.size()), pad))
        return parsePadName(name.substr(pad.size()));
    return parseKeyName(name);
}

// Writes an input in the spelling parseInput reads. For buttons and axes the code is used as a
// table index, so it must be a valid Button or Axis value.
std::string inputName(const Input& input) {
    switch (input.device) {
    case Input::Device::Button:
        return "pad." + std::string(kButtonNames[input.code].name);
    case Input::Device::Axis: {
        std::string s = "pad." + std::string(kAxisNames[input.code].name);
        if (!isTrigger(input.code)) s += input.direction < 0 ? "-" : "+";
        return s;
    }
    case Input::Device::Key:
        break;
    }
    // The table comes before the plain character below, so '#', ';' and '=' are written as words
    // that the file's syntax cannot take for its own.
    for (const Named& n : kKeyNames) {
        if (n.code == input.code) return std::string(n.name);
    }
    // The reverse of the numbering in parseKeyName: the code F1 + 4 gives "F5".
    if (input.code >= key::F1 && input.code < key::F1 + 12)
        return "F" + std::to_string(input.code - key::F1 + 1);
    if (input.code >= key::Keypad0 && input.code < key::Keypad0 + 10)
        return "Keypad" + std::to_string(input.code - key::Keypad0);
    return std::string(1, static_cast<char>(input.code));
}

// The wording for the help screen, not for the file: "pad.lefty-" becomes "L stick up". parseInput
// does not read these labels back.
std::string inputLabel(const Input& input) {
    switch (input.device) {
    case Input::Device::Button:
        return std::string(kButtonNames[input.code].label);
    case Input::Device::Axis: {
        std::string s(kAxisNames[input.code].label);
        if (isTrigger(input.code)) return s;
        const bool horizontal = input.code == static_cast<int>(Axis::LeftX) ||
                                input.code == static_cast<int>(Axis::RightX);
        if (horizontal) return s + (input.direction < 0 ? " left" : " right");
        // On the vertical axes negative is up.
        return s + (input.direction < 0 ? " up" : " down");
    }
    case Input::Device::Key:
        break;
    }
    // Printable keys show as themselves, so the '#' key reads "#" here although inputName writes
    // "Hash". Space fails this test and gets its name from inputName.
    if (input.code > ' ' && input.code < 127) {
        const char c = static_cast<char>(std::toupper(input.code));
        return std::string(1, c);
    }
    if (input.code == key::Escape) return "Esc";
    return inputName(input);
}

// "none" is a real command and comes back as Command::None; nullopt means the name is unknown.
// Callers must keep the two apart.
std::optional<Command> parseCommand(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kCommandNames); ++i) {
        if (sameName(name, kCommandNames[i])) return static_cast<Command>(i);
    }
    return std::nullopt;
}

// The value is used as an index unchecked. Count has no name and must not be passed.
std::string_view commandName(Command c) {
    return kCommandNames[static_cast<int>(c)];
}

std::optional<Section> parseSection(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kSectionNames); ++i) {
        if (sameName(name, kSectionNames[i])) return static_cast<Section>(i);
    }
    return std::nullopt;
}

std::string_view sectionName(Section s) {
    return kSectionNames[static_cast<int>(s)];
}

// Service and Power share one section, so a binding in [choice] works at both. Prompt::None has no
// section of its own and gets All.
Section sectionOf(Prompt p) {
    switch (p) {
    case Prompt::Cab:
        return Section::Cab;
    case Prompt::Question:
        return Section::Question;
    case Prompt::Service:
    case Prompt::Power:
        return Section::Choice;
    case Prompt::Number:
        return Section::Number;
    case Prompt::Report:
        return Section::Report;
    case Prompt::Message:
        return Section::Message;
    case Prompt::AnyKey:
        return Section::AnyKey;
    case Prompt::Options:
        return Section::Options;
    case Prompt::None:
        break;
    }
    return Section::All;
}

// The key code that stands for a command at the given prompt, or 0 if it has none. The prompt
// matters only to Continue, whose key differs from prompt to prompt.
int commandKey(Command c, Prompt p) {
    switch (c) {
    case Command::PowerUp:
        return '>';
    case Command::PowerDown:
        return '<';
    case Command::BrakeOn:
        return 'X';
    case Command::BrakeOff:
        return 'Z';
    case Command::Aws:
        return ' ';
    case Command::ClockUp:
        return '+';
    case Command::ClockDown:
        return '-';
    case Command::Graph:
        return 'G';
    case Command::CutStop:
        return 'S';
    case Command::Pause:
        return 'P';
    case Command::Quit:
        return 'Q';
    case Command::Options:
        return key::Escape;
    case Command::Yes:
        return 'Y';
    case Command::No:
        return 'N';
    case Command::Choice1:
    case Command::Choice2:
    case Command::Choice3:
    case Command::Choice4:
        // Relies on Choice1 to Choice4 being consecutive in the enum: Choice3 is 2 past Choice1
        // and gives '3'.
        return '1' + (static_cast<int>(c) - static_cast<int>(Command::Choice1));
    case Command::Backspace:
        return key::Backspace;
    case Command::Continue:
        switch (p) {
        case Prompt::Report:
            return 'C';
        case Prompt::Message:
            return '+';
        case Prompt::Options:
            return 'C'; // "any other letter" closes the options
        default:
            return key::Enter;
        }
    // These have no game key. The Translator deals with Help and the additions before it asks for
    // one, and 0 leaves None without effect. They are listed rather than left to a default so that
    // the compiler can point out a new command.
    case Command::Help:
    case Command::None:
    case Command::Coach:
    case Command::SaySpeed:
    case Command::SaySignal:
    case Command::SayStop:
    case Command::SayTime:
    case Command::SayAgain:
    case Command::ShowSounds:
    case Command::Debrief:
    case Command::LessonHint:
    case Command::Count:
        break;
    }
    return 0;
}

// The additions' default keys, F2 to F10 in order. The table is static, so the reference stays
// valid; both defaults() and addAdditionKeysNotBound() read it.
const std::array<AdditionKey, 9>& additionKeys() {
    // Function keys: the game reads none of them at any prompt; F1 is the
    // help and F11 full screen.
    static constexpr std::array<AdditionKey, 9> kKeys{{
        {Command::Coach, key::F1 + 1},
        {Command::SaySpeed, key::F1 + 2},
        {Command::SaySignal, key::F1 + 3},
        {Command::SayStop, key::F1 + 4},
        {Command::SayTime, key::F1 + 5},
        {Command::SayAgain, key::F1 + 6},
        {Command::ShowSounds, key::F1 + 7},
        {Command::Debrief, key::F1 + 8},
        {Command::LessonHint, key::F1 + 9},
    }};
    return kKeys;
}

// On the keyboard only help and the additions are bound here; the game's own commands get pad
// inputs. One button may serve several sections, as A does for Aws in the cab and Choice1 at a
// choice.
Layout Layout::defaults() {
    Layout l;
    auto b = [&l](Section s, Input i, Command c) { l.bind(s, i, c); };
    b(Section::All, Input::keyboard(key::F1), Command::Help);
    b(Section::All, Input::button(Button::Guide), Command::Help);
    for (const AdditionKey& a : additionKeys())
        b(Section::All, Input::keyboard(a.key), a.command);

    b(Section::Cab, Input::button(Button::LeftShoulder), Command::PowerDown);
    b(Section::Cab, Input::axis(Axis::LeftTrigger), Command::PowerUp);
    b(Section::Cab, Input::button(Button::RightShoulder), Command::BrakeOff);
    b(Section::Cab, Input::axis(Axis::RightTrigger), Command::BrakeOn);
    b(Section::Cab, Input::button(Button::A), Command::Aws);
    b(Section::Cab, Input::button(Button::DpadUp), Command::ClockUp);
    b(Section::Cab, Input::button(Button::DpadDown), Command::ClockDown);
    b(Section::Cab, Input::button(Button::Y), Command::Graph);
    b(Section::Cab, Input::button(Button::DpadRight), Command::CutStop);
    b(Section::Cab, Input::button(Button::Start), Command::Pause);
    b(Section::Cab, Input::button(Button::Back), Command::Quit);

    b(Section::Question, Input::button(Button::X), Command::Yes);
    b(Section::Question, Input::button(Button::B), Command::No);

    b(Section::Choice, Input::button(Button::A), Command::Choice1);
    b(Section::Choice, Input::button(Button::B), Command::Choice2);
    b(Section::Choice, Input::button(Button::X), Command::Choice3);
    b(Section::Choice, Input::button(Button::Y), Command::Choice4);

    b(Section::Number, Input::button(Button::A), Command::Continue);
    b(Section::Number, Input::button(Button::B), Command::Backspace);
    b(Section::Report, Input::button(Button::A), Command::Continue);
    b(Section::Message, Input::button(Button::A), Command::Continue);
    b(Section::Options, Input::button(Button::A), Command::Continue);
    return l;
}

// Keeps one binding for each pair of section and input: binding the pair again replaces its
// command in place, so the last line wins. One command may still have several inputs.
void Layout::bind(Section section, const Input& input, Command command) {
    for (Binding& b : bindings_) {
        if (b.section == section && b.input == input) {
            b.command = command;
            return;
        }
    }
    bindings_.push_back({section, input, command});
}

// Gives an addition its default key only if the command is bound nowhere, in whatever section or
// device, and the key is free in [all]. A key bound to "none" there counts as taken, so a player's
// choice to silence it stands.
void Layout::addAdditionKeysNotBound() {
    for (const AdditionKey& a : additionKeys()) {
        const Input input = Input::keyboard(a.key);
        const bool commandBound =
            std::any_of(bindings_.begin(), bindings_.end(),
                        [&](const Binding& b) { return b.command == a.command; });
        if (!commandBound && !find(Section::All, input)) bind(Section::All, input, a.command);
    }
}

std::optional<Command> Layout::find(Section section, const Input& input) const {
    for (const Binding& b : bindings_) {
        if (b.section == section && b.input == input) return b.command;
    }
    return std::nullopt;
}

// The prompt's own section comes first, then [all]. Command::None is returned like any other
// command, so a "none" line in the section hides the [all] line for that input instead of falling
// through to it.
std::optional<Command> Layout::commandAt(Prompt p, const Input& input) const {
    const Section own = sectionOf(p);
    if (own != Section::All) {
        if (auto c = find(own, input)) return c;
    }
    return find(Section::All, input);
}

// Lists the inputs of one device that give the command at this prompt, in binding order; empty if
// there are none.
std::vector<Input> Layout::inputsFor(Prompt p, Command c, Input::Device device) const {
    std::vector<Input> found;
    for (const Binding& b : bindings_) {
        if (b.input.device != device) continue;
        const bool here = b.section == sectionOf(p) || b.section == Section::All;
        if (!here || b.command != c) continue;
        // Only what is in force: [all] gives way to the prompt's own line.
        if (commandAt(p, b.input) != c) continue;
        // An input bound to the same command in both the section and [all] is listed once.
        if (std::find(found.begin(), found.end(), b.input) == found.end()) found.push_back(b.input);
    }
    return found;
}

// Returns true only on the update that reaches PressAt. After that the value must drop below
// ReleaseBelow before it can press again, so jitter between the two thresholds does not repeat the
// command.
bool AxisGate::update(int value) {
    if (on_) {
        if (value < ReleaseBelow) on_ = false;
        return false;
    }
    if (value >= PressAt) {
        on_ = true;
        return true;
    }
    return false;
}

// An unbound key and one bound to "none" both give an empty action. Help and the additions are
// settled before commandKey, which has no key for them.
Action Translator::keyDown(Prompt p, int keyCode) const {
    const std::optional<Command> c = layout_.commandAt(p, Input::keyboard(keyCode));
    if (!c || *c == Command::None) return {};
    if (*c == Command::Help) return Action::help();
    if (isAdditionCommand(*c)) return Action::addition(*c);
    const int k = commandKey(*c, p);
    return k != 0 ? Action::gameKey(k) : Action{};
}

// Shared by buttons and axes. It keeps "not bound" apart from "bound to none", because the any-key
// rule at the end applies only to the first.
Action Translator::padAction(Prompt p, const Input& input) const {
    const std::optional<Command> c = layout_.commandAt(p, input);
    if (c && *c == Command::Help) return Action::help();
    if (c && isAdditionCommand(*c)) return Action::addition(*c);
    if (c && *c != Command::None) {
        const int k = commandKey(*c, p);
        if (k != 0) return Action::gameKey(k);
    }
    // "Press any key": any button will do, unless it was bound to nothing.
    if (p == Prompt::AnyKey && !c) return Action::gameKey(key::Enter);
    return {};
}

Action Translator::buttonDown(Prompt p, Button b) const {
    return padAction(p, Input::button(b));
}

Action Translator::axisMoved(PadAxes& axes, Prompt p, Axis a, int value) const {
    const int i = static_cast<int>(a);
    // The range of a signed 16-bit axis is lopsided: -32768 negated would be 32768, beyond what
    // the plus side can reach. Clamping makes both directions equal.
    const int along = std::clamp(value, -32767, 32767);
    // Both gates are updated before either result is used. A stick thrown from left to right in
    // one event sends 0 to the minus gate as the plus gate gets its value; returning early would
    // leave the minus gate with an old state.
    const bool plusPressed = axes.plus[i].update(std::max(along, 0));
    const bool minusPressed = !isTrigger(i) && axes.minus[i].update(std::max(-along, 0));
    if (plusPressed) return padAction(p, Input::axis(a, 1));
    if (minusPressed) return padAction(p, Input::axis(a, -1));
    return {};
}

} // namespace vk::controls
