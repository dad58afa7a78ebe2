// Placeholder so the whole game links while the route-ahead strip is being
// written; replaced by the real drawing.
#include "display/RouteStrip.h"

namespace vk {

int toStripPixels(const SimState& state, Real distance) {
    if (distance < 0.01) return 0;
    return static_cast<int>(state.stripWidth * distance / state.stripSpan);
}
void updateRouteStrip(Game&) {}
void drawRouteStrip(Game&) {}

} // namespace vk
