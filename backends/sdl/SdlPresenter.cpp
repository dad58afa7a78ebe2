// Presenting the page: the renderer or the window surface, the changed rows scaled, the show-sounds
// cues and the band.
#include "backends/sdl/SdlImpl.h"
#include "platform/Contrast.h"

namespace vk {

using namespace sdl;

// Index -1 lets SDL pick the first driver that supports the flags. The software renderer is tried
// only when no accelerated one with vsync can be had, and the result can still be null, which
// openGraphics checks for.
SDL_Renderer* SdlPlatform::Impl::makeRenderer() const {
    SDL_Renderer* r =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    return r != nullptr ? r : SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// Swaps the renderer for the window surface. The renderer goes first because SDL does not allow
// both on one window. openGraphics calls this before ensureTexture makes a texture, and that order
// matters: destroying a renderer frees its textures too, while the texture pointer is not reset
// here. If no surface can be had, a new renderer is made, and it may be null.
void SdlPlatform::Impl::useFramebufferIfPossible() {
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    // The display's framebuffer itself, not one SDL would make of a texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_GetWindowSurface(window) != nullptr) {
        useFramebuffer = true;
        return;
    }
    renderer = makeRenderer();
}

// A cheap test that looks at no pixels: it compares counters with those markShown stored at the
// last look. True means only that a frame is worth trying; renderFrame then compares the page
// itself and may still find nothing to draw.
bool SdlPlatform::Impl::needsPresent() const {
    if (!canPresent()) return false;
    return forceRedraw || surface->drawCount() != shownDrawCount ||
           surface->paletteVersion() != shownPalette || surface->visualPage() != shownVisualPage ||
           cues.look(nowMs()) != shownCueLook || (bandOn && bandText.version() != bandDrawnVersion);
}

// The wait is measured on the scaled clock. With a 60 Hz display, openGraphics sets framePeriodMs
// to 1000 / 60 = 16; at a clockScale of 4 the wait is 64 clock milliseconds, which is 16 real
// ones.
void SdlPlatform::Impl::autoPresent() {
    if (!needsPresent()) return;
    // One frame of real time, however fast the clock runs.
    if (nowMs() - lastPresentMs < framePeriodMs * clockScale) return;
    presentNow();
}

bool SdlPlatform::Impl::ensureTexture(int sx, int sy) {
    int w = Surface::Width * sx, h = Surface::Height * sy;
    if (texture != nullptr && textureW == w && textureH == h) return true;
    if (texture != nullptr) SDL_DestroyTexture(texture);
    // A new texture holds no picture, so renderWithRenderer must upload the whole page instead of
    // just the changed runs.
    textureStale = true;
    texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (texture == nullptr) {
        textureW = textureH = 0;
        return false;
    }
    // The texture holds the page enlarged by whole factors; linear filtering covers the remaining
    // uneven stretch to the output rectangle.
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    textureW = w;
    textureH = h;
    return true;
}

// Rebuilds the sixteen ready-made ARGB colours when the palette version moves. highContrast is
// worked into the table but is not part of the test, so a change to it shows only once lutValid is
// cleared or the palette changes.
void SdlPlatform::Impl::updateLut() {
    if (lutValid && lutVersion == surface->paletteVersion()) return;
    for (int i = 0; i < 16; ++i) {
        Rgb c = surface->rgbOf(i);
        if (highContrast) c = raisedContrast(c);
        // Packed as opaque ARGB: red 0xAA, green 0x55 and blue 0 give 0xFFAA5500.
        lut[i] = 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) |
                 std::uint32_t{c.b};
    }
    lutVersion = surface->paletteVersion();
    lutValid = true;
    changes.forget(); // every pixel may look different
    textureStale = true;
}

Colour SdlPlatform::Impl::bandColour(BandSource s) {
    switch (s) {
    case BandSource::Coach:
        return LightGreen;
    case BandSource::Lesson:
        return LightCyan;
    case BandSource::Points:
        return Yellow;
    case BandSource::Notice:
    case BandSource::Count:
        break;
    }
    return White;
}

