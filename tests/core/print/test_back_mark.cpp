// The back's calibration mark: where it is drawn on a back page, and the back page's offsets
// worked out from where the user finds it, for printers that put the back page elsewhere than
// the front.

#include "core/base/numbers.h"
#include "core/print/calibration_mark.h"
#include "print_fixture.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace pomelda;
using namespace pomelda::test;
using Kind = RecordedCall::Kind;

namespace {

struct BackMark : PrintFixture {
    // A printer whose back page has its drawing origin `originX` mm from the back's left edge and
    // `originY` mm from its top edge (as the user sees the back), and draws the mark at the size
    // it was drawn: where the corner lands, measured from the back's top and right edges.
    static std::pair<float, float> measure(const PrintedBackMark& mark, float originY, float originX)
    {
        const float fromLeft = originX + mark.corner.x / TwipPerMm;
        return {originY + mark.corner.y / TwipPerMm, mark.paperWidth - fromLeft};
    }
    static std::string text(float v) { return fmtGeneral(v); }
};

}  // namespace

// The mirror of the front's near L, 10 mm in: on A4 with the front's offsets 5 down and 4
// across, the corner should land 15 mm below the back's top edge and 14 mm left of its right
// edge (196 mm from its left edge); with no back offsets yet the back page is drawn by the
// front's, so the corner is drawn at 192 mm across and 10 mm down, its arms running left and down.
TEST_F(BackMark, IsTheMirrorOfTheFrontsNearCorner)
{
    st.AdjustY = 5;
    st.AdjustX = 4;
    const PrintedBackMark mark = printBackCalibrationMark(st, printer, 210, 297);
    EXPECT_FLOAT_EQ(mark.corner.x, 192 * TwipPerMm);
    EXPECT_FLOAT_EQ(mark.corner.y, 10 * TwipPerMm);
    EXPECT_EQ(printer.transcript(), "portrait\n"
                                    "line (10886.4, 567) (10386.4, 567) color 0 pen 1\n"
                                    "line (10886.4, 567) (10886.4, 1067) color 0 pen 1\n"
                                    "end document\n");

    // With back offsets of its own the page is drawn by them; through the scales as every print.
    printer.calls.clear();
    st.BackAdjustY = 7;
    st.BackAdjustX = 7;
    st.ScaleX = 1.005f;
    const PrintedBackMark again = printBackCalibrationMark(st, printer, 210, 297);
    EXPECT_FLOAT_EQ(again.corner.x, 189 * TwipPerMm);
    EXPECT_FLOAT_EQ(again.corner.y, 8 * TwipPerMm);
    EXPECT_FLOAT_EQ(printer.of(Kind::Line).at(0).from.x, 189 * TwipPerMm * 1.005f);

    // A paper the printer does not tell is A4.
    EXPECT_EQ(backMarkOnPage(st, 0, 0).paperWidth, 210);
    EXPECT_EQ(backMarkOnPage(st, 0, 0).paperHeight, 297);
}

