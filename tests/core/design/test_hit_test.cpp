#include "core/design/hit_test.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace pomelda;

namespace {

HitBox box(float left, float top, float width, float height, bool visible = true)
{
    return {{left, top, width, height}, visible};
}

}  // namespace

// Boxes in drawing order: 0 and 1 overlap from x = 500 to 1000; 2 lies within 1 and is hidden;
// 3 has no width; 4 is drawn last and covers part of 0.
TEST(HitTest, TheLastDrawnShownBoxTakesThePoint)
{
    const std::vector<HitBox> boxes = {box(0, 0, 1000, 500), box(500, 0, 1000, 500), box(600, 100, 200, 200, false),
                                       box(100, 100, 0, 300), box(100, 400, 200, 200)};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        TwipsPoint p;
        int expected;
    } cases[] = {
        {{250, 250}, 0},    // only box 0
        {{750, 250}, 1},    // 0 and 1 overlap: the later one
        {{700, 200}, 1},    // the hidden box 2 on top takes nothing
        {{100, 200}, 0},    // box 3 has no width
        {{150, 450}, 4},    // 4 over 0
        {{150, 550}, 4},    // 4 alone
        {{0, 0}, 0},        // the top-left corner belongs to the box
        {{1000, 250}, 1},   // box 0's right edge does not, box 1 still covers it
        {{1500, 250}, -1},  // box 1's right edge
        {{1499.9f, 499.9f}, 1},
        {{750, 500}, -1},  // the bottom edges of 0 and 1
        {{-0.1f, 0}, -1},
        {{nan, 250}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(topmostAt(boxes, c.p), c.expected) << c.p.x << ", " << c.p.y;
    }
    EXPECT_EQ(topmostAt({}, TwipsPoint{0, 0}), -1);
}

TEST(HitTest, BoxesOfNoSizeTakeNoPoint)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const HitBox& b : {box(0, 0, -500, 500), box(-500, 0, -500, 500), box(0, 0, 500, 0), box(0, 0, nan, 500),
                            box(-inf, -inf, inf, inf), box(0, 0, 500, 500, false)}) {
        for (const TwipsPoint p : {TwipsPoint{-250, 250}, TwipsPoint{0, 0}, TwipsPoint{250, 250}}) {
            EXPECT_FALSE(contains(b, p)) << b.rect.left << " " << b.rect.width << " at " << p.x;
        }
    }
    // A huge box still takes the points inside it.
    EXPECT_TRUE(contains(box(-1e30f, -1e30f, 3e30f, 3e30f), TwipsPoint{0, 0}));
}

// Pictures over strings over the background, whatever their indices and sizes.
TEST(HitTest, PicturesLieOverStringsOverTheBackground)
{
    const std::vector<HitBox> pictures = {box(1000, 1000, 500, 500), box(1200, 1200, 500, 500, false)};
    const std::vector<HitBox> strings = {box(0, 0, 3000, 3000), box(1100, 1100, 300, 300)};
    struct Case {
        TwipsPoint p;
        ElementHit expected;
    } cases[] = {
        {{1150, 1150}, {ElementKind::Picture, 0}},  // all four boxes cover it
        {{1600, 1600}, {ElementKind::String, 0}},   // only the hidden picture and string 0
        {{1450, 1450}, {ElementKind::Picture, 0}},    {{100, 100}, {ElementKind::String, 0}},
        {{3000, 100}, {ElementKind::Background, -1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stackedHit(pictures, strings, c.p), c.expected) << c.p.x << ", " << c.p.y;
    }
    EXPECT_EQ(stackedHit({}, strings, TwipsPoint{1150, 1150}), (ElementHit{ElementKind::String, 1}));
}
