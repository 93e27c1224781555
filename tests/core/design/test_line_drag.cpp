#include "core/design/adding.h"
#include "core/design/card.h"
#include "core/design/line_drag.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace pomelda;

namespace pomelda {
inline void PrintTo(const TwipsPoint& p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}
inline void PrintTo(const LineElementEnds& e, std::ostream* os)
{
    *os << "Lin1(" << e.index << ") ";
    PrintTo(e.p1, os);
    *os << " to ";
    PrintTo(e.p2, os);
}
}  // namespace pomelda

namespace {

// One line from (1000, 1000) to (3000, 1000), the pointer idle, the layout unchanged.
struct LineDrag : ::testing::Test {
    State st;
    LineDrag() { setLine(0, {1000, 1000}, {3000, 1000}); }

    void setLine(int i, TwipsPoint a, TwipsPoint b)
    {
        ensureElement(st.DataLin, static_cast<size_t>(i));
        st.NumLin = std::max<int16_t>(st.NumLin, static_cast<int16_t>(i + 1));
        LinItem& l = st.DataLin[static_cast<size_t>(i)];
        l.x1 = a.x;
        l.y1 = a.y;
        l.x2 = b.x;
        l.y2 = b.y;
    }
    LineElementEnds record(int i) const
    {
        const LinItem& l = st.DataLin[static_cast<size_t>(i)];
        return {i, {l.x1, l.y1}, {l.x2, l.y2}};
    }
    // Hover, then a left press, at `p`.
    PressResult grab(TwipsPoint p)
    {
        moveOverBackground(st, p);
        return pressBackground(st, ButtonLeft, p);
    }
};

}  // namespace

TEST_F(LineDrag, HoverSetsThePointerShape)
{
    struct Case {
        TwipsPoint p;
        int16_t shape;
        bool hideHint;
    } cases[] = {{{1020, 1020}, PointerLineEnd, false}, {{2000, 1010}, PointerMove, false}, {{2000, 1500}, 0, true}};
    for (const Case& c : cases) {
        const BackgroundMove m = moveOverBackground(st, c.p);
        EXPECT_EQ(st.MousePointer, c.shape) << c.p.x << ", " << c.p.y;
        EXPECT_EQ(m.hideHint, c.hideHint);
        EXPECT_FALSE(m.draw);
    }
}

TEST_F(LineDrag, AWholeLineFollowsThePointerStepByStep)
{
    ASSERT_EQ(grab({2000, 1010}), PressResult::Started);
    EXPECT_EQ(st.flgMoveLin, 1);

    BackgroundMove m = moveOverBackground(st, {2100, 1060});
    EXPECT_EQ(record(0), (LineElementEnds{0, {1100, 1050}, {3100, 1050}})) << "the record moves at once";
    EXPECT_EQ(m.draw, record(0));
    EXPECT_TRUE(m.repaintLines);
    m = moveOverBackground(st, {2000, 2010});
    EXPECT_EQ(record(0), (LineElementEnds{0, {1000, 2000}, {3000, 2000}}));

    EXPECT_EQ(releaseBackground(st, {2000, 2010}), std::nullopt) << "the release only ends the move";
    EXPECT_EQ(record(0), (LineElementEnds{0, {1000, 2000}, {3000, 2000}}));
    EXPECT_EQ(st.flgMoveLin, 0);
    EXPECT_EQ(st.MousePointer, PointerArrow);
    EXPECT_EQ(st.flgChange, 0);
}

// Whichever end is grabbed, the one that stayed becomes the start and the dragged one the end.
TEST_F(LineDrag, TheFixedEndBecomesTheStart)
{
    struct Case {
        TwipsPoint press;
        TwipsPoint fix;
        LineElementEnds after;
    } cases[] = {
        {{2990, 1010}, {1000, 1000}, {0, {1000, 1000}, {2500, 500}}},  // the end point
        {{1010, 1010}, {3000, 1000}, {0, {3000, 1000}, {2500, 500}}},  // the start point: roles swap
    };
    for (const Case& c : cases) {
        setLine(0, {1000, 1000}, {3000, 1000});
        ASSERT_EQ(grab(c.press), PressResult::Started);
        EXPECT_EQ(st.stsLine, 1);
        EXPECT_EQ((TwipsPoint{st.FixX, st.FixY}), c.fix);

        const BackgroundMove m = moveOverBackground(st, {2500, 500});
        EXPECT_EQ(m.draw, (LineElementEnds{0, c.fix, {2500, 500}}));
        EXPECT_EQ(record(0), (LineElementEnds{0, {1000, 1000}, {3000, 1000}})) << "the record waits";
        EXPECT_EQ((TwipsPoint{st.MovX, st.MovY}), (TwipsPoint{2500, 500}));

        EXPECT_EQ(releaseBackground(st, {2500, 500}), c.after);
        EXPECT_EQ(record(0), c.after);
        EXPECT_EQ(st.stsLine, 0);
        EXPECT_EQ(st.MousePointer, PointerArrow);
    }
    EXPECT_EQ(st.flgChange, 0);
}

