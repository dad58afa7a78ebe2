/*
 * Formats advice into a fixed buffer, stores it when it differs from the last words, then draws or
 * clears the coach's line through show, which does nothing without a band or while switched off.
 */
#include "coach/BandLine.h"

#include <cstring>

namespace vk::coach {

std::string bandLineOf(const Advice& advice) {
    char text[Band::Columns + 1];
    bandTextOf(advice, text, sizeof text);
    return text;
}

void BandLine::say(Band* band, std::string_view words) {
    // Cut before the compare, so texts differing only past Band::Columns count as unchanged and
    // the terminator below still fits.
    words = words.substr(0, Band::Columns);
    if (words == std::string_view(words_.data())) return;
    std::memcpy(words_.data(), words.data(), words.size());
    words_[words.size()] = '\0';
    show(band);
}

void BandLine::say(Band* band, const Advice& advice) {
    std::array<char, Band::Columns + 1> text{};
    bandTextOf(advice, text.data(), text.size());
    say(band, std::string_view(text.data()));
}

void BandLine::show(Band* band) const {
    if (band == nullptr || !shown_) return;
    // Advice that is not valid gives empty words, which remove the line.
    if (words_[0] == '\0')
        band->clear(BandSource::Coach);
    else
        band->show(BandSource::Coach, words_.data());
}

void BandLine::clear(Band* band) {
    // Emptied so that the next run's first words count as a change even if they read the same.
    words_[0] = '\0';
    if (band != nullptr && shown_) band->clear(BandSource::Coach);
}

void BandLine::toggle(Band* band) {
    shown_ = !shown_;
    if (band == nullptr) return; // remembered for the next start, which has the band
    if (shown_)
        show(band);
    else
        band->clear(BandSource::Coach);
    band->show(BandSource::Notice, shown_ ? "Coach: on" : "Coach: off", Band::NoticeMs);
}

} // namespace vk::coach
