/*
 * Carries the game's platform calls to a single Impl that holds the window, input, sound and clock
 * state. Calls that look for input first run its service step, which handles events and the poll
 * hook, and then nap or block when nothing is there. Scripted keys and clicks enter the same
 * keyboard and mouse buffers as the player's, so the game reads both alike. Some settings only
 * store a value for the opening of the window, while others act on an open window at once.
 */
#include "backends/sdl/SdlImpl.h"

namespace vk {

using namespace sdl;

SdlPlatform::SdlPlatform() : impl_(std::make_unique<Impl>()) {
    // These raw back pointers stay valid because Impl lives on the heap and the platform cannot be
    // copied.
    impl_->owner = this;
    impl_->windowBand.s = impl_.get();
}

SdlPlatform::~SdlPlatform() {
    // Closing comes before SDL_Quit, since impl_ itself is destroyed only after this body ends.
    impl_->close();
    SDL_Quit();
}

Surface& SdlPlatform::surface() {
    return *impl_->surface;
}
const Surface& SdlPlatform::surface() const {
    return *impl_->surface;
}

void SdlPlatform::present() {
    // Automatic presenting is held back here because presentNow follows.
    impl_->service(false);
    impl_->presentNow();
}

bool SdlPlatform::keyWaiting() {
    Impl& s = *impl_;
    s.service();
    if (s.keyboard.count() > 0) return true;
    // The nap may handle an event that brings a key, so the count is checked again and the key is
    // reported in this same call.
    s.idlePoll(MaxInputNapMs);
    return s.keyboard.count() > 0;
}

int SdlPlatform::readKey() {
    Impl& s = *impl_;
    for (;;) {
        s.service();
        if (s.keyboard.count() > 0) return s.popKey();
        // Waits in slices of at most 250 ms, so the hook, key repeat and presenting keep running
        // while the game blocks for a key.
        s.waitEvents(s.waitBudget(250));
    }
}

bool SdlPlatform::mouseReset() {
    impl_->mouse.reset();
    impl_->updateCursor();
    return impl_->mousePresent;
}

void SdlPlatform::mouseShow() {
    impl_->mouse.show();
    impl_->updateCursor();
}

void SdlPlatform::mouseHide() {
    impl_->mouse.hide();
    impl_->updateCursor();
}

void SdlPlatform::mouseSetPosition(int x, int y) {
    Impl& s = *impl_;
    if (s.window == nullptr || !s.mousePresent) return;
    // Moving the player's pointer is only polite while it is over our window.
    if ((SDL_GetWindowFlags(s.window) & SDL_WINDOW_MOUSE_FOCUS) == 0) return;
    Rect r = s.outputRect();
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(s.window, &ww, &wh);
    s.outputSize(ow, oh);
    // Aims at the centre of the page pixel: with r.x 0 and r.w 1280 on a 640-wide page, x=10 gives
    // 21. The result is in output pixels, which SDL_WarpMouseInWindow does not take, so it is then
    // scaled by window size over output size.
    double fx = r.x + (std::clamp(x, 0, Surface::MaxX) + 0.5) * r.w / Surface::Width;
    double fy = r.y + (std::clamp(y, 0, Surface::MaxY) + 0.5) * r.h / Surface::Height;
    SDL_WarpMouseInWindow(s.window, static_cast<int>(fx * ww / std::max(ow, 1)),
                          static_cast<int>(fy * wh / std::max(oh, 1)));
}

MousePresses SdlPlatform::mousePresses() {
    Impl& s = *impl_;
    s.service();
    // A press already pending is returned without a nap.
    if (s.mouse.pendingPresses() == 0) s.idlePoll(MaxInputNapMs);
    return s.mouse.take();
}

void SdlPlatform::setCloseMeansQuit(bool on) {
    // Only a switch from off to on forgets an earlier close; setting it on again keeps it.
    if (on && !impl_->closeMeansQuit) impl_->closedOnce = false;
    impl_->closeMeansQuit = on;
}

void SdlPlatform::textLine(std::string_view line) {
    impl_->textLines.emplace_back(line);
    // A string_view need not end in a null, so the length is passed as the precision.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
}

void SdlPlatform::exitProgram(int code) {
    // A kept window stays open only if the exit throws and a window exists. The last picture is
    // shown and the speaker silenced before control leaves.
    if (impl_->keepWindow && impl_->exitThrows && impl_->window != nullptr) {
        soundOff();
        impl_->presentNow();
        throw ProgramExit{code};
    }
    impl_->close();
    if (impl_->exitThrows) throw ProgramExit{code};
    // std::exit does not unwind the stack, so a platform held in a local would never reach its
    // destructor; SDL is shut down here instead.
    SDL_Quit();
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code);
}

// The view points into helpKey, so it must not be kept across a call to setControls.
std::string_view SdlPlatform::helpKeyName() const {
    return impl_->helpKey;
}

void SdlPlatform::setControls(controls::Layout layout) {
    Impl& s = *impl_;
    // The help key's label is worked out before the layout is moved into the translator. With no
    // key bound to help, the label is empty.
    std::vector<controls::Input> keys =
        layout.inputsFor(Prompt::None, controls::Command::Help, controls::Input::Device::Key);
    s.helpKey = keys.empty() ? std::string() : controls::inputLabel(keys.front());
    s.translator = controls::Translator(std::move(layout));
}

void SdlPlatform::setControllerMappingsFile(std::string path) {
    impl_->mappingsFile = std::move(path);
}

int SdlPlatform::controllerCount() const {
    return static_cast<int>(impl_->pads.size());
}

