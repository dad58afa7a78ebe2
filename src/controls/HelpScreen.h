#pragma once

#include <memory>
#include <string>
#include <vector>

#include "controls/Controls.h"
#include "platform/Surface.h"

namespace vk::controls {

// The help screen: the keys, clicks and controller buttons in force at the
// prompt, in a box over the screen they belong to.
// The last line says whether "show sounds" is on, and where it is set.
void drawHelpBox(Surface& g, const Layout& layout, Prompt p, bool mousePresent,
                 bool showSounds = false);

// The same help as text, for a page that shows it itself: the rows of the
// box with the keys, clicks and controller inputs in force at the prompt.
struct HelpRowText {
    std::string command, keys, click, pad;
};
struct HelpText {
    std::string title;
    std::vector<HelpRowText> rows;
    std::vector<std::string> additions; // "Additions: Coach F2  Say speed F3 ..."
};
HelpText helpText(const Layout& layout, Prompt p);

// Shows the help on the second page over a copy of the shown one, and puts
// every page and drawing setting back as it found them on close, so the
// screen underneath never knows it was covered.
class HelpOverlay {
public:
    void open(Surface& g, const Layout& layout, Prompt p, bool mousePresent,
              bool showSounds = false);
    void close(Surface& g);
    bool isOpen() const { return saved_ != nullptr; }

private:
    std::unique_ptr<Surface> saved_;
};

} // namespace vk::controls