// Writes the band's text on a private page, so the game's own page is untouched, then turns it
// into ARGB pixels. The page part is half the band's height and each of its rows is used twice:
// text placed at row 14 starts at band row 28. Band row 0 is replaced by a dark grey line that
// sets the band off from the picture.
void SdlPlatform::Impl::drawBandImage() {
    if (!bandPage) bandPage = std::make_unique<Surface>();
    if (bandLarge) return drawLargeBandImage();
    Surface& g = *bandPage;
    g.setActivePage(0);
    g.setFillStyle(1, Black);
    g.bar(0, 0, Surface::MaxX, BandHeight / 2 - 1);
    g.setTextStyle(0, 0, 1);
    g.setTextJustify(HJustify::Left, VJustify::Top);
    for (int line = 1; line <= Band::Lines; ++line) {
        g.setColor(bandColour(bandText.line(line).source));
        g.outTextXY(8, line == 1 ? 3 : 14, bandText.text(line));
    }
    bandPixels.resize(static_cast<std::size_t>(Surface::Width) * BandHeight);
    for (int y = 0; y < BandHeight; ++y) {
        for (int x = 0; x < Surface::Width; ++x) {
            const Rgb c = g.rgbOf(y == 0 ? int{DarkGrey} : int{g.pixel(0, x, y / 2)});
            bandPixels[static_cast<std::size_t>(y) * Surface::Width + x] =
                0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
        }
    }
    // The two presenters track a new image differently: the renderer compares bandDrawnVersion
    // with bandUploaded, the framebuffer looks at bandStale.
    bandDrawnVersion = bandText.version();
    bandStale = true;
}

void SdlPlatform::Impl::renderBandWithRenderer() {
    const SdlPlatform::Rect b = outputBandRect();
    if (b.h <= 0) return;
    if (bandTexture == nullptr) {
        bandTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_STREAMING, Surface::Width, bandHeight());
        if (bandTexture == nullptr) return;
        SDL_SetTextureScaleMode(bandTexture, SDL_ScaleModeNearest);
        bandUploaded = ~0u;
    }
    // bandUploaded moves on only when the upload succeeds. After a failure it still differs from
    // bandDrawnVersion, so renderFrame sees the band as changed and tries again.
    if (bandUploaded != bandDrawnVersion &&
        SDL_UpdateTexture(bandTexture, nullptr, bandPixels.data(), Surface::Width * 4) == 0)
        bandUploaded = bandDrawnVersion;
    SDL_Rect dst{b.x, b.y, b.w, b.h};
    SDL_RenderCopy(renderer, bandTexture, nullptr, &dst);
}

// Scales the band by nearest pixel into bandScaled, then converts that to the window's format. At
// twice bandHeight(), output rows 0 and 1 both read source row 0, and rows 2 and 3 read row 1. It
// writes straight to ws->pixels, so the caller must already hold any lock the surface needs.
void SdlPlatform::Impl::renderBandWithFramebuffer(SDL_Surface* ws) {
    const SdlPlatform::Rect b = outputBandRect();
    if (b.w <= 0 || b.h <= 0) return;
    bandScaled.resize(static_cast<std::size_t>(b.w) * b.h);
    for (int y = 0; y < b.h; ++y) {
        const std::uint32_t* src =
            bandPixels.data() + static_cast<std::size_t>(y * bandHeight() / b.h) * Surface::Width;
        std::uint32_t* out = bandScaled.data() + static_cast<std::size_t>(y) * b.w;
        for (int x = 0; x < b.w; ++x)
            out[x] = src[x * Surface::Width / b.w];
    }
    const std::uint8_t bpp = ws->format->BytesPerPixel;
    auto* dst = static_cast<std::uint8_t*>(ws->pixels) +
                static_cast<std::ptrdiff_t>(b.y) * ws->pitch +
                static_cast<std::ptrdiff_t>(b.x) * bpp;
    SDL_ConvertPixels(b.w, b.h, SDL_PIXELFORMAT_ARGB8888, bandScaled.data(), b.w * 4,
                      ws->format->format, dst, ws->pitch);
    addRect(b.x, b.y, b.w, b.h);
    bandStale = false;
}

