#include "app/runner/EarDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/Platform.h"

namespace vk::run {

// The driver knows its train as any driver does (how hard it brakes, how
// fast the clock runs at the rate it chose) and hears everything else. Its
// braking figures are a cautious driver's: the weakest brake of either power
// on a falling gradient of 1 in 100.

namespace {

constexpr double MilesToMphSeconds = 3600.0;
constexpr double PlanDeceleration = 0.6;  // mph a second it counts on
constexpr double StepDeceleration = 0.27; // mph a second for each brake step (weakest train)
constexpr double GradientAllowance = 0.22;
constexpr double StopAim = 0.006;    // miles short of the mark it aims for
constexpr double StopWindow = 0.018; // within this of the mark, standing, it has stopped
constexpr double SignalAim = 0.02;   // miles short of a red signal
constexpr double DecideEvery = 0.5;  // virtual wall seconds between decisions

double parseNumberAfter(std::string_view text, std::string_view marker) {
    const std::size_t at = text.find(marker);
    if (at == std::string_view::npos) return std::numeric_limits<double>::quiet_NaN();
    const std::string rest(text.substr(at + marker.size(), 24));
    char* end = nullptr;
    const double v = std::strtod(rest.c_str(), &end);
    if (end == rest.c_str()) return std::numeric_limits<double>::quiet_NaN();
    return v;
}

int aspectOf(std::string_view t) {
    if (t.find("Next signal green") != std::string_view::npos) return 0;
    if (t.find("Next signal double yellow") != std::string_view::npos) return 1;
    if (t.find("Next signal single yellow") != std::string_view::npos) return 2;
    if (t.find("Next signal red") != std::string_view::npos) return 3;
    return -1;
}

struct Target {
    double away = 0;  // miles
    double speed = 0; // mph to be down to there
};

class EarDriver : public Autopilot {
public:
    EarDriver(const AutopilotPlan& plan, Ears& ears) : plan_(plan), ears_(ears) {}

    void poll(InputPort& port) override {
        const double now = port.now();
        listen(port);
        const Prompt p = ears_.prompt();
        if (p != Prompt::Cab) {
            answerPrompt(port, p, now);
            return;
        }
        if (now < nextDecideAt_) return;
        nextDecideAt_ = now + DecideEvery;
        if (!clockSet_) {
            for (int r = 1; r < std::clamp(plan_.clockRate, 1, 6); ++r)
                port.key('+');
            clockSet_ = true;
        }
        drive(port);
    }

private:
    // New announcement lines: the AWS warning is answered at once.
    void listen(InputPort& port) {
        const std::string_view all = ears_.heard();
        read_ = std::min(read_, all.size()); // a grown row replaced its shorter self
        while (read_ < all.size()) {
            const std::size_t end = all.find('\n', read_);
            if (end == std::string_view::npos) break;
            const std::string_view line = all.substr(read_, end - read_);
            read_ = end + 1;
            if (line.find(" aws ") != std::string_view::npos) {
                port.key(' ');
                ++awsAnswered_;
            }
        }
    }

    void answerPrompt(InputPort& port, Prompt p, double now) {
        if (now < nextAnswerAt_) return;
        int key = 0;
        switch (p) {
        case Prompt::Question: {
            const std::string_view q = ears_.question();
            if (q.find("continue a saved game") != std::string_view::npos)
                key = 'N';
            else if (q.find("save your present position") != std::string_view::npos)
                key = 'N'; // never over the player's saved game
            else if (q.find("really want to quit") != std::string_view::npos)
                key = 'Y';
            break;
        }
        case Prompt::Service:
            key = '0' + std::clamp(plan_.service, 1, 4);
            break;
        case Prompt::Power:
            key = '0' + std::clamp(plan_.power, 1, 2);
            break;
        case Prompt::Number:
            key = keys::Enter; // the depot allocates
            break;
        case Prompt::AnyKey:
            key = ' ';
            break;
        case Prompt::Message:
            key = '+';
            break;
        case Prompt::Report:
            key = 'C';
            break;
        case Prompt::Options:
            key = keys::Enter;
            break;
        case Prompt::Cab:
        case Prompt::None:
            return;
        }
        if (key == 0) return;
        port.key(key);
        nextAnswerAt_ = now + 0.5;
    }

    void drive(InputPort& port) {
        const std::string speed = ears_.ask(announce::Question::Speed);
        const std::string signal = ears_.ask(announce::Question::Signal);
        const std::string stop = ears_.ask(announce::Question::Stop);

        const double v = parseNumberAfter(speed, "Speed ");
        const double limit = parseNumberAfter(speed, "limit ");
        if (std::isnan(v) || std::isnan(limit)) return;
        const double notchHeard = parseNumberAfter(speed, "Power ");
        const double brakeHeard = parseNumberAfter(speed, "Brake ");
        const int notch = std::isnan(notchHeard) ? 0 : static_cast<int>(notchHeard);
        const int brake = std::isnan(brakeHeard) ? 0 : static_cast<int>(brakeHeard);

        int wantPower = notch;
        int wantBrake = brake;
        decide(v, limit, speed, signal, stop, wantPower, wantBrake);

        for (int k = notch; k > wantPower; --k)
            port.key('<');
        for (int k = brake; k < wantBrake; ++k)
            port.key('X');
        for (int k = brake; k > wantBrake; --k)
            port.key('Z');
        for (int k = notch; k < wantPower; ++k)
            port.key('>');
    }