// The worked cases: a printer that puts the back page 3 mm right of and 2 mm below the front's
// (its back origin at 7 and 7), one that puts it 3.5 mm left and 4 mm up, on Letter paper, and a
// second calibration of back offsets that were wrong. The user's measures give the back origin;
// the mark printed again by them lands where it should, 15 mm down and 14 mm from the right.
TEST_F(BackMark, StoresOffsetsThatPutTheMarkWhereItShouldBe)
{
    struct Case {
        const char* name;
        float paperWidth, paperHeight;
        std::optional<float> backY, backX;  // the profile's back offsets before
        float originY, originX;             // where this printer's back origin is
        float measuredTop, measuredRight;   // what the user finds
    } cases[] = {
        {"3 mm right and 2 mm low", 210, 297, std::nullopt, std::nullopt, 7, 7, 17, 11},
        {"3.5 mm left and 4 mm up", 210, 297, std::nullopt, std::nullopt, 1, 0.5f, 11, 17.5f},
        {"Letter", 215.9f, 279.4f, std::nullopt, std::nullopt, 7, 7, 17, 11},
        {"back offsets that were wrong", 210, 297, 2, 9, 7, 7, 20, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        st = State{};
        attach(st);
        st.AdjustY = 5;
        st.AdjustX = 4;
        st.ScaleX = 0.995f;
        st.BackAdjustY = c.backY;
        st.BackAdjustX = c.backX;
        st.yy0 = 3;
        st.xx0 = 8;
        printer.calls.clear();
        const PrintedBackMark mark = printBackCalibrationMark(st, printer, c.paperWidth, c.paperHeight);
        const auto [top, right] = measure(mark, c.originY, c.originX);
        EXPECT_NEAR(top, c.measuredTop, 1e-3f);
        EXPECT_NEAR(right, c.measuredRight, 1e-3f);

        const std::string boxes[2] = {text(c.measuredTop), text(c.measuredRight)};
        ASSERT_EQ(storeBackCalibration(st, boxes, mark), std::nullopt);
        ASSERT_TRUE(st.BackAdjustY && st.BackAdjustX);
        EXPECT_NEAR(*st.BackAdjustY, c.originY, 1e-3f);
        EXPECT_NEAR(*st.BackAdjustX, c.originX, 1e-3f);
        // The front's offsets, the one scale of the printer and the net margins stay.
        EXPECT_EQ(st.AdjustY, 5);
        EXPECT_EQ(st.AdjustX, 4);
        EXPECT_EQ(st.ScaleX, 0.995f);
        EXPECT_EQ(st.ScaleY, 1);
        EXPECT_EQ(st.yy0, 3);
        EXPECT_EQ(st.xx0, 8);
        EXPECT_TRUE(ui.messages.empty());

        const auto [topAfter, rightAfter] =
            measure(printBackCalibrationMark(st, printer, c.paperWidth, c.paperHeight), c.originY, c.originX);
        EXPECT_NEAR(topAfter, 15, 1e-3f);
        EXPECT_NEAR(rightAfter, 14, 1e-3f);
    }
}

// Each box in turn; a measure off the paper, or one that puts the back page's origin off it, is
// refused with why, and nothing is stored.
TEST_F(BackMark, RefusesWhatNoPrinterGives)
{
    struct Case {
        const char* name;
        std::string top, right;
        CalibrationBox box;
        std::string message;
    } cases[] = {
        {"not numbers", "abc", "x", NearTop, "入力が不正です"},
        {"the second empty", "15", "", NearLeft, "入力が不正です"},
        {"below the paper", "297", "14", NearTop,
         "右上の角の位置が用紙の外になります。「上から」には0mm以上297mm未満の値を入力してください。"},
        {"right of the paper", "15", "-1", NearLeft,
         "右上の角の位置が用紙の外になります。「右から」には0mm以上210mm未満の値を入力してください。"},
        {"an origin above the paper", "9", "14", NearTop,
         "測った位置では、裏面の印刷基準位置が用紙の外になります。裏面の右上に印刷されたカギ形の角の位置を測り直して"
         "ください。"},
        {"an origin left of the paper", "15", "18.5", NearLeft,
         "測った位置では、裏面の印刷基準位置が用紙の外になります。裏面の右上に印刷されたカギ形の角の位置を測り直して"
         "ください。"},
    };
    st.AdjustY = 5;
    st.AdjustX = 4;
    // Drawn at 192 mm across and 10 mm down.
    const PrintedBackMark mark = backMarkOnPage(st, 210, 297);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        const std::string boxes[2] = {c.top, c.right};
        EXPECT_EQ(storeBackCalibration(st, boxes, mark), c.box);
        EXPECT_EQ(ui.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(st.BackAdjustY, std::nullopt);
        EXPECT_EQ(st.BackAdjustX, std::nullopt);
    }
    // Full-width digits, as the input method types them, are numbers.
    const std::string typed[2] = {"１７", "１１"};
    EXPECT_EQ(storeBackCalibration(st, typed, mark), std::nullopt);
    EXPECT_EQ(st.BackAdjustY, 7.0f);
    EXPECT_EQ(st.BackAdjustX, 7.0f);
}

// Back offsets a profile file may hold yet no printer has (1e30, 3e38): the mark is drawn off
// the paper (the surface leaves out what has no place), and a measure cannot come from it.
TEST_F(BackMark, WildBackOffsetsPrintNothingOnThePaper)
{
    st.BackAdjustY = 3e38f;
    st.BackAdjustX = 1e30f;
    const PrintedBackMark mark = printBackCalibrationMark(st, printer, 210, 297);
    EXPECT_LT(mark.corner.x, -1e30f);
    EXPECT_FALSE(std::isfinite(mark.corner.y));
    EXPECT_EQ(printer.of(Kind::EndDoc).size(), 1u);
    const std::string boxes[2] = {"15", "14"};
    EXPECT_EQ(storeBackCalibration(st, boxes, mark), NearTop);
    EXPECT_EQ(st.BackAdjustY, 3e38f);
}