// With a cue showing, the cue is drawn on a copy, so it never becomes part of the game's page. The
// pointer returned then leads into cueCopy, which the next call overwrites.
const std::uint8_t* SdlPlatform::Impl::shownPage() {
    if (cues.look(nowMs()) == 0) return surface->pixels(surface->visualPage());
    if (!cueCopy) cueCopy = std::make_unique<Surface>(); // once, then reused
    *cueCopy = *surface;
    cues.drawOver(*cueCopy, nowMs());
    return cueCopy->pixels(cueCopy->visualPage());
}

// Bounds are inclusive page pixels. With sx 2, columns 8 to 15 become a box at x 16, 16 wide. The
// scale is taken from the texture itself, because renderWithRenderer may have fallen back to a 1
// by 1 texture.
void SdlPlatform::Impl::uploadBox(const std::uint8_t* src, int top, int bottom, int left,
                                  int right) {
    const int sx = textureW / Surface::Width, sy = textureH / Surface::Height;
    SDL_Rect box{left * sx, top * sy, (right - left + 1) * sx, (bottom - top + 1) * sy};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, &box, &pixels, &pitch) != 0) {
        textureStale = true; // try it all again next frame
        return;
    }
    auto* base = static_cast<std::uint8_t*>(pixels);
    const std::size_t rowBytes = static_cast<std::size_t>(box.w) * 4;
    for (int y = top; y <= bottom; ++y) {
        std::uint8_t* rowStart = base + static_cast<std::ptrdiff_t>(y - top) * sy * pitch;
        auto* out = reinterpret_cast<std::uint32_t*>(rowStart);
        const std::uint8_t* s = src + static_cast<std::ptrdiff_t>(y) * Surface::Width;
        for (int x = left; x <= right; ++x) {
            // The mask keeps the index inside the sixteen entries of lut.
            std::uint32_t c = lut[s[x] & 15];
            for (int k = 0; k < sx; ++k)
                *out++ = c;
        }
        for (int k = 1; k < sy; ++k)
            std::memcpy(rowStart + static_cast<std::ptrdiff_t>(k) * pitch, rowStart, rowBytes);
    }
    SDL_UnlockTexture(texture);
}

// Rounds up, so the texture is at least as large as the picture unless a limit stops it: a picture
// 2.5 pages wide gets sx 3, one exactly 2 pages wide gets 2. The inner std::max keeps the upper
// limit from falling below 1, which std::clamp does not allow.
void SdlPlatform::Impl::scaleFactors(const SdlPlatform::Rect& r, int& sx, int& sy) const {
    sx = std::clamp((r.w + Surface::Width - 1) / Surface::Width, 1,
                    std::max(1, std::min(MaxScale, maxTextureW / Surface::Width)));
    sy = std::clamp((r.h + Surface::Height - 1) / Surface::Height, 1,
                    std::max(1, std::min(MaxScale, maxTextureH / Surface::Height)));
}

bool SdlPlatform::Impl::renderWithRenderer(const std::uint8_t* src) {
    SdlPlatform::Rect r = outputRect();
    int sx = 1, sy = 1;
    scaleFactors(r, sx, sy);
    if (!ensureTexture(sx, sy) && !ensureTexture(1, 1)) return false;
    if (textureStale) {
        // Cleared before the upload, because uploadBox sets it again if the texture cannot be
        // locked.
        textureStale = false;
        uploadBox(src, 0, Surface::MaxY, 0, Surface::MaxX);
    } else {
        forEachChangedRun([&](int top, int bottom, int left, int right) {
            uploadBox(src, top, bottom, left, right);
        });
    }
    SDL_Rect dst{r.x, r.y, r.w, r.h};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    // SDL does not promise to keep the back buffer after a present, so picture and band are drawn
    // afresh even when only a few rows were uploaded.
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &dst);
    if (bandOn) renderBandWithRenderer();
    return true;
}

