#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "display/CabScreen.h"
#include "display/Dials.h"
#include "game/StartValues.h"
#include "shell/Graphics.h"
#include "support/TestGame.h"

namespace vk::test {

// The cab of a given state drawn from nothing on a screen of its own: a full
// redraw after an invalidation, with the clock box and the speed readout that
// the next tick's update adds. A cab brought up to date tick by tick should
// look the same.
class FreshCab {
public:
    FreshCab() { startGraphics(tg_.game, "VLRP"); }

    const Surface& draw(const SimState& state) {
        Game& game = tg_.game;
        game.state = state;
        invalidateCabDisplay(game.state);
        // A strip redraw asks for the readout only at the next update; draw it
        // now, without running the panel's timers a second time.
        game.state.lastSpeedShown = static_cast<Int16>(game.state.speedMphInt + 1);
        redrawCabScreen(game);
        showClock(game);
        return tg_.surface();
    }

    const Surface& surface() const { return tg_.platform.surface(); }
    const SimState& state() const { return tg_.game.state; }

private:
    TestGame tg_;
};

// A controller needle is moved by painting the old one in the face colour,
// which also whitens the edge of the black wedge at the hub where an old
// needle ran; a fresh face has it black. Only needle history shows there:
// pixels on the path of some needle, black on the fresh face.
inline bool wedgeWhitenedByANeedle(int x, int y, int shown, int fresh) {
    static const std::unique_ptr<Surface> paths = [] {
        TestGame tg;
        Game& game = tg.game;
        startGraphics(game, "VLRP");
        setStartValues(game);
        Surface& g = tg.surface();
        g.setBkColor(Black);
        g.clearDevice();
        for (const int cx : {game.state.dialsX + 40, game.state.dialsX + 140})
            for (int step = 0; step <= 5; ++step)
                drawNeedle(game, cx, game.state.dialsY + 40, step, (step + 1) % 6);
        return std::make_unique<Surface>(g);
    }();
    return shown == White && fresh == Black && paths->getPixel(x, y) != Black;
}

// The pixels in which the active page `shown` differs from the active page
// `fresh`, leaving out those `allowed` accepts: a description of the first
// few and their count, or an empty text when there are none.
template <typename Allowed>
std::string cabDifferences(const Surface& shown, const Surface& fresh, Allowed allowed) {
    const std::uint8_t* pa = shown.pixels(shown.activePage());
    const std::uint8_t* pb = fresh.pixels(fresh.activePage());
    int count = 0;
    std::string listed;
    for (int y = 0; y < Surface::Height; ++y)
        for (int x = 0; x < Surface::Width; ++x) {
            const int i = y * Surface::Width + x;
            if (pa[i] == pb[i] || wedgeWhitenedByANeedle(x, y, pa[i], pb[i]) ||
                allowed(x, y, pa[i], pb[i]))
                continue;
            if (count++ < 4)
                listed += " (" + std::to_string(x) + "," + std::to_string(y) + ") is " +
                          std::to_string(pa[i]) + ", fresh " + std::to_string(pb[i]) + ";";
        }
    if (count == 0) return {};
    return std::to_string(count) + " pixels differ:" + listed;
}

inline std::string cabDifferences(const Surface& shown, const Surface& fresh) {
    return cabDifferences(shown, fresh, [](int, int, int, int) { return false; });
}

} // namespace vk::test
