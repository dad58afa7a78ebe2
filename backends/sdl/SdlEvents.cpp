// SDL's events: keys, mouse, window changes and the close button, as the game's keys and presses.
#include "backends/sdl/SdlImpl.h"

namespace vk {

using namespace sdl;

namespace {

// The layout's name of a keyboard key, or 0 for a key it cannot name.
int layoutKeyOf(SDL_Keycode sym) {
    namespace key = controls::key;
    // Letters are folded to lower case, so 'A' (65) becomes 'a' (97). Space is left to the switch,
    // which has its own name for it.
    if (sym > ' ' && sym < 127) return sym >= 'A' && sym <= 'Z' ? sym - 'A' + 'a' : sym;
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return key::F1 + (sym - SDLK_F1);
    // SDL numbers the keypad 1 to 9 and then 0, so 0 has its own case below. Keypad 3 gives
    // Keypad0 + 1 + 2.
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return key::Keypad0 + 1 + (sym - SDLK_KP_1);
    switch (sym) {
    case SDLK_SPACE:
        return key::Space;
    case SDLK_RETURN:
        return key::Enter;
    case SDLK_ESCAPE:
        return key::Escape;
    case SDLK_BACKSPACE:
        return key::Backspace;
    case SDLK_TAB:
        return key::Tab;
    case SDLK_UP:
        return key::Up;
    case SDLK_DOWN:
        return key::Down;
    case SDLK_LEFT:
        return key::Left;
    case SDLK_RIGHT:
        return key::Right;
    case SDLK_HOME:
        return key::Home;
    case SDLK_END:
        return key::End;
    case SDLK_PAGEUP:
        return key::PageUp;
    case SDLK_PAGEDOWN:
        return key::PageDown;
    case SDLK_INSERT:
        return key::Insert;
    case SDLK_DELETE:
        return key::Delete;
    case SDLK_KP_0:
        return key::Keypad0;
    case SDLK_KP_PLUS:
        return key::KeypadPlus;
    case SDLK_KP_MINUS:
        return key::KeypadMinus;
    case SDLK_KP_MULTIPLY:
        return key::KeypadMultiply;
    case SDLK_KP_DIVIDE:
        return key::KeypadDivide;
    case SDLK_KP_PERIOD:
        return key::KeypadPeriod;
    case SDLK_KP_ENTER:
        return key::KeypadEnter;
    // With 0 the translator is not asked, and handleEvent goes on to treat the key as plain
    // typing.
    default:
        return 0;
    }
}

// Translates SDL's button numbers to the layout's; a button the layout has no name for gives
// nullopt, and the caller then does nothing with it.
std::optional<controls::Button> layoutButtonOf(Uint8 button) {
    using B = controls::Button;
    switch (static_cast<SDL_GameControllerButton>(button)) {
    case SDL_CONTROLLER_BUTTON_A:
        return B::A;
    case SDL_CONTROLLER_BUTTON_B:
        return B::B;
    case SDL_CONTROLLER_BUTTON_X:
        return B::X;
    case SDL_CONTROLLER_BUTTON_Y:
        return B::Y;
    case SDL_CONTROLLER_BUTTON_BACK:
        return B::Back;
    case SDL_CONTROLLER_BUTTON_GUIDE:
        return B::Guide;
    case SDL_CONTROLLER_BUTTON_START:
        return B::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
        return B::LeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
        return B::RightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return B::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return B::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return B::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return B::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return B::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return B::DpadRight;
    case SDL_CONTROLLER_BUTTON_MISC1:
        return B::Misc1;
    case SDL_CONTROLLER_BUTTON_PADDLE1:
        return B::Paddle1;
    case SDL_CONTROLLER_BUTTON_PADDLE2:
        return B::Paddle2;
    case SDL_CONTROLLER_BUTTON_PADDLE3:
        return B::Paddle3;
    case SDL_CONTROLLER_BUTTON_PADDLE4:
        return B::Paddle4;
    case SDL_CONTROLLER_BUTTON_TOUCHPAD:
        return B::Touchpad;
    default:
        return std::nullopt;
    }
}

// As for buttons: an axis without a name gives nullopt, and its motion is dropped before it
// reaches the translator.
std::optional<controls::Axis> layoutAxisOf(Uint8 axis) {
    using A = controls::Axis;
    switch (static_cast<SDL_GameControllerAxis>(axis)) {
    case SDL_CONTROLLER_AXIS_LEFTX:
        return A::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY:
        return A::LeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX:
        return A::RightX;
    case SDL_CONTROLLER_AXIS_RIGHTY:
        return A::RightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        return A::LeftTrigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
        return A::RightTrigger;
    default:
        return std::nullopt;
    }
}

} // namespace

// Sets helpDismissed first, so that the loop in runHelp ends and the game gets to read what
// follows. With closeMeansQuit, the first request becomes a key for the game to answer; once
// closedOnce is set, a further one ends the program.
void SdlPlatform::Impl::handleClose() {
    helpDismissed = true;
    if (closeMeansQuit && !closedOnce) {
        closedOnce = true;
        // The quit command; it must not be lost to a full buffer.
        if (keyboard.full()) keyboard.dropNewest();
        pushKey('Q');
        return;
    }
    owner->exitProgram(0);
}

// Takes one SDL event and turns it into keys, presses or flags. Drawing and opening the help are
// only asked for here, through forceRedraw and helpWanted, and happen later, outside the event.
void SdlPlatform::Impl::handleEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        handleClose();
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            handleClose();
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // The key-up may go to another window, and the held key must not go on repeating
            // without it.
            releaseHeld();
        } else if (needsRedraw(e.window.event)) {
            forceRedraw = true;
        }
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        textureStale = true; // the texture's contents are gone
        // The value bandUploaded starts with: no version of the band counts as being in the
        // texture.
        bandUploaded = ~0u;
        forceRedraw = true;
        break;
    case SDL_KEYDOWN: {
        const SDL_Keysym& k = e.key.keysym;
        if (latencyLog != nullptr && e.key.repeat == 0) notePress(e.key.timestamp, k.sym);
        bool enter = k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER;
        // SDL sends text for its own repeats too, so that text is dropped along with the key; a
        // fresh press clears the flag.
        suppressText = e.key.repeat != 0;
        if (e.key.repeat != 0) break; // the typematic below repeats, at PC pace
        // Tested before the help and the translator, so full screen can be switched while the help
        // is open, and no layout can take these keys over.
        if (k.sym == SDLK_F11 || (enter && (k.mod & KMOD_ALT) != 0)) {
            toggleFullscreen(); // reaches the game as no key
            releaseHeld();
            break;
        }
        if (inHelp) {
            helpDismissed = true; // any key closes the help, and is not typed
            suppressText = true;
            releaseHeld();
            break;
        }
        // Only an action other than Nothing ends the handling here; otherwise the key falls
        // through to the plain keys below.
        if (const int code = layoutKeyOf(k.sym); code != 0) {
            const controls::Action a = translator.keyDown(owner->prompt(), code);
            if (a.kind != controls::Action::Kind::Nothing) {
                // The key's own character (keypad keys have one too) must not
                // follow the one it now gives; the next key down clears this.
                suppressText = true;
                if (a.kind == controls::Action::Kind::Help) {
                    helpWanted = true;
                    // This key gave the game nothing, so no earlier key may stay held and repeat
                    // behind it.
                    releaseHeld();
                } else if (a.kind == controls::Action::Kind::Addition) {
                    runAddition(a.command); // before the key buffer: never the game's
                    releaseHeld();
                } else {
                    pushKey(a.key);
                    // Held under its scancode, which is what the key-up is matched by, but
                    // repeating as the key the layout gave.
                    holdKey(k.scancode, a.key);
                }
                break;
            }
        }
        // These three are pushed at key down, since they bring no printable text; the text event
        // would leave them out.
        int key = 0;
        if (k.sym == SDLK_ESCAPE) key = keys::Escape;
        if (enter) key = keys::Enter;
        if (k.sym == SDLK_BACKSPACE) key = keys::Backspace;
        if (key != 0) {
            pushKey(key);
            holdKey(k.scancode, key);
        } else {
            holdKey(k.scancode, 0); // its character comes with the text event
        }
        break;
    }
    case SDL_KEYUP:
        // Letting go of an earlier key does not stop the repeat of the one pressed after it.
        if (e.key.keysym.scancode == heldScancode) releaseHeld();
        break;
    case SDL_TEXTINPUT: {
        if (inHelp) break;
        // The flag swallows one text event and is then cleared.
        if (suppressText) {
            suppressText = false;
            break;
        }
        int last = 0, count = 0;
        for (const char* p = e.text.text; *p != '\0'; ++p) {
            unsigned char c = static_cast<unsigned char>(*p);
            // The text is UTF-8, and each byte of a character beyond ASCII is 128 or more, so such
            // characters are left out whole.
            if (c >= 32 && c <= 126) {
                pushKey(c);
                last = c;
                ++count;
            }
        }
        // Key down held the key with code 0, and this fills in what it repeats. Text of several
        // characters has no single key to repeat, so nothing is learnt from it.
        if (count == 1 && heldScancode != SDL_SCANCODE_UNKNOWN) keyboard.learnHeldKey(last);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
        if (inHelp) {
            helpDismissed = true; // a click closes the help, and is not a command
            break;
        }
        // A click in the band is the band's: no press for the game.
        if (e.button.button == SDL_BUTTON_LEFT && mousePresent && !inBand(e.button.x, e.button.y)) {
            // The event is in window coordinates, while the mouse driver is given page pixels.
            int px = 0, py = 0;
            windowToPage(e.button.x, e.button.y, px, py);
            mouse.press(px, py);
            // Counted by hand, as a click does not pass through pushKey; idlePoll tells new input
            // by this number.
            ++inputSerial;
        }
        break;
    case SDL_CONTROLLERDEVICEADDED:
        // For an added device SDL's which is a device index; for a removed one, and in button and
        // axis events, it is the instance id that findPad compares.
        openPad(e.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        closePad(e.cdevice.which);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        // Only controllers opened by openPad are listened to.
        if (findPad(e.cbutton.which) == nullptr) break;
        if (inHelp) {
            helpDismissed = true;
        } else if (auto b = layoutButtonOf(e.cbutton.button)) {
            act(translator.buttonDown(owner->prompt(), *b));
        }
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (Pad* pad = findPad(e.caxis.which)) {
            if (auto a = layoutAxisOf(e.caxis.axis)) {
                // Called even while the help is open, so that pad->axes follows the stick; the
                // action is then dropped.
                const controls::Action action =
                    translator.axisMoved(pad->axes, owner->prompt(), *a, e.caxis.value);
                if (!inHelp) {
                    act(action);
                } else {
                    // Any press closes the help, whatever it would give.
                    const int i = static_cast<int>(*a);
                    const bool pressed =
                        pad->axes.plus[i].pressed() || pad->axes.minus[i].pressed();
                    // Only the change from rest to pressed counts. A stick already pushed when the
                    // help opened sends more motion events, and these must not close it.
                    if (pressed && !wasPressed(*pad, i)) helpDismissed = true;
                }
                // Must come after the test above, which compares with the state before this event.
                remember(*pad, static_cast<int>(*a));
            }
        }
        break;
    default:
        break;
    }
}

// Lists the events that leave the picture alone. An event not named here asks for a redraw, which
// costs one frame at most, where a missed one would leave a stale picture.
bool SdlPlatform::Impl::needsRedraw(Uint8 event) {
    switch (event) {
    case SDL_WINDOWEVENT_ENTER:
    case SDL_WINDOWEVENT_LEAVE:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_TAKE_FOCUS:
    case SDL_WINDOWEVENT_HIT_TEST:
        return false;
    default:
        return true; // shown, exposed, resized, restored...
    }
}

} // namespace vk
