#include "core/design/alignment.h"
#include "core/design/card.h"

#include <gtest/gtest.h>

using namespace pomelda;

// Worked numbers: a 91 mm card at x = 120 is 5159.7 twips wide and ends at 5279.7; the caption
// is 1,000 twips wide; 4 mm are 226.8 twips.
TEST(Alignment, PlacesFromTheCardsEdges)
{
    const TwipsRect card = cardRect(Mm{91}, Mm{55});
    struct Case {
        int16_t type;
        float distance;
        float left;
    } cases[] = {
        {AlignFree, 9, 483.5f},  // 200 + 5 mm, the item's own Left
        {7, 9, 483.5f},          // unknown kinds stand free
        {-1, 9, 483.5f},
        {AlignLeft, 0, 120},  // 80 twips left of a free string at Left = 0
        {AlignLeft, 10, 687},
        {AlignRight, 0, 4279.7f},  // ends exactly at the right edge
        {AlignRight, 4, 4052.9f},
        {AlignCentre, 0, 2199.85f},
        {AlignCentre, 25, 2199.85f},  // the distance plays no part
    };
    for (const auto& c : cases) {
        StrItem s;
        s.Left = 5;
        s.AlignType = c.type;
        s.AlignDistance = c.distance;
        EXPECT_NEAR(stringLeft(s, card, Twips{1000}).value, c.left, 0.01f)
            << "type " << c.type << " distance " << c.distance;
    }
}

TEST(Alignment, StringsStandBelowAndRightOfTheCardsCorner)
{
    StrItem s;
    s.Top = 10;
    EXPECT_FLOAT_EQ(stringTop(s).value, 667);
    s.Top = 0;
    EXPECT_FLOAT_EQ(stringTop(s).value, 100);  // 20 twips above the card's top edge at 120
    EXPECT_FLOAT_EQ(cardRect(Mm{102}, Mm{63}).right(), 5903.4f);
    EXPECT_FLOAT_EQ(cardRect(Mm{102}, Mm{63}).bottom(), 3692.1f);
}

TEST(Alignment, ItalicLabelsAreSevenPercentWider)
{
    EXPECT_FLOAT_EQ(labelWidth(Twips{1000}, true).value, 1070);
    EXPECT_FLOAT_EQ(labelWidth(Twips{1000}, false).value, 1000);
}
