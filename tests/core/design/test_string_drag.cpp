#include "core/design/adding.h"
#include "core/design/alignment.h"
#include "core/design/card.h"
#include "core/design/string_drag.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

using namespace pomelda;

namespace pomelda {
inline void PrintTo(const TwipsPoint& p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}
}  // namespace pomelda

namespace {

// Two strings, the first free and the second as each test aligns it, with their labels shown
// where the records put them.
struct StringDrag : ::testing::Test {
    State st;
    std::vector<ShownLabel> labels;

    StringDrag()
    {
        st.NumStr = 2;
        st.DataStr[0] = item("一", 10, 5);
        st.DataStr[1] = item("二", 20, 10);
        for (const StrItem& s : st.DataStr) {
            labels.push_back(
                {{stringLeft(s, cardRect(Mm{91}, Mm{55}), Twips{600}).value, stringTop(s).value}, 9.75, true});
        }
    }
    static StrItem item(const char* caption, float left, float top)
    {
        StrItem s;
        s.Caption = caption;
        s.Left = left;
        s.Top = top;
        s.FontSize = 10;
        s.Width = 10;
        return s;
    }
    // Press at `press` on label i, one move to `to`: where the label goes.
    TwipsPoint drag(int i, TwipsPoint press, TwipsPoint to)
    {
        EXPECT_EQ(pressString(st, i, ButtonLeft, press, labels[size_t(i)].at, true), PressResult::Started);
        labels[size_t(i)].at = dragString(st, i, to, labels[size_t(i)].at);
        return labels[size_t(i)].at;
    }
};

}  // namespace

TEST_F(StringDrag, HoverWidensTheLabelAndTellsTheAlignment)
{
    struct Case {
        int16_t type;
        float distance;
        const char* hint;
    } cases[] = {
        {0, 5, ""},
        {1, 5, "左揃えが設定されています。(5mm)"},
        {2, 2.5f, "右揃えが設定されています。(2.5mm)"},
        {1, -0.25f, "左揃えが設定されています。(-0.25mm)"},
        {3, 5, "中央揃えが設定されています。"},
        {7, 5, "中央揃えが設定されています。"},  // any other kind reads as centred
    };
    for (const Case& c : cases) {
        st.DataStr[1].AlignType = c.type;
        st.DataStr[1].AlignDistance = c.distance;
        st.MousePointer = 0;
        const std::optional<StringHover> h = hoverString(st, 1);
        ASSERT_TRUE(h);
        EXPECT_EQ(h->hint, c.hint);
        EXPECT_EQ(st.CurrStr, 1);
        EXPECT_EQ(st.MousePointer, PointerMove);
        EXPECT_FLOAT_EQ(h->labelWidth, 10 * 56.7f * 1.02f);
    }
    EXPECT_EQ(st.flgChange, 0);
}

TEST_F(StringDrag, AFreeStringFollowsThePointerAnAlignedOneOnlyUpAndDown)
{
    struct Case {
        int16_t type;
        TwipsPoint first;
        TwipsPoint second;
    } cases[] = {
        {0, {labels[1].at.x + 500, labels[1].at.y + 300}, {labels[1].at.x + 600, labels[1].at.y - 200}},
        {1, {labels[1].at.x, labels[1].at.y + 300}, {labels[1].at.x, labels[1].at.y - 200}},
        {3, {labels[1].at.x, labels[1].at.y + 300}, {labels[1].at.x, labels[1].at.y - 200}},
    };
    const TwipsPoint start = labels[1].at;
    for (const Case& c : cases) {
        labels[1].at = start;
        st.DataStr[1].AlignType = c.type;
        // Pressed 30 twips into the label; moves keep that point under the pointer.
        const TwipsPoint press{start.x + 30, start.y + 40};
        EXPECT_EQ(drag(1, press, {press.x + 500, press.y + 300}), c.first) << c.type;
        EXPECT_EQ((TwipsPoint{st.DragX, st.DragY}), (TwipsPoint{30, 40})) << "the press stays the reference";
        labels[1].at = dragString(st, 1, {press.x + 600, press.y - 200}, labels[1].at);
        EXPECT_EQ(labels[1].at, c.second) << c.type;
        st.flgDrag = 0;
    }
}