// Collects the areas showFrame will send. Merging leaves one box plus the new one, so MaxRects
// must be at least 2. The merged box may take in unchanged pixels, which costs copying but alters
// nothing on screen.
void SdlPlatform::Impl::addRect(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    if (rectCount == MaxRects) {
        // Too many pieces: one box around them all.
        SDL_Rect all = rects[0];
        for (int i = 1; i < rectCount; ++i)
            SDL_UnionRect(&all, &rects[static_cast<std::size_t>(i)], &all);
        rects[0] = all;
        rectCount = 1;
    }
    rects[static_cast<std::size_t>(rectCount++)] = SDL_Rect{x, y, w, h};
}

// Draws part of the scaled picture into the window surface. The bounds are picture coordinates
// with bottom and right excluded; ox and oy are the picture's corner in the window. When the
// surface has the same layout as lut, the scaler writes into it directly.
void SdlPlatform::Impl::drawPicture(const std::uint8_t* src, int ox, int oy, int top, int bottom,
                                    int left, int right) {
    if (bottom <= top || right <= left) return;
    const bool direct = frame->format->BytesPerPixel == 4 && frame->format->Rmask == 0xFF0000u &&
                        frame->format->Gmask == 0x00FF00u && frame->format->Bmask == 0x0000FFu;
    if (direct) {
        auto* at = static_cast<std::uint8_t*>(frame->pixels) +
                   static_cast<std::ptrdiff_t>(oy) * frame->pitch +
                   static_cast<std::ptrdiff_t>(ox) * 4;
        scaler.draw(src, lut, reinterpret_cast<std::uint32_t*>(at), frame->pitch, top, bottom, left,
                    right);
        if (frame->format->Amask != 0) {
            for (int y = top; y < bottom; ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(at + static_cast<std::ptrdiff_t>(y) *
                                                                      frame->pitch);
                for (int x = left; x < right; ++x)
                    row[x] |= frame->format->Amask;
            }
        }
        return;
    }
    // Another format: drawn in ours, then converted into place.
    const int w = scaler.width();
    // This buffer is scratch space for the whole picture, not the text band, whose pixels are in
    // bandPixels and bandScaled.
    band.resize(static_cast<std::size_t>(w) * scaler.height()); // only when the size grows
    scaler.draw(src, lut, band.data(), w * 4, top, bottom, left, right);
    const std::uint8_t bpp = frame->format->BytesPerPixel;
    auto* dst = static_cast<std::uint8_t*>(frame->pixels) +
                static_cast<std::ptrdiff_t>(oy + top) * frame->pitch +
                static_cast<std::ptrdiff_t>(ox + left) * bpp;
    SDL_ConvertPixels(right - left, bottom - top, SDL_PIXELFORMAT_RGB888,
                      band.data() + static_cast<std::ptrdiff_t>(top) * w + left, w * 4,
                      frame->format->format, dst, frame->pitch);
}

