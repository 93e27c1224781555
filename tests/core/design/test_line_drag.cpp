#include "core/design/adding.h"
#include "core/design/card.h"
#include "core/design/editor.h"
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
    // The new ends a release gives, if any.
    static std::optional<LineElementEnds> moved(const BackgroundRelease& r)
    {
        if (!r.moved) {
            return std::nullopt;
        }
        const LinItem& l = r.moved->record;
        return LineElementEnds{r.moved->index, {l.x1, l.y1}, {l.x2, l.y2}};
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

// The element follows the pointer from the press; the record waits for the release.
TEST_F(LineDrag, AWholeLineMovesAtTheRelease)
{
    ASSERT_EQ(grab({2000, 1010}), PressResult::Started);
    EXPECT_EQ(st.flgMoveLin, 1);

    BackgroundMove m = moveOverBackground(st, {2100, 1060});
    EXPECT_EQ(m.draw, (LineElementEnds{0, {1100, 1050}, {3100, 1050}}));
    EXPECT_TRUE(m.repaintLines);
    m = moveOverBackground(st, {2000, 2010});
    EXPECT_EQ(m.draw, (LineElementEnds{0, {1000, 2000}, {3000, 2000}}));
    EXPECT_EQ(record(0), (LineElementEnds{0, {1000, 1000}, {3000, 1000}}));

    const BackgroundRelease r = releaseBackground(st, {2000, 2010});
    EXPECT_EQ(moved(r), (LineElementEnds{0, {1000, 2000}, {3000, 2000}}));
    EXPECT_EQ(r.draw, moved(r));
    EXPECT_EQ(r.moved->record.Width, st.DataLin[0].Width);
    EXPECT_EQ(record(0), (LineElementEnds{0, {1000, 1000}, {3000, 1000}})) << "the editor writes it";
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
        ASSERT_EQ(grab(c.press), PressResult::Started);
        EXPECT_EQ(st.stsLine, 1);
        EXPECT_EQ((TwipsPoint{st.FixX, st.FixY}), c.fix);

        const BackgroundMove m = moveOverBackground(st, {2500, 500});
        EXPECT_EQ(m.draw, (LineElementEnds{0, c.fix, {2500, 500}}));
        EXPECT_EQ((TwipsPoint{st.MovX, st.MovY}), (TwipsPoint{2500, 500}));

        const BackgroundRelease r = releaseBackground(st, {2500, 500});
        EXPECT_EQ(moved(r), c.after);
        EXPECT_EQ(r.draw, c.after);
        EXPECT_EQ(record(0), (LineElementEnds{0, {1000, 1000}, {3000, 1000}})) << "the editor writes it";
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
        ASSERT_EQ(grab({2990, 1000}), PressResult::Started);
        moveOverBackground(st, {1005, 1005});
        const BackgroundRelease r = releaseBackground(st, c.release);
        const LineElementEnds taken{0, {1000, 1000}, c.release};
        EXPECT_EQ(moved(r), c.taken ? std::optional(taken) : std::nullopt) << c.release.x << ", " << c.release.y;
        // The element goes back to where the record is, also after a refusal.
        EXPECT_EQ(r.draw, c.taken ? taken : record(0));
        EXPECT_EQ(st.stsLine, 0);
    }
}

// A press and a release at the same point is a click, not a drag: the line stays as it is, its
// ends in the order they were.
TEST_F(LineDrag, AClickChangesNoLine)
{
    for (const TwipsPoint p : {TwipsPoint{3030, 1020}, TwipsPoint{1010, 1010}, TwipsPoint{2000, 1010}}) {
        ASSERT_EQ(grab(p), PressResult::Started);
        const BackgroundRelease r = releaseBackground(st, p);
        EXPECT_FALSE(r.moved) << p.x;
        EXPECT_EQ(r.draw, record(0));
    }
    // Nor does an end dragged away and back to where it was pressed.
    ASSERT_EQ(grab({3030, 1020}), PressResult::Started);
    moveOverBackground(st, {2000, 2000});
    EXPECT_FALSE(releaseBackground(st, {3030, 1020}).moved);
    // A whole line moved away and back.
    ASSERT_EQ(grab({2000, 1010}), PressResult::Started);
    moveOverBackground(st, {2500, 1500});
    EXPECT_FALSE(releaseBackground(st, {2000, 1010}).moved);
    EXPECT_EQ(record(0), (LineElementEnds{0, {1000, 1000}, {3000, 1000}}));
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
    const BackgroundRelease r = releaseBackground(st, {2000, 2010});
    EXPECT_FALSE(r.draw);
    EXPECT_FALSE(r.moved);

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
    Editor e(st);
    ASSERT_EQ(e.addLine(newLine(cardRect(Mm{91.5f}, Mm{55}))), 0);
    EXPECT_EQ(record(0), (LineElementEnds{0, {1320, 3520}, {3920, 3520}}));
    EXPECT_EQ(st.DataLin[0].Width, 1);
    EXPECT_EQ(st.DataLin[0].Color, 0);
    EXPECT_EQ(st.flgChange, 0);
    moveOverBackground(st, {2600, 3530});
    EXPECT_EQ(st.MousePointer, PointerMove);
}