TEST_F(StringDrag, AReleaseWritesBackEveryShownString)
{
    drag(0, {labels[0].at.x + 10, labels[0].at.y + 10}, {labels[0].at.x + 10 + 567, labels[0].at.y + 10 - 567});
    labels[1].fontSize = 10.5;  // a half goes to the even neighbour
    EXPECT_TRUE(releaseString(st, labels));
    EXPECT_EQ(st.flgDrag, 0);
    EXPECT_EQ(st.flgChange, 1);
    EXPECT_NEAR(st.DataStr[0].Left, 20, 1e-4);
    EXPECT_NEAR(st.DataStr[0].Top, -5, 1e-4);  // dragged above the card's origin: negative
    EXPECT_EQ(st.DataStr[0].FontSize, 10);     // realised as 9.75 on screen
    EXPECT_NEAR(st.DataStr[1].Left, 20, 1e-4);
    EXPECT_NEAR(st.DataStr[1].Top, 10, 1e-4);
    EXPECT_EQ(st.DataStr[1].FontSize, 10);

    // An aligned string's Left takes the place the alignment put it at.
    st.DataStr[1].AlignType = AlignLeft;
    st.DataStr[1].AlignDistance = 0;
    labels[1].at.x = CardOrigin.x;
    labels[1].fontSize = 11.5;
    // A hidden label leaves its string as it is.
    labels[0] = {{0, 0}, 30, false};
    EXPECT_FALSE(releaseString(st, labels)) << "no drag to end";
    EXPECT_NEAR(st.DataStr[1].Left, (120 - 200) / 56.7f, 1e-4);
    EXPECT_EQ(st.DataStr[1].FontSize, 12);
    EXPECT_NEAR(st.DataStr[0].Left, 20, 1e-4);
    EXPECT_EQ(st.DataStr[0].FontSize, 10);
}

TEST_F(StringDrag, OnlyADragMarksTheLayoutChanged)
{
    // A left click without a move counts as a drag.
    EXPECT_EQ(pressString(st, 0, ButtonLeft, labels[0].at, labels[0].at, true), PressResult::Started);
    releaseString(st, labels);
    EXPECT_EQ(st.flgChange, 1);

    // A right click hands the string on and changes nothing, but its release still writes back.
    st.flgChange = 0;
    st.DataStr[0].Top = 99;
    EXPECT_EQ(pressString(st, 1, ButtonRight, labels[1].at, labels[1].at, true), PressResult::OpenProperty);
    EXPECT_EQ(st.SelectedStr, 1);
    EXPECT_EQ(st.SelectedKind, 0);
    EXPECT_EQ(st.CurrStr, 1);
    EXPECT_EQ(st.flgDrag, 0);
    EXPECT_FALSE(releaseString(st, labels));
    EXPECT_EQ(st.flgChange, 0);
    EXPECT_NEAR(st.DataStr[0].Top, 5, 1e-4);

    // Pressed while another window is in front: nothing at all.
    st.SelectedKind = 2;
    for (const int button : {ButtonLeft, ButtonRight}) {
        EXPECT_EQ(pressString(st, 0, button, labels[0].at, labels[0].at, false), PressResult::Nothing);
    }
    EXPECT_EQ(st.flgDrag, 0);
    EXPECT_EQ(st.SelectedKind, 2);
    EXPECT_EQ(st.CurrStr, 1);
}

TEST_F(StringDrag, AddedStringsAreStagedBelowTheCardUnchanged)
{
    st.NumStr = 1;
    const TwipsRect card = cardRect(Mm{91}, Mm{55});
    const std::optional<AddedString> a = addString(st, card);
    const std::optional<AddedString> b = addString(st, card);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->index, 1);
    EXPECT_EQ(b->index, 2);
    EXPECT_EQ(a->labelAt, (TwipsPoint{2320, 3420}));
    EXPECT_EQ(b->labelAt, a->labelAt);
    EXPECT_EQ(st.NumStr, 3);
    EXPECT_EQ(st.flgChange, 0);
    const StrItem& s = st.DataStr[2];
    EXPECT_EQ(s.Caption, "文字列3");
    EXPECT_EQ(st.DataStr[1].Caption, "文字列2");
    EXPECT_EQ(s.FontName, "ＭＳ ゴシック");
    EXPECT_EQ(s.FontSize, 10);
    EXPECT_EQ(s.FontBold, 0);
    EXPECT_EQ(s.FontItalic, 0);
    EXPECT_EQ(s.Color, 0);
    EXPECT_EQ(s.AlignType, 0);
    EXPECT_EQ(s.Deleted, 0);
    // Saved at once, it is where it is shown; a release writes back the same place.
    EXPECT_NEAR(s.Top, 58.55f, 0.01f);
    EXPECT_NEAR(s.Left, 37.39f, 0.01f);
    const float top = s.Top;
    const float left = s.Left;
    takeStringWidth(st, 2, Twips{567});
    EXPECT_FLOAT_EQ(s.Width, 10);
    std::vector<ShownLabel> shown(3);
    shown[2] = {b->labelAt, 10, true};
    releaseString(st, shown);
    EXPECT_EQ(s.Top, top);
    EXPECT_EQ(s.Left, left);
}

TEST_F(StringDrag, AddingStopsAtTheLargestCount)
{
    st.NumStr = 32767;
    EXPECT_FALSE(addString(st, cardRect(Mm{91}, Mm{55})));
    EXPECT_EQ(st.NumStr, 32767);
}
