#include "backends/headless/HeadlessPlatform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>

namespace vk {

namespace {
constexpr std::int64_t MsPerDay = 24LL * 3600 * 1000;
// A whole run changes tone far less often; the log is allocated once, so that
// a tone in a tick allocates nothing.
constexpr std::size_t MaxToneLog = 16384;
// How often the stall watch looks at the shown page, as a part of the limit:
// a minute for ten minutes, so that a stall is seen soon enough and the
// looks cost nothing beside the ticks between them.
constexpr std::int64_t LooksPerLimit = 10;
} // namespace

HeadlessPlatform::HeadlessPlatform(TimeOfDay start) : surface_(std::make_unique<Surface>()) {
    toneLog_.reserve(MaxToneLog);
    std::int64_t ms =
        ((static_cast<std::int64_t>(start.hours) * 60 + start.minutes) * 60 + start.seconds) *
            1000 +
        static_cast<std::int64_t>(start.hundredths) * 10;
    startMsOfDay_ = ((ms % MsPerDay) + MsPerDay) % MsPerDay;
}

HeadlessPlatform::~HeadlessPlatform() = default;

std::int64_t HeadlessPlatform::toMs(double seconds) {
    if (!(seconds > 0)) return 0; // also NaN
    if (seconds > 1e12) seconds = 1e12;
    return static_cast<std::int64_t>(std::llround(seconds * 1000.0));
}

std::int64_t HeadlessPlatform::dueOf(double atWallSeconds) const {
    if (atWallSeconds < 0 || std::isnan(atWallSeconds)) return elapsedMs_;
    return toMs(atWallSeconds);
}

void HeadlessPlatform::EventRing::insertByTime(const Event& event) {
    if (count_ == slots_.size()) {
        std::vector<Event> bigger(slots_.size() * 2);
        for (std::size_t i = 0; i < count_; ++i)
            bigger[i] = at(i);
        slots_ = std::move(bigger);
        head_ = 0;
    }
    // From the back: input mostly arrives in time order.
    std::size_t i = count_;
    while (i > 0 && at(i - 1).dueMs > event.dueMs) {
        at(i) = at(i - 1);
        --i;
    }
    at(i) = event;
    ++count_;
}

void HeadlessPlatform::advanceMs(std::int64_t ms) {
    if (ms > 0) elapsedMs_ += ms;
}

TimeOfDay HeadlessPlatform::peekTimeOfDay() const {
    // Both terms are never negative, so unsigned arithmetic will do: the
    // clock is read several times a poll.
    const auto ms = static_cast<std::uint64_t>((startMsOfDay_ + elapsedMs_) % MsPerDay);
    const std::uint64_t hundredths = ms / 10;
    const std::uint64_t seconds = hundredths / 100;
    const std::uint64_t minutes = seconds / 60;
    TimeOfDay t;
    t.hours = static_cast<int>(minutes / 60);
    t.minutes = static_cast<int>(minutes % 60);
    t.seconds = static_cast<int>(seconds % 60);
    t.hundredths = static_cast<int>(hundredths % 100);
    return t;
}

bool HeadlessPlatform::openGraphics(std::string& errorMessage) {
    if (!graphicsFailure_.empty()) {
        errorMessage = graphicsFailure_;
        return false;
    }
    graphicsOpen_ = true;
    return true;
}

void HeadlessPlatform::closeGraphics() {
    graphicsOpen_ = false;
}

bool HeadlessPlatform::shownPageChanged() {
    // Compared with a copy of the page seen last: exact, and a plain memcmp
    // of one page costs far less than a tick.
    const int page = surface_->visualPage();
    const std::uint8_t* pixels = surface_->pixels(page);
    constexpr std::size_t bytes = static_cast<std::size_t>(Surface::Width) * Surface::Height;
    if (page != seenPage_ || seenPixels_.size() != bytes) {
        seenPage_ = page;
        seenPixels_.resize(bytes);
        std::memcpy(seenPixels_.data(), pixels, bytes);
        for (int row = 0; row < Surface::Height; ++row)
            surface_->takeRowWritten(page, row);
        return true;
    }
    // Only the rows drawn into since the last look, a row at a time: the
    // rest are certainly as they were.
    bool changed = false;
    for (int row = 0; row < Surface::Height; ++row) {
        if (!surface_->takeRowWritten(page, row)) continue;
        const std::size_t at = static_cast<std::size_t>(row) * Surface::Width;
        if (std::memcmp(seenPixels_.data() + at, pixels + at, Surface::Width) == 0) continue;
        std::memcpy(seenPixels_.data() + at, pixels + at, Surface::Width);
        changed = true;
    }
    return changed;
}

void HeadlessPlatform::lookForStall() {
    nextPageLookMs_ = elapsedMs_ + std::max<std::int64_t>(stallLimitMs_ / LooksPerLimit, 1);
    if (shownPageChanged()) {
        pageChangedMs_ = elapsedMs_;
        return;
    }
    // Without an active source the idle limit ends the wait already; only a
    // source can go on giving keys for ever.
    const bool sourceActive = source_ != nullptr && source_->active();
    if (sourceActive && elapsedMs_ - pageChangedMs_ >= stallLimitMs_) {
        stalled_ = true;
        throw NoInput{};
    }
}

void HeadlessPlatform::pollSource() {
    watchForStall();
    sourceActive_ = false;
    if (source_ == nullptr) return;
    source_->poll(*this);
    // Only a poll can end a source; idleTick, which follows, asks this.
    sourceActive_ = source_->active();
    if (sourceActive_) lastInputMs_ = std::max(lastInputMs_, elapsedMs_);
}

void HeadlessPlatform::idleTick() {
    if (!sourceActive_ && idleLimitMs_ > 0 && elapsedMs_ - lastInputMs_ >= idleLimitMs_)
        throw NoInput{};
    ++elapsedMs_;
}

bool HeadlessPlatform::keyWaiting() {
    pollSource();
    if (!keys_.empty() && keys_.front().dueMs <= elapsedMs_) return true;
    idleTick();
    return false;
}

int HeadlessPlatform::readKey() {
    while (!keyWaiting()) {}
    int key = keys_.front().key;
    keys_.popFront();
    return key;
}

bool HeadlessPlatform::mouseReset() {
    // A scripted click is made only when it is due and the game asks (below),
    // so none is pending here to be forgotten: a script's clicks reach the game.
    mouse_.reset();
    return mousePresent_;
}

void HeadlessPlatform::mouseShow() {
    mouse_.show();
}

void HeadlessPlatform::mouseHide() {
    mouse_.hide();
}

void HeadlessPlatform::mouseSetPosition(int x, int y) {
    mouseX_ = std::clamp(x, 0, Surface::MaxX);
    mouseY_ = std::clamp(y, 0, Surface::MaxY);
}

MousePresses HeadlessPlatform::mousePresses() {
    pollSource();
    while (!clicks_.empty() && clicks_.front().dueMs <= elapsedMs_) {
        mouse_.press(clicks_.front().x, clicks_.front().y);
        clicks_.popFront();
    }
    // As the driver does, the position is that of the last press ever seen.
    MousePresses result = mouse_.take();
    if (!mousePresent_) result.count = 0; // no driver: presses go nowhere
    if (result.count == 0) {
        idleTick();
    } else {
        mouseX_ = result.x;
        mouseY_ = result.y;
    }
    return result;
}

void HeadlessPlatform::soundOn(int hz) {
    if (hz <= 0) {
        soundOff();
        return;
    }
    if (hz == soundHz_) return;
    soundHz_ = hz;
    soundCues_.soundOn(hz, elapsedMs_);
    if (toneLog_.size() < MaxToneLog) toneLog_.push_back({wallSeconds(), hz});
}

void HeadlessPlatform::soundOff() {
    if (soundHz_ == 0) return;
    soundHz_ = 0;
    soundCues_.soundOff(elapsedMs_);
    if (toneLog_.size() < MaxToneLog) toneLog_.push_back({wallSeconds(), 0});
}

TimeOfDay HeadlessPlatform::timeOfDay() {
    TimeOfDay t = peekTimeOfDay();
    ++elapsedMs_;
    return t;
}

void HeadlessPlatform::sleepMs(int ms) {
    if (ms > 0) elapsedMs_ += ms;
}

void HeadlessPlatform::textLine(std::string_view line) {
    textLines_.emplace_back(line);
    if (echoTextLines_) std::cerr << line << '\n';
}

void HeadlessPlatform::exitProgram(int code) {
    soundOff();
    throw ProgramExit{code};
}

void HeadlessPlatform::pushKey(int key, double atWallSeconds) {
    Event e;
    e.dueMs = dueOf(atWallSeconds);
    e.key = key;
    lastInputMs_ = std::max(lastInputMs_, e.dueMs);
    keys_.insertByTime(e);
}

void HeadlessPlatform::pushText(std::string_view text, double atWallSeconds) {
    for (char c : text)
        pushKey(static_cast<unsigned char>(c), atWallSeconds);
}

void HeadlessPlatform::pushClick(int x, int y, double atWallSeconds) {
    Event e;
    e.dueMs = dueOf(atWallSeconds);
    e.x = x;
    e.y = y;
    lastInputMs_ = std::max(lastInputMs_, e.dueMs);
    clicks_.insertByTime(e);
}

std::unique_ptr<Surface> HeadlessPlatform::shownPage() const {
    auto shown = std::make_unique<Surface>(*surface_);
    soundCues_.drawOver(*shown, elapsedMs_);
    return shown;
}

} // namespace vk
