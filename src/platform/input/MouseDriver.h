#pragma once

#include "platform/Platform.h"

namespace vk {

// The mouse driver's own record, as every platform keeps it: the show/hide
// counter (the cursor shows at 0 and above; show never takes it past 0, hide
// never below -32768) and the left button's presses since they were last
// asked for, with the position of the last press ever made.
class MouseDriver {
public:
    // Function 0: the cursor hidden and the presses not yet asked for
    // forgotten (the game resets once, at start-up, and expects no click
    // then). The last press's position stays, as the driver's did.
    void reset() {
        counter_ = -1;
        presses_ = 0;
    }
    void show() {
        if (counter_ < 0) ++counter_;
    }
    void hide() {
        if (counter_ > -32768) --counter_;
    }
    int counter() const { return counter_; }
    bool cursorShown() const { return counter_ >= 0; }

    // A press of the left button at a page position.
    void press(int x, int y) {
        ++presses_;
        x_ = x;
        y_ = y;
    }
    int pendingPresses() const { return presses_; }
    // Function 5: the presses since the last call and where the last one was.
    MousePresses take() {
        const MousePresses m{presses_, x_, y_};
        presses_ = 0;
        return m;
    }

private:
    int counter_ = -1; // hidden until shown, as after a reset
    int presses_ = 0;
    int x_ = 0, y_ = 0;
};

} // namespace vk
