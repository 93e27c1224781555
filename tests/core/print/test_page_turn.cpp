// A sheet held turned (upright cards on A4 held across): its points are turned a quarter
// clockwise onto the upright page, net of the printer's offsets, which belong to the page; the
// composer places every card as on any sheet and hands the surface the turn; the profile's scales
// stretch the page along the page's own axes; the outline and the check for a card on the paper
// follow the same turn.
#include "core/print/composer.h"
#include "core/print/model_view.h"
#include "core/print/outline.h"
#include "core/print/page_turn.h"
#include "core/print/print_run.h"
#include "core/print/scaled_surface.h"
#include "print_fixture.h"

#include <gtest/gtest.h>

using namespace pomelda;
using pomelda::test::PrintFixture;

namespace {

struct PageTurnTest : PrintFixture {
    // The sheet of 「A4横 縦型名刺10面 55×91」: five upright cards across, two down.
    void uprightSheet()
    {
        st.paper = {"A4横", 297, 210};
        st.Landscape = true;
        sheet("14", "11", "55", "91", "5", "2", "0", "0");
    }
};

// Points within a hundredth of a twip (the turn works in double precision).
void expectNear(TwipsPoint got, TwipsPoint want)
{
    EXPECT_NEAR(got.x, want.x, 0.01) << "x";
    EXPECT_NEAR(got.y, want.y, 0.01) << "y";
}

}  // namespace

TEST_F(PageTurnTest, AQuarterTurnClockwiseNetOfTheOffsets)
{
    uprightSheet();
    // Without offsets: the sheet's corner (0, 0) lands at the page's top-right corner (210 mm
    // across), the sheet's far corner (297, 210) at the page's bottom-left.
    PrinterOffsets none;
    const PageTurn t = pageTurn(st, none);
    ASSERT_TRUE(t.turned());
    expectNear(t.point({0, 0}), {11907, 0});
    expectNear(t.point({297 * 56.7f, 210 * 56.7f}), {0, 16839.9f});
    // The sheet's top edge runs down the page's right edge; its left edge along the page's top.
    expectNear(t.point({297 * 56.7f, 0}), {11907, 16839.9f});
    expectNear(t.point({0, 210 * 56.7f}), {0, 0});

    // With the printer's offsets (left 3 mm, top 2 mm), as the composer subtracts them: slot 0's
    // contents start 1.5 mm right of and 0.5 mm below the slot's corner, at (11 - 3 + 1.5,
    // 14 - 2 + 0.5) = (9.5, 12.5) mm = (538.65, 708.75) twips. On the paper held turned that is
    // (12.5, 14.5) mm from its corner; on the page (210 - 14.5, 12.5) = (195.5, 12.5) mm from the
    // paper's corner, and less the offsets (192.5, 10.5) mm = (10914.75, 595.35) twips.
    PrinterOffsets offsets;
    offsets.AdjustX = 3;
    offsets.AdjustY = 2;
    const PageTurn o = pageTurn(st, offsets);
    expectNear(o.point({538.65f, 708.75f}), {10914.75f, 595.35f});
    // Back again, exactly where it was.
    expectNear(o.inverse().point(o.point({538.65f, 708.75f})), {538.65f, 708.75f});
    // A box of the sheet covers the turned box: slot 0 (55 x 91 mm at (8, 12) mm net).
    const TwipsRect box = o.box({8 * 56.7f, 12 * 56.7f, 55 * 56.7f, 91 * 56.7f});
    EXPECT_NEAR(box.left, (210 - 14 - 91 - 3) * 56.7, 0.01);
    EXPECT_NEAR(box.top, (11 - 2) * 56.7, 0.01);
    EXPECT_NEAR(box.width, 91 * 56.7, 0.01);
    EXPECT_NEAR(box.height, 55 * 56.7, 0.01);
}

TEST_F(PageTurnTest, ASheetHeldUprightIsNotTurned)
{
    // However its paper lies: a layout on A4横 of today is printed on a landscape page, as ever.
    for (const Paper& p : {Paper{"A4", 210, 297}, Paper{"A4横", 297, 210}}) {
        st.paper = p;
        st.Landscape = false;
        const PageTurn t = pageTurn(st, st);
        EXPECT_FALSE(t.turned());
        EXPECT_EQ(t.point({123.25f, -7.5f}), (TwipsPoint{123.25f, -7.5f}));
        EXPECT_EQ(t.box(TwipsRect{1.1f, 2.2f, 3.3f, 4.4f}), (TwipsRect{1.1f, 2.2f, 3.3f, 4.4f}));
    }
    // Held turned, A4 and A4横 are the same sheet: its long side across.
    st.Landscape = true;
    st.paper = {"A4", 210, 297};
    EXPECT_EQ(heldSheet(st).width, 297);
    EXPECT_EQ(heldSheet(st).height, 210);
    const PageTurn onA4 = pageTurn(st, st);
    st.paper = {"A4横", 297, 210};
    EXPECT_EQ(pageTurn(st, st), onA4);
}

TEST_F(PageTurnTest, TheComposerPlacesTheCardOnTheSheetAndTurnsThePage)
{
    // The same card on the sheet held upright and turned: the same calls, points of the sheet,
    // and the turn handed to the surface for every card.
    uprightSheet();
    addString("山田太郎").Top = 10;
    addLine(1000, 500, 2000, 500, 2);
    st.StartPos = 7;
    st.Landscape = false;
    print();
    const std::string upright = printer.transcript();
    EXPECT_EQ(printer.turnsGiven, 0);

    printer = RecordingSurface{};
    st.Landscape = true;
    print();
    EXPECT_EQ(printer.transcript(), upright);
    EXPECT_EQ(printer.turnsGiven, 1);
    EXPECT_EQ(printer.turn, pageTurn(st, st));
}

