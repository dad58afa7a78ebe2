/*
 * Shows which inputs work at the current prompt, as a box on the screen or as plain strings. The
 * prompt picks a page of fixed rows, and each row's own keyboard text is extended with the inputs
 * that the Layout gives its command, so rebinding shows up without touching the tables.
 * drawHelpBox and helpText share these steps and differ in output and in how many inputs fit.
 * HelpOverlay adds the screen handling: open saves the whole surface before drawing, and close
 * puts it back.
 */
#include "controls/HelpScreen.h"

#include <string>
#include <string_view>
#include <vector>

namespace vk::controls {

namespace {

constexpr int BoxLeft = 40;
constexpr int BoxTop = 40;
constexpr int BoxRight = Surface::MaxX - 40;
constexpr int CommandX = 56;
constexpr int KeysX = 200;
constexpr int ClickX = 304;
constexpr int PadX = 472;
// Widths in characters count 8 pixels to a character and keep 8 pixels clear before the box's
// edge.
constexpr int PadChars = (BoxRight - 8 - PadX) / 8;
constexpr int RowStep = 12;

struct Row {
    Command command;
    std::string_view label;
    std::string_view keys;  // the keyboard's own keys for it
    std::string_view click; // where a click does it
};

constexpr Row kCab[] = {
    {Command::PowerUp, "Power up", "> or .", "right of power dial"},
    {Command::PowerDown, "Power down", "< or ,", "left of power dial"},
    {Command::BrakeOn, "Brake on", "X", "right of brake dial"},
    {Command::BrakeOff, "Brake off", "Z", "left of brake dial"},
    {Command::Aws, "Acknowledge AWS", "Space", "AWS dial"},
    {Command::ClockUp, "Clock faster", "+", "clock multiplier"},
    {Command::ClockDown, "Clock slower", "-", "the word Clock"},
    {Command::Graph, "Speed graph", "G", "the speed graph"},
    {Command::CutStop, "Cut short a stop", "S", "departure message"},
    {Command::Pause, "Pause", "P", "Pause button"},
    {Command::Quit, "Quit", "Q", "Quit button"},
};
constexpr Row kQuestion[] = {
    {Command::Yes, "Yes", "Y", "the word Yes"},
    {Command::No, "No", "N", "the word No"},
};
constexpr Row kService[] = {
    {Command::Choice1, "Service 1", "1", "its line"},
    {Command::Choice2, "Service 2", "2", "its line"},
    {Command::Choice3, "Service 3", "3", "its line"},
    {Command::Choice4, "Service 4", "4", "its line"},
};
constexpr Row kPower[] = {
    {Command::Choice1, "Class 47", "1", "its line"},
    {Command::Choice2, "HST", "2", "its line"},
};
// A row with Command::None describes typing rather than one command: its keys text is shown as it
// stands and the layout is not asked.
constexpr Row kNumber[] = {
    {Command::None, "Own number", "digits, Enter", ""},
    {Command::Continue, "Depot's choice", "Enter", "a click"},
    {Command::Backspace, "Delete a digit", "Backspace", ""},
};
constexpr Row kReport[] = {{Command::Continue, "Continue", "C", ""}};
constexpr Row kMessage[] = {{Command::Continue, "Continue", "+", ""}};
constexpr Row kAnyKey[] = {{Command::Continue, "Continue", "any key", "a click"}};
constexpr Row kOptions[] = {
    {Command::None, "Choose", "F S H N W L", ""},
    {Command::Continue, "Close", "other letter", ""},
};
// Shared by the pages whose options flag is set, and placed after their own rows.
constexpr Row kOptionsRow{Command::Options, "Options", "Esc", ""};

// The additions' commands, named short: they share lines under the table.
struct AdditionLabel {
    Command command;
    std::string_view label;
};
constexpr AdditionLabel kAdditions[] = {
    {Command::Coach, "Coach"},        {Command::SaySpeed, "Say speed"},
    {Command::SaySignal, "Signal"},   {Command::SayStop, "Stop"},
    {Command::SayTime, "Early/late"}, {Command::SayAgain, "Repeat"},
    {Command::ShowSounds, "Sounds"},  {Command::Debrief, "Debrief"},
    {Command::LessonHint, "Hint"},
};
constexpr int AdditionChars = (BoxRight - 8 - CommandX) / 8;

// "Coach F2  Say speed F3 ..." with the keys in force at the prompt, wrapped;
// a command with no key there is left out.
std::vector<std::string> additionLines(const Layout& layout, Prompt p) {
    std::vector<std::string> lines;
    std::string line = "Additions:";
    for (const AdditionLabel& a : kAdditions) {
        // Keys go in ahead of buttons and only the first input is shown, so a button's label
        // appears just for a command that has no key at this prompt.
        std::vector<Input> inputs = layout.inputsFor(p, a.command, Input::Device::Key);
        for (const Input& b : layout.inputsFor(p, a.command, Input::Device::Button))
            inputs.push_back(b);
        if (inputs.empty()) continue;
        const std::string item = std::string(a.label) + " " + inputLabel(inputs.front());
        // The 2 is the gap before an item. An item that would pass the limit starts a new line,
        // indented by two spaces.
        if (line.size() + 2 + item.size() > static_cast<std::size_t>(AdditionChars)) {
            lines.push_back(line);
            line = "  " + item;
        } else {
            line += (line == "Additions:" ? " " : "  ") + item;
        }
    }
    // A line that is still the bare heading means no command had an input, and the empty result
    // lets drawHelpBox reserve no space.
    if (line != "Additions:") lines.push_back(line);
    return lines;
}
constexpr Row kHelpRow{Command::Help, "This help", "", ""};

struct Page {
    std::string_view title;
    // Points into the constant tables above; a Page owns no rows, so a table must outlive it.
    const Row* rows;
    int count;
    bool options; // Esc reaches the options screen from here
};

// N is deduced from the table, so adding a row to a table updates the page's count by itself.
template <std::size_t N> Page page(std::string_view title, const Row (&rows)[N], bool options) {
    return {title, rows, static_cast<int>(N), options};
}

Page pageFor(Prompt p) {
    switch (p) {
    case Prompt::Question:
        return page("Controls - question", kQuestion, true);
    case Prompt::Service:
        return page("Controls - choose the service", kService, true);
    case Prompt::Power:
        return page("Controls - choose the motive power", kPower, true);
    case Prompt::Number:
        return page("Controls - locomotive number", kNumber, true);
    case Prompt::Report:
        return page("Controls - inspector's report", kReport, true);
    case Prompt::Message:
        return page("Controls - message", kMessage, false);
    case Prompt::AnyKey:
        return page("Controls - press any key", kAnyKey, false);
    case Prompt::Options:
        return page("Controls - options", kOptions, false);
    // Prompt::None shares the driving page with the cab.
    case Prompt::Cab:
    case Prompt::None:
        break;
    }
    return page("Controls - driving", kCab, true);
}

// Appends labels to first, separated by ", ", while the whole stays within maxChars. The starting
// text is never cut, even if it is longer than that.
std::string joined(const std::vector<Input>& inputs, std::string first, std::size_t maxChars) {
    for (const Input& i : inputs) {
        std::string label = inputLabel(i);
        std::string next = first.empty() ? label : first + ", " + label;
        // Stops at the first label that does not fit, without trying shorter ones after it. With a
        // limit of 12, "> or ." (6) takes one two-letter label to reach 10, and a second would
        // make 14.
        if (next.size() > maxChars) break;
        first = std::move(next);
    }
    return first;
}

void drawRow(Surface& g, int y, const Layout& layout, Prompt p, bool mouse, const Row& row) {
    g.setColor(White);
    g.outTextXY(CommandX, y, row.label);
    // Looking up Command::None would list the inputs that the layout silences, so these rows skip
    // the layout.
    if (row.command != Command::None) {
        std::string keys = joined(layout.inputsFor(p, row.command, Input::Device::Key),
                                  std::string(row.keys), (ClickX - KeysX - 8) / 8);
        g.outTextXY(KeysX, y, keys);
        // Buttons come before axes, so the axes are the first to drop out when the column is full.
        std::vector<Input> pad = layout.inputsFor(p, row.command, Input::Device::Button);
        for (const Input& a : layout.inputsFor(p, row.command, Input::Device::Axis))
            pad.push_back(a);
        g.outTextXY(PadX, y, joined(pad, {}, PadChars));
    } else {
        g.outTextXY(KeysX, y, row.keys);
    }
    if (mouse) g.outTextXY(ClickX, y, row.click);
}

} // namespace

void drawHelpBox(Surface& g, const Layout& layout, Prompt p, bool mousePresent, bool showSounds) {
    const Page pg = pageFor(p);
    const std::vector<std::string> additions = additionLines(layout, p);
    // The 4 is the gap between the table and the additions, and must match the one added to y
    // after the help row.
    const int extra = additions.empty() ? 0 : 4 + static_cast<int>(additions.size()) * RowStep;
    const int rows = pg.count + (pg.options ? 1 : 0) + 1;
    // The height is worked out first because the bar is painted before the text. The cab page has
    // 11 + 1 + 1 = 13 rows, so without additions bottom is 40 + 60 + 156 + 0 + 42 = 298, and two
    // lines of additions add 28.
    const int bottom = BoxTop + 60 + rows * RowStep + extra + 42;

    // The text, line and fill settings are set afresh, since the surface may carry others from
    // earlier drawing; the coordinates below count on left and top justification.
    g.setTextStyle(0, 0, 1);
    g.setTextJustify(HJustify::Left, VJustify::Top);
    g.setLineStyle(0, 0xFFFF, 1);
    g.setFillStyle(1, Blue);
    g.bar(BoxLeft, BoxTop, BoxRight, bottom);
    g.setColor(LightCyan);
    g.rectangle(BoxLeft + 2, BoxTop + 2, BoxRight - 2, bottom - 2);

    g.setColor(Yellow);
    g.outTextXY(CommandX, BoxTop + 12, pg.title);
    g.setColor(LightCyan);
    const int headY = BoxTop + 36;
    g.outTextXY(CommandX, headY, "Command");
    g.outTextXY(KeysX, headY, "Keys");
    if (mousePresent) g.outTextXY(ClickX, headY, "Click");
    g.outTextXY(PadX, headY, "Controller");

    int y = headY + 18;
    for (int i = 0; i < pg.count; ++i, y += RowStep)
        drawRow(g, y, layout, p, mousePresent, pg.rows[i]);
    if (pg.options) {
        drawRow(g, y, layout, p, mousePresent, kOptionsRow);
        y += RowStep;
    }
    drawRow(g, y, layout, p, mousePresent, kHelpRow);
    y += RowStep + 4;
    g.setColor(LightGreen);
    for (const std::string& line : additions) {
        g.outTextXY(CommandX, y, line);
        y += RowStep;
    }

    g.setColor(White);
    // The two closing lines are placed from the bottom edge, inside the 42 pixels reserved for
    // them in its sum.
    g.outTextXY(CommandX, bottom - 34,
                showSounds ? "Show sounds: on (show_sounds in velkrane.ini)"
                           : "Show sounds: off (show_sounds in velkrane.ini)");
    g.outTextXY(CommandX, bottom - 22,
                "F11 or Alt+Enter: full screen.   Press any key to go back.");
}

HelpText helpText(const Layout& layout, Prompt p) {
    const Page pg = pageFor(p);
    HelpText out;
    out.title = std::string(pg.title);
    // Replaces the narrow column limits of the box; joined still stops at the first input that
    // would pass it.
    constexpr std::size_t Wide = 60; // a page has room for every input
    auto add = [&](const Row& row) {
        HelpRowText r{std::string(row.label), std::string(row.keys), std::string(row.click), {}};
        if (row.command != Command::None) {
            r.keys = joined(layout.inputsFor(p, row.command, Input::Device::Key), r.keys, Wide);
            std::vector<Input> pad = layout.inputsFor(p, row.command, Input::Device::Button);
            for (const Input& a : layout.inputsFor(p, row.command, Input::Device::Axis))
                pad.push_back(a);
            r.pad = joined(pad, {}, Wide);
        }
        out.rows.push_back(std::move(r));
    };
    for (int i = 0; i < pg.count; ++i)
        add(pg.rows[i]);
    if (pg.options) add(kOptionsRow);
    add(kHelpRow);
    out.additions = additionLines(layout, p);
    return out;
}

void HelpOverlay::open(Surface& g, const Layout& layout, Prompt p, bool mousePresent,
                       bool showSounds) {
    // A second open while the help is up would save the help box itself as the picture to restore.
    if (saved_) return;
    saved_ = std::make_unique<Surface>(g);
    // The box covers part of the screen; the rest stays in view.
    const int shown = g.visualPage();
    // Must come before the copy loop, because putPixel takes no page and draws on the active one.
    g.setActivePage(1);
    // The player may be looking at another page, so its pixels are brought over to page 1 as the
    // background. When page 1 is already in view, they are in place.
    if (shown != 1) {
        for (int y = 0; y < Surface::Height; ++y) {
            for (int x = 0; x < Surface::Width; ++x)
                g.putPixel(x, y, saved_->pixel(shown, x, y));
        }
    }
    // Page 1 is shown only after the background is on it, so its old contents do not flash up.
    g.setVisualPage(1);
    drawHelpBox(g, layout, p, mousePresent, showSounds);
}

void HelpOverlay::close(Surface& g) {
    // Closing without an open help does nothing, so a caller need not check first.
    if (!saved_) return;
    // Puts back the whole saved surface, not just the area under the box, so anything drawn on g
    // since open is lost. The reset comes after it and marks the help as closed, which lets open
    // work again.
    g = *saved_;
    saved_.reset();
}

} // namespace vk::controls