TEST_F(LineDrag, AReleaseWithin10TwipsOfTheFixedEndIsRefused)
{
    struct Case {
        TwipsPoint release;
        bool taken;
    } cases[] = {
        {{1010, 990}, false},   // 10 each way: refused
        {{1000, 1000}, false},  // onto the fixed end
        {{1010.5f, 1000}, true},
        {{1000, 989}, true},
    };
    for (const Case& c : cases) {
        setLine(0, {1000, 1000}, {3000, 1000});
        ASSERT_EQ(grab({2990, 1000}), PressResult::Started);
        moveOverBackground(st, {1005, 1005});
        const std::optional<LineElementEnds> shown = releaseBackground(st, c.release);
        const LineElementEnds expected =
            c.taken ? LineElementEnds{0, {1000, 1000}, c.release} : LineElementEnds{0, {1000, 1000}, {3000, 1000}};
        EXPECT_EQ(record(0), expected) << c.release.x << ", " << c.release.y;
        // The element goes back to where the record is, also after a refusal.
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(st.stsLine, 0);
    }
}

TEST_F(LineDrag, APressAndReleaseWithoutMovingPutsTheEndAtThePressPoint)
{
    ASSERT_EQ(grab({3030, 1020}), PressResult::Started);
    releaseBackground(st, {3030, 1020});
    EXPECT_EQ(record(0), (LineElementEnds{0, {1000, 1000}, {3030, 1020}}));

    // A line shorter than the end squares: the start is grabbed and the press lies within 10
    // twips of the other end, so nothing changes.
    setLine(0, {1000, 1000}, {1012, 1000});
    ASSERT_EQ(grab({1005, 1005}), PressResult::Started);
    EXPECT_FALSE(st.flgNearEnd);
    releaseBackground(st, {1005, 1005});
    EXPECT_EQ(record(0), (LineElementEnds{0, {1000, 1000}, {1012, 1000}}));
}

TEST_F(LineDrag, TheRightButtonOverALineMakesItTheEditTarget)
{
    setLine(1, {1000, 2000}, {3000, 2000});
    moveOverBackground(st, {2000, 2010});
    EXPECT_EQ(pressBackground(st, ButtonRight, {2000, 2010}), PressResult::OpenProperty);
    EXPECT_EQ(st.SelectedKind, 2);
    EXPECT_EQ(st.SelectedLin, 1);
    EXPECT_EQ(st.flgMoveLin, 0);
    EXPECT_EQ(st.stsLine, 0);
    EXPECT_EQ(releaseBackground(st, {2000, 2010}), std::nullopt);
    EXPECT_EQ(record(1), (LineElementEnds{1, {1000, 2000}, {3000, 2000}}));

    // Away from every line neither button does anything.
    st.SelectedLin = 0;
    moveOverBackground(st, {2000, 1500});
    EXPECT_EQ(pressBackground(st, ButtonRight, {2000, 1500}), PressResult::Nothing);
    EXPECT_EQ(pressBackground(st, ButtonLeft, {2000, 1500}), PressResult::Nothing);
    EXPECT_EQ(st.SelectedLin, 0);
    // Nor does the middle button on a line.
    moveOverBackground(st, {2000, 1010});
    EXPECT_EQ(pressBackground(st, ButtonMiddle, {2000, 1010}), PressResult::Nothing);
    EXPECT_EQ(st.flgChange, 0);
}

// CurrLin outlives a new layout; a press in a stale mode must not touch a record that is gone.
TEST_F(LineDrag, APressForALineNoLongerThereDoesNothing)
{
    moveOverBackground(st, {2000, 1010});
    st.NumLin = 0;
    EXPECT_EQ(pressBackground(st, ButtonLeft, {2000, 1010}), PressResult::Nothing);
    EXPECT_EQ(st.flgMoveLin, 0);
}

TEST_F(LineDrag, AnAddedLineCanBeGrabbed)
{
    st = State{};
    const std::optional<int> i = addLine(st, cardRect(Mm{91.5f}, Mm{55}));
    ASSERT_EQ(i, 0);
    EXPECT_EQ(record(0), (LineElementEnds{0, {1320, 3520}, {3920, 3520}}));
    EXPECT_EQ(st.DataLin[0].Width, 1);
    EXPECT_EQ(st.DataLin[0].Color, 0);
    EXPECT_EQ(st.flgChange, 0);
    moveOverBackground(st, {2600, 3530});
    EXPECT_EQ(st.MousePointer, PointerMove);
}