TEST_F(PageTurnTest, TheScalesStretchThePageAlongItsOwnAxes)
{
    uprightSheet();
    st.AdjustX = 3;
    st.AdjustY = 2;
    st.ScaleX = 0.99f;
    st.ScaleY = 1.02f;
    const PageTurn t = pageTurn(st, st);
    ScaledSurface scaled(printer, st.ScaleX, st.ScaleY);
    scaled.setPageTurn(t);
    EXPECT_EQ(printer.turn, t);
    // A point of the sheet is passed on so that, turned, it lands where the page's scales put
    // the turned point: (10914.75 x 0.99, 595.35 x 1.02).
    const TwipsPoint q{538.65f, 708.75f};
    scaled.line(q, {q.x + 1000, q.y}, 0);
    ASSERT_EQ(printer.calls.size(), 1u);
    expectNear(t.point(printer.calls[0].from), {10914.75f * 0.99f, 595.35f * 1.02f});
    // A line across the sheet runs down the page, 1000 twips scaled by the page's y scale.
    const TwipsPoint a = t.point(printer.calls[0].from);
    const TwipsPoint b = t.point(printer.calls[0].to);
    EXPECT_NEAR(a.x, b.x, 0.01);
    EXPECT_NEAR(b.y - a.y, 1020, 0.01);
    // The current position likewise, each coordinate on its own, and read back as it was set.
    scaled.setCurrentX(q.x);
    scaled.setCurrentY(q.y);
    expectNear(t.point({printer.currentX(), printer.currentY()}), {10914.75f * 0.99f, 595.35f * 1.02f});
    EXPECT_NEAR(scaled.currentX(), q.x, 0.01);
    EXPECT_NEAR(scaled.currentY(), q.y, 0.01);
}

TEST_F(PageTurnTest, TheOutlineAndTheCheckForACardOnThePaperTurnWithTheSheet)
{
    uprightSheet();
    EXPECT_EQ(printOutline(st, printer), 10);
    EXPECT_EQ(printer.turn, pageTurn(st, st));
    // The outline's sides are the slots of the sheet; turned, slot 4 (the fifth across) lies
    // at the top of the page: (210 - 14 - 91, 11 + 4 x 55) mm.
    const TwipsRect slot4 = slotOnPage(st, 4);
    EXPECT_NEAR(slot4.left, 105 * 56.7, 0.01);
    EXPECT_NEAR(slot4.top, 231 * 56.7, 0.01);
    EXPECT_NEAR(slot4.width, 91 * 56.7, 0.01);
    EXPECT_NEAR(slot4.height, 55 * 56.7, 0.01);

    // An upright A4 page that prints 200 x 287 mm: slot 4 is 231 mm across the sheet, beyond
    // the page's width held upright, yet on the page once the sheet is turned.
    printer.printable = {0, 0, 200 * 56.7f, 287 * 56.7f};
    EXPECT_TRUE(anyCardOnPaper(st, printer, 4));
    st.Landscape = false;
    EXPECT_FALSE(anyCardOnPaper(st, printer, 4));
}

// The back page of a sheet held turned. The printer takes A4 upright, so a turn about its long
// edge mirrors the page across: the back of the card whose front lies at page x in [a, b] lies
// at [210 - b, 210 - a] on the back page, at the same height. On the sheet as held that is a
// mirror of the rows. Each page is then net of its own offsets, which are the page's as the
// printer takes it: the front's (3, 2) mm and the back's (-1.5, 4) mm.
TEST_F(PageTurnTest, TheBackOfATurnedSheetIsMirroredAcrossTheUprightPage)
{
    uprightSheet();
    st.AdjustX = 3;
    st.AdjustY = 2;
    st.BackAdjustX = -1.5f;
    st.BackAdjustY = 4;
    const float tw = 56.7f;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 5; ++column) {
            const int front = row * 5 + column;
            // The front card on the sheet as held, from the paper's corner: (11 + 55 c, 14 + 91 r),
            // 55 x 91. On the upright page: x from 210 - (14 + 91 r) - 91, y from 11 + 55 c,
            // 91 across and 55 down.
            const float frontLeft = 210 - (14 + 91 * row) - 91;
            const float top = 11 + 55 * column;
            const TwipsRect f = slotOnPage(st, front, Side::Front);
            EXPECT_NEAR(f.left, (frontLeft - 3) * tw, 0.5) << front;
            EXPECT_NEAR(f.top, (top - 2) * tw, 0.5) << front;
            EXPECT_NEAR(f.width, 91 * tw, 0.5);
            EXPECT_NEAR(f.height, 55 * tw, 0.5);

            // Its back: the mirror across the page, the row mirrored on the sheet.
            const int back = backingSlot(st, front);
            EXPECT_EQ(back, (1 - row) * 5 + column) << front;
            const TwipsRect b = slotOnPage(st, back, Side::Back);
            EXPECT_NEAR(b.left, (210 - (frontLeft + 91) + 1.5f) * tw, 0.5) << front;
            EXPECT_NEAR(b.top, (top - 4) * tw, 0.5) << front;
            EXPECT_NEAR(b.width, 91 * tw, 0.5);
            EXPECT_NEAR(b.height, 55 * tw, 0.5);
        }
    }

    // The composer hands the surface the back page's own turn for a back card.
    addString("Taro Yamada");
    showSide(st, Side::Back);
    addString("Taro Yamada");
    showSide(st, Side::Front);
    printer = RecordingSurface{};
    ModelCardView view(st);
    PrnEach(st, printer, view, progress, Side::Back);
    EXPECT_EQ(printer.turn, pageTurn(st, pageOffsets(st, Side::Back)));
    EXPECT_NE(printer.turn, pageTurn(st, st));
}
