// Seeing better in the window: high contrast, the band's large text, and the
// sounds shown where none can be heard.
#include "backends/sdl/SdlImpl.h"
#include "platform/LargeBand.h"

namespace vk {

static_assert(SdlPlatform::LargeBandHeight == LargeBandHeight);

// As the normal strip (each row doubled), the text at twice the size.
void SdlPlatform::Impl::drawLargeBandImage() {
    Surface& g = *bandPage;
    drawLargeBand(g, bandText, &Impl::bandColour);
    bandPixels.resize(static_cast<std::size_t>(Surface::Width) * LargeBandHeight);
    for (int y = 0; y < LargeBandHeight; ++y) {
        for (int x = 0; x < Surface::Width; ++x) {
            const Rgb c = g.rgbOf(y == 0 ? int{DarkGrey} : int{g.pixel(0, x, y / 2)});
            bandPixels[static_cast<std::size_t>(y) * Surface::Width + x] =
                0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
        }
    }
    bandDrawnVersion = bandText.version();
    bandStale = true;
}

// Nothing can be heard: the sounds are shown instead, and the band says so once.
void SdlPlatform::Impl::noSound() {
    if (cues.noSpeaker() && bandOn)
        bandText.show(BandSource::Notice, "No sound device: show sounds on", Band::NoticeMs,
                      nowMs());
}

void SdlPlatform::setBandLarge(bool on) {
    impl_->bandLarge = on;
}

void SdlPlatform::setHighContrast(bool on) {
    impl_->highContrast = on;
    impl_->lutValid = false; // shown afresh at the next present
    impl_->forceRedraw = true;
}

bool SdlPlatform::highContrastOn() const {
    return impl_->highContrast;
}

} // namespace vk
