#include "core/print/calibration_mark.h"
#include "core/print/composer.h"
#include "core/printer/profile.h"
#include "print_fixture.h"

#include <gtest/gtest.h>

using namespace pomelda;
using namespace pomelda::test;
using Kind = RecordedCall::Kind;

namespace {

struct Scale : PrintFixture {};

}  // namespace

// 1.005 across 180 mm: the far corner lands 0.9 mm further out. Positions scale about the
// drawing origin; the pen, the font and a picture's squares keep their sizes.
TEST_F(Scale, MovesEveryPositionAndNoSize)
{
    sheetAtOrigin();
    StrItem& s = addString("A");
    s.Left = 180;
    s.Top = 100;
    addLine(200, 90, 200 + 180 * TwipPerMm, 90 + 100 * TwipPerMm, 2);
    addPicture(1500, 1200, 150, 90);
    print();
    const RecordingSurface plain = printer;

    printer.calls.clear();
    st.ScaleX = 1.005f;
    st.ScaleY = 0.99f;
    print();

    const float farX = 180 * TwipPerMm;
    const auto line = printer.of(Kind::Line).at(0);
    EXPECT_NEAR((line.to.x - farX) / TwipPerMm, 0.9f, 1e-3f);
    EXPECT_NEAR((line.to.y - 100 * TwipPerMm) / TwipPerMm, -1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(line.from.x, 0);
    EXPECT_FLOAT_EQ(line.from.y, 0);
    EXPECT_EQ(line.pen, plain.of(Kind::Line).at(0).pen);

    const auto text = printer.of(Kind::Print).back();
    EXPECT_NEAR((text.at.x - farX) / TwipPerMm, 0.9f, 1e-3f);
    EXPECT_EQ(text.font, plain.of(Kind::Print).back().font);

    const SquarePicture p = printer.of(Kind::Squares).at(0).picture;
    const SquarePicture p0 = plain.of(Kind::Squares).at(0).picture;
    EXPECT_FLOAT_EQ(p.origin.x, p0.origin.x * 1.005f);
    EXPECT_FLOAT_EQ(p.origin.y, p0.origin.y * 0.99f);
    EXPECT_EQ(p.squareWidth, p0.squareWidth);
    EXPECT_EQ(p.squareHeight, p0.squareHeight);
}

// A profile without scales, or with an unknown key, prints exactly the calls of the offsets
// alone.
TEST_F(Scale, AProfileWithoutScalesPrintsAsBefore)
{
    sheet("10", "10", "91", "55", "2", "5");
    addString("A").Left = 20;
    addLine(200, 90, 2000, 90);
    addPicture(1500, 1200, 150, 90);
    st.AdjustY = 3;
    st.AdjustX = 4.5f;
    print();
    const std::string before = printer.transcript();

    static_cast<PrinterOffsets&>(st) = PrinterOffsets{};
    dir.writeSjis("P.Prn", {"上余白=3", "奥余白=8", "左余白=4.5"});
    st.XNamePrn = "P";
    ASSERT_TRUE(loadProfile(st));
    printer = RecordingSurface{};
    print();
    EXPECT_EQ(printer.transcript(), before);
}

// The near L's corner is the drawing origin; the far L's corner stands 10 mm inside the far
// corner of the printable area, its arms running back towards the origin; one page, portrait.
TEST_F(Scale, TheMarkHasTwoCorners)
{
    printer.printable = {0, 0, 11000, 16000};
    const TwipsPoint far = printCalibrationMark(st, printer);
    EXPECT_EQ(far, (TwipsPoint{11000 - 567, 16000 - 567}));
    EXPECT_EQ(printer.transcript(), "portrait\n"
                                    "line (0, 0) (500, 0) color 0 pen 1\n"
                                    "line (0, 0) (0, 500) color 0 pen 1\n"
                                    "line (10433, 15433) (9933, 15433) color 0 pen 1\n"
                                    "line (10433, 15433) (10433, 14933) color 0 pen 1\n"
                                    "end document\n");

    // Through the scales, as every print: the near corner stays at the origin.
    printer.calls.clear();
    st.ScaleX = 1.005f;
    st.ScaleY = 1.005f;
    printCalibrationMark(st, printer);
    const auto lines = printer.of(Kind::Line);
    EXPECT_EQ(lines[0].from, (TwipsPoint{0, 0}));
    EXPECT_FLOAT_EQ(lines[2].from.x, far.x * 1.005f);
    EXPECT_FLOAT_EQ(lines[2].from.y, far.y * 1.005f);
}

TEST(ScaleFromMeasure, UndoesWhatThePrinterStretched)
{
    struct Case {
        float span, measured, current;
        std::optional<float> scale;
    } cases[] = {
        {180, 180, 1, 1.0f},
        {180, 179.1f, 1, 180 / 179.1f},  // too narrow: scaled up
        {180, 180.9f, 1, 180 / 180.9f},  // too wide: scaled down
        {180, 180, 1.005f, 1.005f},      // a scale in force that took: it stays
        {180, 0, 1, std::nullopt},
        {180, -3, 1, std::nullopt},
        {0, 180, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = scaleFromMeasure(c.span, c.measured, c.current);
        ASSERT_EQ(got.has_value(), c.scale.has_value()) << c.measured;
        if (got) {
            EXPECT_FLOAT_EQ(*got, *c.scale) << c.measured;
        }
    }
}

namespace {

struct Store : PrintFixture {
    // 設 定 with the four boxes, from a mark on a page of `paperWidth` x 297 mm whose far corner
    // lies 180 mm across and 270 mm down, printed with scales of 1.
    std::optional<CalibrationBox> store(const std::string (&boxes)[CalibrationBoxCount], float paperWidth = 210)
    {
        const PrintedMark mark{{180 * TwipPerMm, 270 * TwipPerMm}, 1, 1, paperWidth, 297};
        return storeCalibration(st, boxes, mark);
    }
};

}  // namespace

// The origin must lie on the paper the printer prints on, and the scales within a tenth of 1,
// both ends included; anything else is refused with why, storing nothing.
TEST_F(Store, RefusesMeasuresNoPrinterGives)
{
    struct Case {
        std::string boxes[CalibrationBoxCount];
        float paperWidth;
        std::optional<CalibrationBox> fault;
        const char* message;
    } cases[] = {
        {{"0", "0", "", ""}, 210, std::nullopt, nullptr},
        {{"296.9", "209.9", "", ""}, 210, std::nullopt, nullptr},
        {{"5", "212", "", ""}, 215.9f, std::nullopt, nullptr},  // on US Letter
        {{"5", "212", "", ""},
         210,
         NearLeft,
         "左上の角の位置が用紙の外になります。「左から」には0mm以上210mm未満の値を入力してください。"},
        {{"5", "216", "", ""},
         215.9f,
         NearLeft,
         "左上の角の位置が用紙の外になります。「左から」には0mm以上215.9mm未満の値を入力してください。"},
        {{"-0.1", "3", "", ""},
         210,
         NearTop,
         "左上の角の位置が用紙の外になります。「上から」には0mm以上297mm未満の値を入力してください。"},
        // 270 / 300 = 0.9 and 180 / 163.63... = 1.1: at the ends, still a working printer.
        {{"0", "0", "300", "163.6364"}, 210, std::nullopt, nullptr},
        {{"0", "0", "301", "180"},
         210,
         FarTop,
         "右下の角の位置から求めた縦の倍率(0.897)が、プリンタの倍率として考えられる0.9から1.1の範囲にありませ"
         "ん。右下の角の位置を測り直してください。"},
        {{"0", "0", "270", "163"},
         210,
         FarLeft,
         "右下の角の位置から求めた横の倍率(1.104)が、プリンタの倍率として考えられる0.9から1.1の範囲にありませ"
         "ん。右下の角の位置を測り直してください。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.boxes[0] + " " + c.boxes[1] + " " + c.boxes[2] + " " + c.boxes[3]);
        st = State{};
        attach(st);
        st.AdjustY = 1.5f;
        ui.messages.clear();
        EXPECT_EQ(store(c.boxes, c.paperWidth), c.fault);
        if (c.fault) {
            EXPECT_EQ(ui.messages, std::vector<std::string>{c.message});
            EXPECT_EQ(st.AdjustY, 1.5f);
            EXPECT_EQ(st.ScaleX, 1.0f);
            EXPECT_EQ(st.ScaleY, 1.0f);
        } else {
            EXPECT_TRUE(ui.messages.empty());
        }
    }
}

// Without a mark whose page is known, the near corner is checked against A4; the far boxes
// need a mark, and say where a printer is chosen.
TEST_F(Store, WithoutAMark)
{
    const std::string onLetter[CalibrationBoxCount] = {"5", "212", "", ""};
    EXPECT_EQ(storeCalibration(st, onLetter, std::nullopt), std::optional<CalibrationBox>(NearLeft));
    ui.messages.clear();
    const std::string far[CalibrationBoxCount] = {"5", "3", "280", "190"};
    EXPECT_EQ(storeCalibration(st, far, std::nullopt), std::optional<CalibrationBox>(FarTop));
    EXPECT_EQ(ui.messages,
              std::vector<std::string>{"右下の角の位置を使うには、カギ形を印刷するプリンタが必要です。[ 印 刷 ] "
                                       "か [ﾃｽﾄ印刷] の画面の [ﾌﾟﾘﾝﾀ設定] でプリンタを選んでください。"});
    const std::string near[CalibrationBoxCount] = {"５", "３　", "", ""};
    EXPECT_EQ(storeCalibration(st, near, std::nullopt), std::nullopt);
    EXPECT_EQ(st.AdjustY, 5.0f);
    EXPECT_EQ(st.AdjustX, 3.0f);
}
