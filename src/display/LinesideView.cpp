// Placeholder so the whole game links while the lineside view is being
// written; replaced by the real drawing.
#include "display/LinesideView.h"

namespace vk {

void updateLinesideView(Game&) {}
void updateLineSpeedBoard(Game&) {}
void updateSlackBoard(Game&) {}

} // namespace vk
