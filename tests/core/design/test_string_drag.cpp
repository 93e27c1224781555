#include "core/design/adding.h"
#include "core/design/alignment.h"
#include "core/design/card.h"
#include "core/design/editor.h"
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
        st.DataStr[0] = item("一", 10.5f, 5.01f);
        st.DataStr[1] = item("二", 20, 12.345f);
        for (const StrItem& s : st.DataStr) {
            labels.push_back({{stringLeft(s, cardRect(Mm{91}, Mm{55}), Twips{600}).value, stringTop(s).value}, 9.75});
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

// Only the dragged string comes back, and only along the way it moved: a value the label did not
// move along stays as typed. An aligned label is not placed from Left, so Left takes its place.
TEST_F(StringDrag, AReleaseGivesTheDraggedStringAlongTheWayItMoved)
{
    struct Case {
        const char* what;
        int16_t type;
        TwipsPoint by;
        bool top, left;  // whether Top and Left come from the label
    } cases[] = {
        {"free, up and across", AlignFree, {567, -567}, true, true},
        {"free, down only", AlignFree, {0, 283.5f}, true, false},
        {"free, across only", AlignFree, {-113.4f, 0}, false, true},
        {"left-aligned, down", AlignLeft, {300, 150}, true, true},
        {"centred, across only: it cannot move", AlignCentre, {300, 0}, false, false},
        {"unknown kind, down: placed from Left", 7, {0, 150}, true, false},
    };
    const std::vector<ShownLabel> start = labels;
    const Document before = st;
    for (const Case& c : cases) {
        labels = start;
        st.DataStr[1].AlignType = c.type;
        if (c.type == AlignLeft) {
            labels[1].at.x = CardOrigin.x;  // at the distance 0 from the card's edge
        }
        const TwipsPoint pressedAt = labels[1].at;
        const TwipsPoint press{pressedAt.x + 30, pressedAt.y + 40};
        drag(1, press, {press.x + c.by.x, press.y + c.by.y});
        labels[1].fontSize = 10.5;  // a half goes to the even neighbour
        const std::optional<MovedString> m = releaseString(st, pressedAt, labels[1]);
        EXPECT_EQ(st.flgDrag, 0) << c.what;
        if (!c.top && !c.left) {
            EXPECT_FALSE(m) << c.what;
            continue;
        }
        ASSERT_TRUE(m) << c.what;
        EXPECT_EQ(m->index, 1);
        StrItem want = st.DataStr[1];
        if (c.top) {
            want.Top = (labels[1].at.y - 100) / 56.7f;
        }
        if (c.left) {
            want.Left = (labels[1].at.x - 200) / 56.7f;
        }
        want.FontSize = 10;
        EXPECT_EQ(m->record, want) << c.what;
        st.DataStr[1].AlignType = before.DataStr[1].AlignType;
        EXPECT_EQ(static_cast<const Document&>(st), before) << "the release writes no record itself";
    }
    EXPECT_EQ(st.flgChange, 0) << "the editor marks the layout, not the release";
}

TEST_F(StringDrag, AClickGivesNoRecord)
{
    // A left click, and a drag that comes back to where it began.
    EXPECT_EQ(pressString(st, 0, ButtonLeft, labels[0].at, labels[0].at, true), PressResult::Started);
    EXPECT_FALSE(releaseString(st, labels[0].at, labels[0]));
    EXPECT_EQ(st.flgDrag, 0);
    const TwipsPoint start{1000, 500};
    labels[0].at = start;
    const TwipsPoint press{start.x + 15, start.y + 15};
    drag(0, press, {press.x + 600, press.y});
    labels[0].at = dragString(st, 0, press, labels[0].at);
    EXPECT_EQ(labels[0].at, start);
    EXPECT_FALSE(releaseString(st, start, labels[0]));

    // A right click hands the string on, and its release is no drag.
    st.SelectedKind = 2;
    EXPECT_EQ(pressString(st, 1, ButtonRight, labels[1].at, labels[1].at, true), PressResult::OpenProperty);
    EXPECT_EQ(st.SelectedStr, 1);
    EXPECT_EQ(st.SelectedKind, 0);
    EXPECT_EQ(st.CurrStr, 1);
    EXPECT_EQ(st.flgDrag, 0);
    EXPECT_FALSE(releaseString(st, labels[1].at, {{0, 0}, 10}));

    // Pressed while another window is in front: nothing at all.
    st.SelectedKind = 2;
    for (const int button : {ButtonLeft, ButtonRight}) {
        EXPECT_EQ(pressString(st, 0, button, labels[0].at, labels[0].at, false), PressResult::Nothing);
    }
    EXPECT_EQ(st.flgDrag, 0);
    EXPECT_EQ(st.SelectedKind, 2);
    EXPECT_EQ(st.CurrStr, 1);
    EXPECT_EQ(st.flgChange, 0);
}

// Added through the editor, captioned by the count they make, staged below the card with the
// record already there, and the layout not marked changed.
TEST_F(StringDrag, AddedStringsAreStagedBelowTheCardUnchanged)
{
    st.NumStr = 1;
    Editor e(st);
    const TwipsRect card = cardRect(Mm{91}, Mm{55});
    std::vector<NewString> added;
    for (int k = 0; k < 2; ++k) {
        std::optional<NewString> s = newString(st, card);
        ASSERT_TRUE(s);
        s->record.Width = 10;
        EXPECT_EQ(e.addString(s->record), s->index);
        added.push_back(*s);
    }
    EXPECT_EQ(added[0].index, 1);
    EXPECT_EQ(added[1].index, 2);
    EXPECT_EQ(added[0].labelAt, (TwipsPoint{2320, 3420}));
    EXPECT_EQ(added[1].labelAt, added[0].labelAt);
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
    EXPECT_FLOAT_EQ(s.Width, 10);
    // Saved at once, it is where it is shown.
    EXPECT_NEAR(s.Top, 58.55f, 0.01f);
    EXPECT_NEAR(s.Left, 37.39f, 0.01f);
    EXPECT_EQ(s.Top, (3420 - 100) / 56.7f);
    EXPECT_EQ(s.Left, (2320 - 200) / 56.7f);
    // Each add is a step of its own.
    e.undo();
    EXPECT_EQ(st.NumStr, 2);
}

TEST_F(StringDrag, AddingStopsAtTheLargestCount)
{
    st.NumStr = 32767;
    EXPECT_FALSE(newString(st, cardRect(Mm{91}, Mm{55})));
}
