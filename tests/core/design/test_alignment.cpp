// The alignment rule, and the alignment commands: what each makes of a string's record, as one
// step of the editor's history with flgChange as each command wants it.

#include "core/design/alignment.h"
#include "core/design/card.h"
#include "core/design/editor.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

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

// Centring a caption that measures 600 twips on a card 800 twips wide: 120 + 400 - 300.
TEST(Alignment, CentringPutsTheMiddleOfTheTextOnTheMiddleOfTheCard)
{
    StrItem s;
    s.AlignDistance = 7;
    s.AlignTargetType = 4;
    s.AlignTargetNo = 2;
    const StrItem c = centred(s);
    EXPECT_EQ(c.AlignType, AlignCentre);
    EXPECT_EQ(c.AlignTargetType, 0);
    EXPECT_EQ(c.AlignTargetNo, 0);
    EXPECT_EQ(c.AlignDistance, 7);  // kept for a later left or right alignment
    EXPECT_FLOAT_EQ(stringLeft(c, TwipsRect{120, 120, 800, 500}, Twips{600}).value, 220);
}

// Right alignment at 5 mm on a 91 mm card: 120 + 91 x 56.7 - (text width + 283.5).
TEST(Alignment, LeftAndRightAtADistance)
{
    StrItem s;
    s.Left = 33;
    s.AlignType = AlignCentre;
    s.AlignTargetType = 1;
    const TwipsRect card = cardRect(Mm{91}, Mm{55});
    const StrItem right = alignedAtDistance(s, 2, 5);
    EXPECT_EQ(right.AlignType, AlignRight);
    EXPECT_EQ(right.AlignDistance, 5);
    EXPECT_EQ(right.AlignTargetType, 0);
    EXPECT_EQ(right.Left, 33);  // an alignment never rewrites Left
    EXPECT_NEAR(stringLeft(right, card, Twips{1000}).value, 120 + 91 * 56.7f - (1000 + 283.5f), 0.01f);
    const StrItem left = alignedAtDistance(s, 1, 2.5f);
    EXPECT_EQ(left.AlignType, AlignLeft);
    EXPECT_NEAR(stringLeft(left, card, Twips{1000}).value, 120 + 2.5f * 56.7f, 0.01f);
}

// Releasing keeps an aligned string where it shows; a free one keeps its Left digit for digit.
TEST(Alignment, ReleasingKeepsTheStringWhereItShows)
{
    StrItem s;
    s.Left = 10.5f;
    s.AlignType = AlignRight;
    s.AlignTargetType = 0;
    s.AlignDistance = 4;
    const StrItem u = unlocked(s, Twips{3602});
    EXPECT_EQ(u.AlignType, AlignFree);
    EXPECT_EQ(u.AlignDistance, 4);
    EXPECT_FLOAT_EQ(u.Left, (3602 - 200) / 56.7f);
    EXPECT_NEAR(stringLeft(u, cardRect(Mm{91}, Mm{55}), Twips{1000}).value, 3602, 0.01f);

    for (int16_t type : {int16_t{AlignFree}, int16_t{7}}) {
        StrItem free = s;
        free.AlignType = type;
        const StrItem kept = unlocked(free, Twips{3602});
        EXPECT_EQ(kept.Left, 10.5f) << "type " << type;
        EXPECT_EQ(kept.AlignType, AlignFree) << "type " << type;
    }
}

// Each command is one step that undo takes back whole, and marks the layout changed: an
// alignment is saved with the layout, so leaving after one asks whether to save it.
TEST(Alignment, EachCommandIsOneStep)
{
    struct Case {
        const char* name;
        std::function<bool(Editor&)> command;
        int16_t type;
        bool marks;
    } cases[] = {
        {"left", [](Editor& e) { return alignStringAt(e, 1, 1, 5); }, AlignLeft, true},
        {"right", [](Editor& e) { return alignStringAt(e, 1, 2, 5); }, AlignRight, true},
        {"centre", [](Editor& e) { return centreString(e, 1); }, AlignCentre, true},
        {"release", [](Editor& e) { return unlockString(e, 1, Twips{900}); }, AlignFree, true},
    };
    for (const Case& c : cases) {
        for (int16_t before : {0, 1}) {
            State st;
            st.NumStr = 2;
            st.DataStr[1].Caption = "山田 花子";
            st.DataStr[1].Left = 10.5f;
            st.DataStr[1].AlignType = AlignLeft;
            st.DataStr[1].AlignDistance = 3;
            Editor e(st);
            if (before == 1) {
                // A change already made since the load.
                StrItem moved = st.DataStr[0];
                moved.Top = 20;
                ASSERT_TRUE(e.setString(0, moved));
            }
            const Document loaded = st;
            ASSERT_TRUE(c.command(e)) << c.name;
            EXPECT_EQ(st.DataStr[1].AlignType, c.type) << c.name;
            EXPECT_EQ(st.flgChange, c.marks ? 1 : before) << c.name;
            EXPECT_EQ(st.DataStr[0], loaded.DataStr[0]) << c.name;
            e.undo();
            EXPECT_EQ(static_cast<const Document&>(st), loaded) << c.name;
            EXPECT_EQ(e.canUndo(), before == 1) << c.name;
            EXPECT_EQ(st.flgChange, before) << c.name;
        }
    }
}

// No command reaches past the strings of the layout, nor a deleted one; an unchanged record is
// no step.
TEST(Alignment, CommandsActOnLiveStringsOnly)
{
    State st;
    st.NumStr = 2;
    st.DataStr[1].Deleted = 1;
    Editor e(st);
    const Document before = st;
    for (int i : {-1, 1, 2, 5}) {
        EXPECT_FALSE(alignStringAt(e, i, 1, 5)) << i;
        EXPECT_FALSE(centreString(e, i)) << i;
        EXPECT_FALSE(unlockString(e, i, Twips{900})) << i;
    }
    EXPECT_TRUE(unlockString(e, 0, Twips{900}));  // a free string: nothing to release
    EXPECT_EQ(static_cast<const Document&>(st), before);
    EXPECT_FALSE(e.canUndo());
}

TEST(Alignment, TheDistanceDialogsTexts)
{
    EXPECT_EQ(distancePrompt(1), "ラベルの左端から");
    EXPECT_EQ(distancePrompt(2), "ラベルの右端から");

    StrItem s;
    s.AlignDistance = 4.5f;
    EXPECT_EQ(shownDistance(s), "");  // a free string: the box stays empty
    for (int16_t type : {1, 2, 3}) {
        s.AlignType = type;
        EXPECT_EQ(shownDistance(s), "4.5") << type;
    }

    struct Case {
        const char* text;
        float mm;
    } cases[] = {
        {"5", 5}, {"2.25mm", 2.25f}, {" 7", 7}, {"", 0}, {"abc", 0}, {"-3", -3}, {"1e39", 0}, {"1e-50", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(distanceFromText(c.text), c.mm) << c.text;
    }
}
