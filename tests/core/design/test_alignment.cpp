#include "core/design/alignment.h"

#include "core/base/units.h"

#include <gtest/gtest.h>

using namespace pomelda;

TEST(Alignment, PlacesFromTheCardsEdges)
{
    const float cardLeft = 120;
    const float cardWidth = 91 * TwipPerMm;
    const float w = 1000;
    const float freeLeft = 200 + TwipPerMm * 5;
    struct Case {
        int16_t type;
        float distance;
        float left;
    } cases[] = {
        {AlignFree, 9, freeLeft},
        {7, 9, freeLeft},  // unknown kinds stand free
        {-1, 9, freeLeft},
        {AlignLeft, 0, 120},  // 80 twips left of a free string at Left = 0
        {AlignLeft, 10, 120 + 567},
        {AlignRight, 0, cardLeft + cardWidth - w},  // ends exactly at the right edge
        {AlignRight, 4, cardLeft + cardWidth - w - 4 * TwipPerMm},
        {AlignCentre, 0, cardLeft + cardWidth / 2 - w / 2},
        {AlignCentre, 25, cardLeft + cardWidth / 2 - w / 2},  // the distance plays no part
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(alignedLeft(c.type, c.distance, cardLeft, cardWidth, w, freeLeft), c.left)
            << "type " << c.type << " distance " << c.distance;
    }
}