std::vector<std::string> SdlPlatform::controllerNames() const {
    std::vector<std::string> names;
    for (const Pad& p : impl_->pads) {
        const char* n = SDL_GameControllerName(p.controller);
        // SDL returns null for a controller without a name; an empty string keeps one entry per
        // pad, in step with controllerCount.
        names.emplace_back(n != nullptr ? n : "");
    }
    return names;
}

int SdlPlatform::helpOpenings() const {
    return impl_->helpOpenings;
}

void SdlPlatform::setTitle(std::string title) {
    impl_->title = std::move(title);
    if (impl_->window != nullptr) SDL_SetWindowTitle(impl_->window, impl_->title.c_str());
}

void SdlPlatform::setMousePresent(bool present) {
    impl_->mousePresent = present;
    impl_->updateCursor();
}

void SdlPlatform::setShowSounds(const SoundCuePlacement& placement) {
    impl_->cues.enable(placement);
}

void SdlPlatform::placeShowSounds(const SoundCuePlacement& placement, bool on) {
    impl_->cues.place(placement);
    impl_->cues.setEnabled(on);
}

bool SdlPlatform::showSoundsOn() const {
    return impl_->cues.enabled();
}

void SdlPlatform::setBandShown(bool on) {
    if (impl_->window != nullptr) return; // the window keeps its size for its life
    impl_->bandOn = on;
}

bool SdlPlatform::bandShown() const {
    return impl_->bandOn;
}

Band* SdlPlatform::band() {
    return impl_->bandOn ? &impl_->windowBand : nullptr;
}

const BandLines& SdlPlatform::bandLines() const {
    return impl_->bandText;
}

void SdlPlatform::setAdditionCommands(controls::AdditionCommands* sink) {
    impl_->additions = sink;
}

void SdlPlatform::setExitThrows(bool on) {
    impl_->exitThrows = on;
}

void SdlPlatform::setKeepWindow(bool on) {
    impl_->keepWindow = on;
}

void SdlPlatform::setPollHook(std::function<double()> hook) {
    impl_->hook = std::move(hook);
    // Drops the old hook's deadline, so waits ignore the hook until a service call has run the new
    // one.
    impl_->hookNext = std::numeric_limits<double>::infinity();
}

void SdlPlatform::injectKey(int key) {
    impl_->injectedKeys.push_back(key);
    // Keys that find no room stay queued in order and go in on later polls.
    impl_->drainInjected();
}

void SdlPlatform::injectClick(int x, int y) {
    Impl& s = *impl_;
    if (!s.mousePresent) return;
    s.mouse.press(std::clamp(x, 0, Surface::MaxX), std::clamp(y, 0, Surface::MaxY));
    // Raising the serial wakes sleepMs and renews the nap-free polls in idlePoll; for keys,
    // pushKey does this.
    ++s.inputSerial;
}

double SdlPlatform::wallSeconds() const {
    // Uses the clock that waitBudget compares hookNext with, so a hook can return this value plus
    // a delay.
    return static_cast<double>(impl_->nowMs()) / 1000.0;
}

const std::vector<std::string>& SdlPlatform::textLines() const {
    return impl_->textLines;
}

// Unlike service, this does not stop at a help request, and it neither runs the hook nor presents.
void SdlPlatform::pumpEvents() {
    if (!impl_->videoUp) return;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0)
        impl_->handleEvent(e);
    impl_->drainInjected();
}

int SdlPlatform::waitingKeys() const {
    return impl_->keyboard.count();
}
int SdlPlatform::mouseCounter() const {
    return impl_->mouse.counter();
}
bool SdlPlatform::fullscreen() const {
    return impl_->isFullscreen;
}
int SdlPlatform::soundHz() const {
    return impl_->soundHz;
}
int SdlPlatform::presentCount() const {
    return impl_->presents;
}

std::uint32_t SdlPlatform::windowId() const {
    return impl_->window != nullptr ? SDL_GetWindowID(impl_->window) : 0;
}

bool SdlPlatform::renderAndReadFrame(std::vector<std::uint32_t>& pixels, int& width, int& height) {
    Impl& s = *impl_;
    // The buffer below is sized from this output size, so a failure here returns before pixels is
    // touched.
    if (!s.canPresent() || !s.outputSize(width, height)) return false;
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    bool ok = false;
    if (s.useFramebuffer) {
        // The window's surface holds the frame shown, changed rows and all.
        s.renderFrame(true);
        s.showFrame();
        SDL_Surface* ws = s.frame;
        // A surface of another size would not fit the buffer, so it is not read and pixels stays
        // zero.
        ok = ws != nullptr && ws->w == width && ws->h == height;
        // Some surfaces expose their pixels only while locked; the unlock below is reached only if
        // this lock succeeded.
        if (ok && SDL_MUSTLOCK(ws)) ok = SDL_LockSurface(ws) == 0;
        if (ok) {
            ok = SDL_ConvertPixels(width, height, ws->format->format, ws->pixels, ws->pitch,
                                   SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) == 0;
            if (SDL_MUSTLOCK(ws)) SDL_UnlockSurface(ws);
        }
    } else {
        s.renderFrame(true);
        // Read before SDL_RenderPresent, after which the back buffer's contents are undefined.
        ok = SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                  width * 4) == 0;
        SDL_RenderPresent(s.renderer);
    }
    s.markShown(true);
    return ok;
}

void SdlPlatform::setPresenter(Presenter presenter) {
    // Only records the wish; presenter() reports the one in use and never answers Automatic.
    impl_->wantedPresenter = presenter;
}

SdlPlatform::Presenter SdlPlatform::presenter() const {
    return impl_->useFramebuffer ? Presenter::Framebuffer : Presenter::Renderer;
}

} // namespace vk
