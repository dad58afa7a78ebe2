// The window: opening it where it was or where it fits, full screen, where the picture and the band
// lie in it, closing it.
#include "backends/sdl/SdlImpl.h"

namespace vk {

using namespace sdl;

namespace {

// SDL falls back to an invisible offscreen or dummy display when it finds no
// real one, and the game would then wait for a key nobody can press. Unless
// the player chose such a driver, that is the error of a missing display.
std::string noDisplayReason(bool videoStarted) {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen != nullptr && chosen[0] != '\0') return {};
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool named =
        (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
    if (videoStarted) {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver == nullptr ||
            (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0))
            return {};
    } else if (named) {
        return {}; // SDL's own message says what went wrong with the display named
    }
    if (!named) return "no display found: DISPLAY and WAYLAND_DISPLAY are not set";
    return "no display found: the display named by DISPLAY or WAYLAND_DISPLAY cannot be opened";
}

// Without a runtime folder, and with no absolute WAYLAND_DISPLAY, Wayland
// cannot be reached, and its client library says so on standard error the
// moment SDL tries it: leave it out of the drivers SDL tries, so the one
// message about the display is the game's own. The player's choice of
// driver (SDL_VIDEODRIVER) stays untouched.
void skipUnreachableWayland() {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen != nullptr && chosen[0] != '\0') return;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((runtime != nullptr && runtime[0] != '\0') || (wayland != nullptr && wayland[0] == '/'))
        return;
    std::string others;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (name == nullptr || std::strcmp(name, "wayland") == 0) continue;
        if (!others.empty()) others += ',';
        others += name;
    }
    if (!others.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, others.c_str());
}

// The window's size and position at start: the one asked for if it fits a
// display, else the largest whole multiple of 640x480 that fits the desktop,
// centred.
void placeWindow(const SdlPlatform::WindowPlacement& asked, int bandHeight, int& x, int& y,
                 int& width, int& height) {
    SDL_Rect usable{};
    const bool haveUsable =
        SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    const int unitH = SdlPlatform::MinWindowHeight + bandHeight;
    int scale = 1;
    if (haveUsable) scale = std::max(1, std::min(usable.w / 640, usable.h / unitH));
    width = 640 * scale;
    height = unitH * scale;
    x = y = SDL_WINDOWPOS_CENTERED;
    if (asked.width > 0 && asked.height > 0) {
        width = asked.width;
        height = asked.height;
        if (haveUsable) {
            width = std::min(width, usable.w);
            height = std::min(height, usable.h);
        }
    }
    if (!asked.hasPosition) return;
    // Kept only if a good part of the title bar's row lies on some display, so a
    // monitor that has gone away cannot leave the window out of reach.
    const SDL_Rect top{asked.x, asked.y, width, 48};
    const int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
        SDL_Rect bounds{}, overlap{};
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_IntersectRect(&top, &bounds, &overlap) &&
            overlap.w >= 100 && overlap.h >= 24) {
            x = asked.x;
            y = asked.y;
            return;
        }
    }
}

// Whether the renderer draws on the CPU: SDL's own software renderer, or GL
// from a software rasterizer (no GPU, a virtual or remote display). Then
// scaling the changed rows ourselves and sending only those is far cheaper
// than having every whole frame drawn and copied out again.
bool drawsOnTheCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) return true;
    if (info.name == nullptr || std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr) return false;
    constexpr unsigned GlRenderer = 0x1F01;
    const unsigned char* name = getString(GlRenderer);
    if (name == nullptr) return false;
    std::string lower;
    for (const unsigned char* c = name; *c != '\0' && lower.size() < 200; ++c)
        lower += static_cast<char>(std::tolower(*c));
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
        if (lower.find(soft) != std::string::npos) return true;
    }
    return false;
}

} // namespace

bool SdlPlatform::Impl::outputSize(int& ow, int& oh) const {
    if (useFramebuffer) {
        SDL_Surface* ws = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
        if (ws == nullptr) return false;
        ow = ws->w;
        oh = ws->h;
        return true;
    }
    return renderer != nullptr && SDL_GetRendererOutputSize(renderer, &ow, &oh) == 0;
}