bool SdlPlatform::Impl::renderWithFramebuffer(const std::uint8_t* src, bool full) {
    rectCount = 0;
    SDL_Surface* ws = SDL_GetWindowSurface(window);
    if (ws == nullptr) return false;
    SdlPlatform::Rect r = outputRect();
    int sx = 1, sy = 1;
    scaleFactors(r, sx, sy);
    // SDL can hand out a new surface after a resize, and a moved or rescaled picture leaves old
    // pixels behind, so either one forces a full redraw. The null frame that renderFrame sets
    // after a failure does the same.
    if (ws != frame || scaler.width() != r.w || scaler.height() != r.h || scalerSx != sx ||
        scalerSy != sy || scalerX != r.x || scalerY != r.y) {
        frame = ws;
        scaler.setGeometry(r.w, r.h, sx, sy);
        scalerSx = sx;
        scalerSy = sy;
        scalerX = r.x;
        scalerY = r.y;
        full = true;
    }
    if (SDL_MUSTLOCK(ws) && SDL_LockSurface(ws) != 0) return false;
    if (full) {
        SDL_FillRect(ws, nullptr, SDL_MapRGB(ws->format, 0, 0, 0)); // the letterbox
        drawPicture(src, r.x, r.y, 0, r.h, 0, r.w);
        if (bandOn) renderBandWithFramebuffer(ws);
        // Drops the rectangle the band has just added, since the whole window is sent.
        rectCount = 0;
        addRect(0, 0, ws->w, ws->h);
    } else {
        if (bandOn && bandStale) renderBandWithFramebuffer(ws);
        forEachChangedRun([&](int top, int bottom, int left, int right) {
            // The scaler's bounds are inclusive, hence the + 1 for drawPicture. An empty range
            // such as the starting 0 to -1 comes out with height 0, which both drawPicture and
            // addRect skip.
            int y0 = 0, y1 = -1, x0 = 0, x1 = -1;
            scaler.outputRows(top, bottom, y0, y1);
            scaler.outputColumns(left, right, x0, x1);
            drawPicture(src, r.x, r.y, y0, y1 + 1, x0, x1 + 1);
            addRect(r.x + x0, r.y + y0, x1 - x0 + 1, y1 - y0 + 1);
        });
    }
    if (SDL_MUSTLOCK(ws)) SDL_UnlockSurface(ws);
    return true;
}

// The order matters: updateLut may forget the known page, so it must run before the compare, and
// the band image must be current before bandChanged is worked out. False means either nothing new
// or a failed draw; only the latter sets redrawAfterFailure.
bool SdlPlatform::Impl::renderFrame(bool always) {
    updateLut();
    const std::uint8_t* src = shownPage();
    changes.compare(src);
    const bool full = forceRedraw;
    if (bandOn && bandDrawnVersion != bandText.version()) drawBandImage();
    const bool bandChanged =
        bandOn && (useFramebuffer ? bandStale : bandUploaded != bandDrawnVersion);
    if (!changes.any() && !full && !always && !bandChanged) return false;
    const bool drawn = useFramebuffer ? renderWithFramebuffer(src, full) : renderWithRenderer(src);
    if (!drawn) {
        // Nothing reached the window, so the records of what it shows are dropped for both
        // presenters and the next frame is drawn whole.
        changes.forget();
        textureStale = true;
        bandStale = true;
        bandUploaded = ~0u;
        frame = nullptr;
        redrawAfterFailure = true;
    }
    return drawn;
}

void SdlPlatform::Impl::showFrame() {
    if (useFramebuffer) {
        if (rectCount > 0) SDL_UpdateWindowSurfaceRects(window, rects.data(), rectCount);
    } else {
        SDL_RenderPresent(renderer);
    }
}

void SdlPlatform::Impl::markShown(bool presented) {
    shownDrawCount = surface->drawCount();
    shownPalette = surface->paletteVersion();
    shownVisualPage = surface->visualPage();
    shownCueLook = cues.look(nowMs());
    // A failed draw asks for another try here; otherwise the request for a redraw is settled. The
    // flag must be copied before it is cleared.
    forceRedraw = redrawAfterFailure;
    redrawAfterFailure = false;
    if (!presented) return; // a look that found nothing new holds up no frame
    lastPresentMs = nowMs();
    ++presents;
}

// Counters are stored even when nothing was drawn, or needsPresent would keep asking for the same
// look. notePresented comes last and is told whether this frame's changes touched the watched box.
void SdlPlatform::Impl::presentNow() {
    if (!canPresent()) return;
    const bool presented = renderFrame();
    if (presented) showFrame();
    markShown(presented);
    if (presented) notePresented(changes.touches(watchLeft, watchTop, watchRight, watchBottom));
}

} // namespace vk
