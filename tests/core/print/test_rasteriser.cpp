#include "core/print/composer.h"
#include "print_fixture.h"

#include <gtest/gtest.h>

using namespace pomelda;
using namespace pomelda::test;
using Kind = RecordedCall::Kind;

namespace {

constexpr int32_t White = 0xFFFFFF;
constexpr int32_t Red = 0x0000FF;

struct Rasteriser : PrintFixture {
    RasterArgs args(int32_t left, int32_t top, int32_t width, int32_t height, float x = 1000, float y = 500)
    {
        RasterArgs a;
        a.P_Left = left;
        a.P_Top = top;
        a.P_Width = width;
        a.P_Height = height;
        a.P_X = x;
        a.P_Y = y;
        return a;
    }
    void run(const PixelGrid& pixels, const RasterArgs& a, double perPixel = 15)
    {
        rasterise(st, printer, std::make_shared<const PixelGrid>(pixels), a, ScreenScale{perPixel, perPixel}, progress);
    }
};

// What `of` says of each square, row by row.
template <typename T, typename Of>
std::vector<T> squaresBy(const SquarePicture& p, Of of)
{
    std::vector<T> v;
    for (int32_t r = 0; r < p.height; ++r) {
        for (int32_t c = 0; c < p.width; ++c) {
            v.push_back(of(c, r));
        }
    }
    return v;
}

// The squares' colours and whether each is drawn, row by row.
std::vector<int32_t> colorsOf(const SquarePicture& p)
{
    return squaresBy<int32_t>(p, [&p](int32_t c, int32_t r) { return p.colorAt(c, r); });
}

std::vector<bool> drawnOf(const SquarePicture& p)
{
    return squaresBy<bool>(p, [&p](int32_t c, int32_t r) { return p.drawnAt(c, r); });
}

}  // namespace

// A 2 x 3 picture at screen pixel (10, 20), 15 twips a pixel, moved by (1000, 500).
TEST_F(Rasteriser, DrawsEveryPixelAsAScreenPixelsSquare)
{
    run(PixelGrid{2, 3, {Red, White, 1, 2, 3, 4}}, args(10, 20, 2, 3));
    const auto calls = printer.of(Kind::Squares);
    ASSERT_EQ(calls.size(), 1u);  // the whole picture in one call
    const SquarePicture& p = calls[0].picture;
    EXPECT_EQ(p.square(0, 0), (TwipsRect{1150, 800, 15, 15}));
    EXPECT_EQ(p.square(1, 2), (TwipsRect{1165, 830, 15, 15}));
    EXPECT_EQ(colorsOf(p), (std::vector<int32_t>{Red, White, 1, 2, 3, 4}));
    EXPECT_EQ(drawnOf(p), std::vector<bool>(6, true));  // white is drawn
    EXPECT_EQ(printer.calls.front().kind, Kind::ScaleTwips);
}

// Light grey and the pixels where the card shows through the picture are left out, so that
// what lies below prints; every other colour is drawn, white included.
TEST_F(Rasteriser, LeavesLightGreyAndClearPixelsOut)
{
    PixelGrid grid{4, 1, {LightGrey, 0xC0C0C1, White, White}};
    grid.clear = {false, false, true, false};
    run(grid, args(0, 0, 4, 1));
    ASSERT_EQ(printer.of(Kind::Squares).size(), 1u);
    EXPECT_EQ(drawnOf(printer.of(Kind::Squares)[0].picture), (std::vector<bool>{false, true, false, true}));

    printer.calls.clear();
    run(PixelGrid{2, 2, std::vector<int32_t>(4, LightGrey)}, args(0, 0, 2, 2));
    EXPECT_TRUE(printer.of(Kind::Squares).empty());  // an all-grey picture prints nothing

    // A wholly transparent picture prints nothing either.
    PixelGrid clear{2, 1, {White, White}};
    clear.clear = {true, true};
    run(clear, args(0, 0, 2, 1));
    EXPECT_TRUE(printer.of(Kind::Squares).empty());
}

TEST_F(Rasteriser, ShowsItsProgressRowByRow)
{
    run(PixelGrid{1, 3, {1, 2, 3}}, args(0, 7, 1, 3));
    EXPECT_EQ(progress.captions,
              (std::vector<std::string>{"処理中 ( 1/ 3）", "処理中 ( 2/ 3）", "処理中 ( 3/ 3）", ""}));
    EXPECT_EQ(progress.busy, (std::vector<bool>{true, false}));
}