void SdlPlatform::Impl::layOut(SdlPlatform::Rect& picture, SdlPlatform::Rect& strip) const {
    picture = strip = {};
    int ow = 0, oh = 0;
    if (!outputSize(ow, oh)) return;
    if (ow <= 0 || oh <= 0) return;
    int bandH = 0;
    if (bandOn) {
        const int k =
            std::max(1, std::min(ow / MinWindowWidth, oh / (MinWindowHeight + bandHeight())));
        bandH = std::min(bandHeight() * k, oh / 2);
    }
    const int room = oh - bandH;
    // The largest 4:3 rectangle that fits above the band, the two centred.
    int w = ow, h = static_cast<int>(std::lround(ow * 3.0 / 4.0));
    if (h > room) {
        h = room;
        w = static_cast<int>(std::lround(room * 4.0 / 3.0));
    }
    picture.w = std::max(1, w);
    picture.h = std::max(1, h);
    picture.x = (ow - picture.w) / 2;
    picture.y = (oh - picture.h - bandH) / 2;
    if (bandH > 0) strip = {picture.x, picture.y + picture.h, picture.w, bandH};
}

SdlPlatform::Rect SdlPlatform::Impl::outputRect() const {
    SdlPlatform::Rect picture, strip;
    layOut(picture, strip);
    return picture;
}

SdlPlatform::Rect SdlPlatform::Impl::outputBandRect() const {
    SdlPlatform::Rect picture, strip;
    layOut(picture, strip);
    return strip;
}

void SdlPlatform::Impl::windowToOutput(int wx, int wy, double& fx, double& fy) const {
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    outputSize(ow, oh);
    fx = ww > 0 ? wx * static_cast<double>(ow) / ww : wx;
    fy = wh > 0 ? wy * static_cast<double>(oh) / wh : wy;
}

bool SdlPlatform::Impl::inBand(int wx, int wy) const {
    if (!bandOn) return false;
    const SdlPlatform::Rect b = outputBandRect();
    double fx = 0, fy = 0;
    windowToOutput(wx, wy, fx, fy);
    return b.h > 0 && fx >= b.x && fx < b.x + b.w && fy >= b.y && fy < b.y + b.h;
}

void SdlPlatform::Impl::notePlacement() {
    if (window == nullptr) return;
    last.fullscreen = isFullscreen;
    lastKnown = true;
    const Uint32 flags = SDL_GetWindowFlags(window);
    if (isFullscreen || (flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) != 0) return;
    SDL_GetWindowSize(window, &last.width, &last.height);
    SDL_GetWindowPosition(window, &last.x, &last.y);
    last.hasPosition = true;
}

void SdlPlatform::Impl::toggleFullscreen() {
    if (window == nullptr) return;
    notePlacement();
    isFullscreen = !isFullscreen;
    SDL_SetWindowFullscreen(window, isFullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    forceRedraw = true;
}

void SdlPlatform::Impl::windowToPage(int wx, int wy, int& px, int& py) const {
    SdlPlatform::Rect r = outputRect();
    double fx = 0, fy = 0;
    windowToOutput(wx, wy, fx, fy);
    px = r.w > 0 ? static_cast<int>(std::floor((fx - r.x) * Surface::Width / r.w)) : 0;
    py = r.h > 0 ? static_cast<int>(std::floor((fy - r.y) * Surface::Height / r.h)) : 0;
    // The pointer cannot leave the screen, as with the driver.
    px = std::clamp(px, 0, Surface::MaxX);
    py = std::clamp(py, 0, Surface::MaxY);
}

void SdlPlatform::Impl::updateCursor() {
    if (!videoUp) return;
    const int wanted = !mousePresent || mouse.cursorShown() ? SDL_ENABLE : SDL_DISABLE;
    if (wanted == cursorShown) return;
    SDL_ShowCursor(wanted);
    cursorShown = wanted;
}

void SdlPlatform::Impl::close() {
    closeLatencyLog();
    stopPads();
    closeAudioDevice();
    if (audioUp) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioUp = false;
    }
    notePlacement();
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (bandTexture != nullptr) SDL_DestroyTexture(bandTexture);
    bandTexture = nullptr;
    bandUploaded = ~0u;
    bandStale = true;
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    textureW = textureH = 0;
    textureStale = true;
    useFramebuffer = false;
    frame = nullptr;
    changes.forget();
    cursorShown = -1;
    if (videoUp) {
        SDL_StopTextInput();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoUp = false;
    }
}

