#include "platform/SoundCues.h"

#include <algorithm>
#include <string>

namespace vk {

void SoundCues::enable(const SoundCuePlacement& placement) {
    place(placement);
    enabled_ = true;
}

bool SoundCues::noSpeaker() {
    if (noSpeaker_) return false;
    noSpeaker_ = true;
    setEnabled(true);
    return placed_;
}

void SoundCues::soundOn(int hz, std::int64_t nowMs) {
    if (hz <= 0) {
        soundOff(nowMs);
        return;
    }
    if (hz == hz_) return; // the horn is sounded again every tick it lasts
    soundOff(nowMs);
    hz_ = hz;
    if (hz == at_.hornHz) {
        hornSinceMs_ = nowMs;
        ++hornCount_;
    } else {
        noteSounding_ = true;
        noteEverSounded_ = true;
    }
}

void SoundCues::soundOff(std::int64_t nowMs) {
    if (hz_ == 0) return;
    if (noteSounding_) noteEndedMs_ = nowMs;
    noteSounding_ = false;
    hz_ = 0;
}

int SoundCues::look(std::int64_t nowMs) const {
    if (!enabled_) return 0;
    int look = 0;
    if (hz_ != 0 && hz_ == at_.hornHz &&
        (steady_ || ((nowMs - hornSinceMs_) / FlashHalfPeriodMs) % 2 == 0))
        look |= 1;
    if (noteSounding_ || (noteEverSounded_ && nowMs - noteEndedMs_ < NoteHoldMs)) look |= 2;
    if ((look & 1) != 0) look |= std::min(hornCount_, MaxWarningShown) << 2;
    return look;
}

void SoundCues::drawOver(Surface& shown, std::int64_t nowMs) const {
    const int cues = look(nowMs);
    if (cues == 0) return;
    shown.setActivePage(shown.visualPage());
    shown.setLineStyle(0, 0, 1);
    shown.setColor(Yellow);
    if ((cues & 1) != 0) {
        // The dial's own ring and three more just outside it: a band that
        // reads at a glance, over the black round the dial.
        for (int r = at_.ringRadius; r <= at_.ringRadius + 3; ++r)
            shown.circle(at_.ringX, at_.ringY, r);
    }
    if (const int warning = cues >> 2; warning > 0) {
        // The warning's number in the empty dial, flashing with the ring: a
        // new warning reads as new, not as the last one lingering.
        const std::string n = std::to_string(warning);
        shown.setTextStyle(0, 0, 1);
        shown.setTextJustify(HJustify::Left, VJustify::Top);
        shown.outTextXY(at_.ringX - 4 * static_cast<int>(n.size()), at_.ringY - 4, n);
    }
    if ((cues & 2) != 0) {
        // A quaver: a head, a stem and a flag, in a 12x14 box.
        const int x = at_.noteX;
        const int y = at_.noteY;
        shown.setFillStyle(1, Yellow);
        shown.pieSlice(x + 4, y + 11, 0, 360, 3);
        shown.line(x + 7, y + 11, x + 7, y);
        shown.line(x + 6, y + 11, x + 6, y + 1);
        shown.line(x + 7, y, x + 11, y + 4);
        shown.line(x + 7, y + 1, x + 11, y + 5);
    }
}

} // namespace vk