// Rows that take less than a tenth of a second are captioned no faster than a person reads: the
// first row, then the row under way once 100 ms have passed, and the empty caption at the end
// whatever the clock says. A run that nobody watches makes no caption but the last.
TEST_F(Rasteriser, CaptionsAtARateAPersonCanRead)
{
    using std::chrono::milliseconds;
    const struct {
        milliseconds step;  // the time of one row
        std::vector<std::string> captions;
    } cases[] = {
        {milliseconds(0), {"処理中 ( 1/ 6）", ""}},
        {milliseconds(40), {"処理中 ( 1/ 6）", "処理中 ( 4/ 6）", ""}},
        {milliseconds(100),
         {"処理中 ( 1/ 6）", "処理中 ( 2/ 6）", "処理中 ( 3/ 6）", "処理中 ( 4/ 6）", "処理中 ( 5/ 6）",
          "処理中 ( 6/ 6）", ""}},
    };
    for (const auto& c : cases) {
        RecordingProgress timed;
        timed.step = c.step;
        rasterise(st, printer, std::make_shared<const PixelGrid>(PixelGrid{1, 6, {1, 2, 3, 4, 5, 6}}), args(0, 0, 1, 6),
                  ScreenScale{15, 15}, timed);
        EXPECT_EQ(timed.captions, c.captions) << c.step.count();
    }
    // The next picture's rows are captioned only once the interval has passed since the last.
    RecordingProgress timed;
    timed.step = milliseconds(30);
    for (int picture = 0; picture < 2; ++picture) {
        rasterise(st, printer, std::make_shared<const PixelGrid>(PixelGrid{1, 3, {1, 2, 3}}), args(0, 0, 1, 3),
                  ScreenScale{15, 15}, timed);
    }
    EXPECT_EQ(timed.captions, (std::vector<std::string>{"処理中 ( 1/ 3）", "", "処理中 ( 2/ 3）", ""}));

    struct Watched : QuietProgress {
        std::vector<std::string> captions;
        void setCaption(const std::string& text) override { captions.push_back(text); }
    } quiet;
    rasterise(st, printer, std::make_shared<const PixelGrid>(PixelGrid{1, 3, {1, 2, 3}}), args(0, 0, 1, 3),
              ScreenScale{15, 15}, quiet);
    EXPECT_EQ(quiet.captions, std::vector<std::string>{""});
}

TEST_F(Rasteriser, ZeroHeightDrawsNothing)
{
    run(PixelGrid{}, args(5, 5, 4, 0));
    EXPECT_TRUE(printer.of(Kind::Squares).empty());
    EXPECT_EQ(progress.captions, std::vector<std::string>{""});
    EXPECT_EQ(progress.busy, (std::vector<bool>{true, false}));
}

// Fewer pixels than asked for (a picture too large to sample) draw what there is, never beyond.
TEST_F(Rasteriser, DrawsNoMoreThanTheSamplingSurfaceHolds)
{
    run(PixelGrid{1, 1, {Red}}, args(0, 0, 1000, 1000));
    ASSERT_EQ(printer.of(Kind::Squares).size(), 1u);
    EXPECT_EQ(printer.of(Kind::Squares)[0].picture.width, 1);
    EXPECT_EQ(printer.of(Kind::Squares)[0].picture.height, 1);

    printer.calls.clear();
    run(PixelGrid{4, 4, {Red}}, args(0, 0, 4, 4));  // a grid without its pixels
    EXPECT_TRUE(printer.of(Kind::Squares).empty());
}

TEST_F(Rasteriser, TracesEveryPixelWhenTheLogIsOn)
{
    run(PixelGrid{1, 1, {Red}}, args(0, 0, 1, 1));  // the log is off: nothing to trace into
    traceOn();
    // A clear pixel is traced with the colour the card shows there, and not drawn.
    PixelGrid grid{3, 1, {Red, LightGrey, White}};
    grid.clear = {false, false, true};
    run(grid, args(10, 20, 3, 1, 1000.5f, 500), 14.5);
    EXPECT_EQ(trace(), (std::vector<std::string>{
                           "P_Left = 10, P_Top = 20, P_Width = 3, P_Height = 1, P_X = 1000.5",
                           "STX& = 14, STY& = 14",  // rounded, halves to the even neighbour
                           "I& = 20, J& = 10",
                           "RGBColor& = 255",
                           "J& * STX& = 140, I& * STY& = 280",
                           "I& = 20, J& = 11",
                           "RGBColor& = 12632256",
                           "I& = 20, J& = 12",
                           "RGBColor& = 16777215",
                       }));
}