bool SdlPlatform::openGraphics(std::string& errorMessage) {
    Impl& s = *impl_;
    if (s.window != nullptr) return true;
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0"); // a close is ours to handle
    // Ctrl+C or a kill from the terminal ends the program as it would any
    // other; only the window's own close button asks the quit question.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    skipUnreachableWayland();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        errorMessage = noDisplayReason(false);
        if (errorMessage.empty()) errorMessage = SDL_GetError();
        return false;
    }
    s.videoUp = true;
    errorMessage = noDisplayReason(true);
    if (!errorMessage.empty()) {
        s.close();
        return false;
    }

    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, width = 0, height = 0;
    placeWindow(s.requested, s.bandOn ? s.bandHeight() : 0, x, y, width, height);
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (s.requested.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    s.window = SDL_CreateWindow(s.title.c_str(), x, y, width, height, flags);
    if (s.window == nullptr) {
        errorMessage = SDL_GetError();
        s.close();
        return false;
    }
    SDL_SetWindowMinimumSize(s.window, MinWindowWidth,
                             MinWindowHeight + (s.bandOn ? s.bandHeight() : 0));
    s.renderer = s.makeRenderer();
    if (s.renderer == nullptr) {
        errorMessage = SDL_GetError();
        s.close();
        return false;
    }
    if (s.wantedPresenter == Presenter::Framebuffer ||
        (s.wantedPresenter == Presenter::Automatic && drawsOnTheCpu(s.renderer)))
        s.useFramebufferIfPossible();
    if (!s.useFramebuffer && s.renderer == nullptr) {
        errorMessage = SDL_GetError();
        s.close();
        return false;
    }
    SDL_RendererInfo info{};
    if (s.renderer != nullptr && SDL_GetRendererInfo(s.renderer, &info) == 0) {
        if (info.max_texture_width > 0) s.maxTextureW = info.max_texture_width;
        if (info.max_texture_height > 0) s.maxTextureH = info.max_texture_height;
    }
    if (!s.useFramebuffer && !s.ensureTexture(1, 1)) {
        errorMessage = SDL_GetError();
        s.close();
        return false;
    }
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(s.window, &mode) == 0 && mode.refresh_rate > 0)
        s.framePeriodMs = std::max(1, 1000 / mode.refresh_rate);
    SDL_StartTextInput();
    s.updateCursor();
    s.forceRedraw = true;
    s.openLatencyLog();
    s.audioUp = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!s.audioUp || SDL_GetNumAudioDevices(0) == 0) s.noSound();
    s.startPads();
    // Opened in full screen, the window's own size is the one it was made at.
    s.isFullscreen = s.requested.fullscreen;
    s.last = {width, height, x != SDL_WINDOWPOS_CENTERED, x, y, s.isFullscreen};
    if (!s.last.hasPosition) s.last.x = s.last.y = 0;
    s.notePlacement();
    return true;
}

void SdlPlatform::setWindowPlacement(const WindowPlacement& placement) {
    impl_->requested = placement;
}

bool SdlPlatform::lastWindowPlacement(WindowPlacement& placement) const {
    if (!impl_->lastKnown) return false;
    placement = impl_->last;
    return true;
}

void SdlPlatform::closeGraphics() {
    if (impl_->keepWindow && impl_->window != nullptr) {
        soundOff();
        impl_->presentNow();
        return;
    }
    impl_->close();
}

void SdlPlatform::closeWindow() {
    impl_->close();
}

SdlPlatform::Rect SdlPlatform::pageRect() const {
    Impl& s = *impl_;
    Rect r = s.outputRect();
    if (s.window == nullptr) return r;
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(s.window, &ww, &wh);
    s.outputSize(ow, oh);
    if (ow == ww && oh == wh) return r;
    return {r.x * ww / ow, r.y * wh / oh, r.w * ww / ow, r.h * wh / oh};
}

SdlPlatform::Rect SdlPlatform::bandRect() const {
    Impl& s = *impl_;
    Rect r = s.outputBandRect();
    if (s.window == nullptr || r.h == 0) return r;
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(s.window, &ww, &wh);
    s.outputSize(ow, oh);
    if (ow == ww && oh == wh) return r;
    return {r.x * ww / ow, r.y * wh / oh, r.w * ww / ow, r.h * wh / oh};
}

void SdlPlatform::setWindowSize(int width, int height) {
    if (impl_->window == nullptr) return;
    SDL_SetWindowSize(impl_->window, width, height);
    impl_->forceRedraw = true;
}

} // namespace vk