    void decide(double v, double limit, const std::string& speed, const std::string& signal,
                const std::string& stop, int& power, int& brake) {
        // Standing for the departure: the brake on, nothing else.
        if (stop.rfind("Standing at", 0) == 0 || stop.rfind("At ", 0) == 0) {
            power = 0;
            brake = std::clamp(brake, 2, 3);
            return;
        }
        Target targets[4];
        int count = 0;
        const double limitAway = heardDistance(speed, "Next limit");
        if (limitAway >= 0) {
            const double next = parseNumberAfter(speed, "Next limit ");
            if (!std::isnan(next)) targets[count++] = {limitAway, std::max(next - 2, 0.0)};
        }
        const double stopAway = heardDistance(stop, "Next stop");
        bool stopNear = false;
        if (stopAway >= 0) {
            targets[count++] = {stopAway - StopAim, 0};
            stopNear = stopAway <= StopWindow;
        }
        const int aspect = aspectOf(signal);
        const double signalAway = heardDistance(signal, "Next signal");
        if (aspect > 0 && signalAway >= 0) {
            const double here = parseNumberAfter(signal, "at milepost ");
            const double after = parseNumberAfter(signal, "The one after at milepost ");
            // Mileposts are heard to a tenth: count a section short by that.
            const double section =
                std::isnan(here) || std::isnan(after) ? 0.5 : std::max(after - here - 0.1, 0.2);
            if (aspect == 3) {
                targets[count++] = {signalAway - SignalAim, 0};
            } else if (aspect == 2) {
                targets[count++] = {signalAway + section - SignalAim, 0};
            } else {
                // A double yellow: the signal after may show a single yellow,
                // and the one beyond it red; pass the next able to stop in a
                // section.
                const double over = std::sqrt(2 * PlanDeceleration * MilesToMphSeconds * section);
                targets[count++] = {signalAway + section - SignalAim, over};
            }
        }

        // Standing at the mark of a stop, or at a red signal: stay.
        const bool atRed = aspect == 3 && signalAway >= 0 && signalAway <= 0.06;
        if (v < 0.5 && (stopNear || atRed)) {
            power = 0;
            brake = std::clamp(brake, 2, 3);
            return;
        }

        // The tick to come at the rate chosen (the game runs a second at a
        // time below 25 mph).
        const double tick = v < 25 ? 1.0 : std::clamp(plan_.clockRate, 1, 6);
        const double lag = v * tick / MilesToMphSeconds;
        double permitted = std::numeric_limits<double>::infinity();
        double required = 0;
        for (int i = 0; i < count; ++i) {
            const Target& t = targets[i];
            const double d = t.away - lag;
            const double vp =
                d > 0 ? std::sqrt(t.speed * t.speed + 2 * PlanDeceleration * MilesToMphSeconds * d)
                      : t.speed;
            permitted = std::min(permitted, vp);
            if (v > t.speed) {
                const double dr = t.away - 0.5 * lag;
                required = std::max(required, dr > 1e-4 ? (v * v - t.speed * t.speed) /
                                                              (2 * MilesToMphSeconds * dr)
                                                        : 4 * StepDeceleration);
            }
        }
        const double cap = limit;
        if (v > cap + 0.5) required = std::max(required, (v - (cap - 1.5)) / (2.0 * tick));

        const bool braking =
            v >= permitted - 0.5 || v > cap + 0.5 ||
            (brake > 0 && v > 0.5 && v >= permitted - 3.0 && required > 0.3 * PlanDeceleration);
        if (braking && v > 0.2) {
            power = 0;
            const double need = std::max(required, 0.1) + GradientAllowance;
            // Never the emergency step: the service brake does it all.
            brake = std::clamp(static_cast<int>(std::ceil(need / StepDeceleration)), 1, 4);
            return;
        }
        const double wanted = std::min(cap - 2.0, permitted - 1.5);
        const double err = wanted - v;
        brake = 0;
        if (err > 6)
            power = 5;
        else if (err > 1.5)
            power = std::min(5, std::max(power + 1, 1));
        else if (err < -2.0)
            power = 0;
        else if (err < -0.5)
            power = std::max(power - 1, 0);
        if (v > 5 && v > permitted - 4.0 && permitted < cap - 2.0) power = 0;
        if (v < 0.5 && err > 0.5) power = std::max(power, 3);
    }

    AutopilotPlan plan_;
    Ears& ears_;
    std::size_t read_ = 0;
    int awsAnswered_ = 0;
    bool clockSet_ = false;
    double nextDecideAt_ = 0;
    double nextAnswerAt_ = 0;
};

} // namespace

double heardDistance(std::string_view text, std::string_view after) {
    const std::size_t from = text.find(after);
    if (from == std::string_view::npos) return -1;
    const std::size_t in = text.find(", in ", from);
    if (in == std::string_view::npos) return -1;
    const std::string rest(text.substr(in + 5, 24));
    char* end = nullptr;
    const double n = std::strtod(rest.c_str(), &end);
    if (end == rest.c_str()) return -1;
    const std::string_view unit(end);
    if (unit.rfind(" yards", 0) == 0) return n / 1760;
    if (unit.rfind(" mile", 0) == 0) return n;
    return -1;
}

std::unique_ptr<Autopilot> makeEarDriver(const AutopilotPlan& plan, Ears& ears) {
    return std::make_unique<EarDriver>(plan, ears);
}

} // namespace vk::run
