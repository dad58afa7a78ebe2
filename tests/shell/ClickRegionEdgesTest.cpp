#include <string>

#include "ShellFixture.h"

namespace vk::test {
namespace {

// Every click region, as the screens draw the words and dials under it:
// (x, y) of its top left and its width and height in pixels.
struct Region {
    int group, id, x, y, width, height;
    const char* what;
};

constexpr Region kRegions[] = {
    {1, 1, 100, 75, 520, 8, "service 1"},
    {1, 2, 100, 85, 520, 8, "service 2"},
    {1, 3, 100, 95, 520, 8, "service 3"},
    {1, 4, 100, 105, 520, 8, "service 4"},
    {2, 1, 100, 155, 520, 8, "Class 47"},
    {2, 2, 100, 165, 520, 8, "HST"},
    {3, 1, 430, 238, 39, 60, "brake dial, left half"},
    {3, 2, 470, 238, 39, 60, "brake dial, right half"},
    {3, 3, 530, 238, 39, 60, "power dial, left half"},
    {3, 4, 570, 238, 39, 60, "power dial, right half"},
    {3, 5, 580, 196, 56, 8, "Pause"},
    {3, 6, 580, 216, 56, 8, "Quit"},
    {3, 7, 500, 190, 40, 40, "AWS dial"},
    {3, 8, 5, 290, 40, 8, "Clock"},
    {3, 9, 45, 290, 40, 8, "clock multiplier"},
    {3, 10, 0, 90, 639, 70, "speed graph"},
    {3, 11, 120, 235, 260, 20, "departure-time message"},
    {4, 1, 304, 320, 24, 8, "continue: Yes"},
    {4, 2, 336, 320, 16, 8, "continue: No"},
    {5, 1, 344, 320, 24, 8, "save: Yes"},
    {5, 2, 376, 320, 16, 8, "save: No"},
    {6, 1, 224, 320, 24, 8, "quit: Yes"},
    {6, 2, 256, 320, 16, 8, "quit: No"},
};

class ClickRegionEdges : public ShellTest {
protected:
    int hit(int x, int y, int group) {
        tg.pushClick(x, y);
        EXPECT_TRUE(clickWaiting(game()));
        return hitTest(game(), group);
    }
};

// Both edges of every region on both axes: the first and last pixel row and
// column are inside, the pixel beyond each edge is not.
TEST_F(ClickRegionEdges, EveryRegionEndsExactlyAtItsEdges) {
    for (const Region& r : kRegions) {
        SCOPED_TRACE(std::string(r.what) + " (group " + std::to_string(r.group) + ")");
        const int left = r.x, right = r.x + r.width - 1;
        const int top = r.y, bottom = r.y + r.height - 1;
        const int midX = (left + right) / 2, midY = (top + bottom) / 2;
        for (auto [x, y] : {std::pair{left, top}, std::pair{right, top}, std::pair{left, bottom},
                            std::pair{right, bottom}, std::pair{left, midY}, std::pair{right, midY},
                            std::pair{midX, top}, std::pair{midX, bottom}}) {
            EXPECT_EQ(hit(x, y, r.group), r.id) << "inside at (" << x << ", " << y << ")";
        }
        for (auto [x, y] : {std::pair{left - 1, midY}, std::pair{right + 1, midY},
                            std::pair{midX, top - 1}, std::pair{midX, bottom + 1}}) {
            EXPECT_NE(hit(x, y, r.group), r.id) << "outside at (" << x << ", " << y << ")";
        }
    }
}

// The regions of a group do not touch, so the pixel beyond one edge is no
// other region either, except where two regions are drawn side by side.
TEST_F(ClickRegionEdges, GapsBetweenNeighboursHitNothing) {
    struct Gap {
        int x, y, group;
        const char* between;
    };
    for (const Gap& g :
         {Gap{469, 260, 3, "the brake dial's halves"}, Gap{569, 260, 3, "the power dial's halves"},
          Gap{300, 83, 1, "services 1 and 2"}, Gap{300, 164, 2, "the two powers"},
          Gap{330, 322, 4, "Yes and No"}, Gap{370, 322, 5, "Yes and No"},
          Gap{250, 322, 6, "Yes and No"}}) {
        SCOPED_TRACE(g.between);
        EXPECT_EQ(hit(g.x, g.y, g.group), 0);
    }
}

} // namespace
} // namespace vk::test
