#include "core/design/alignment.h"
#include "core/print/composer.h"
#include "print_fixture.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <new>
#include <set>
#include <tuple>

using namespace pomelda;
using namespace pomelda::test;
using Kind = RecordedCall::Kind;

namespace {

struct Composer : PrintFixture {
    // Where the one string of the card was printed: the last print, after the fixed blank.
    RecordedCall printed() const { return printer.of(Kind::Print).back(); }
};

}  // namespace

// Margins 10 mm, offsets 3 mm: the sheet origin lies 8.5 mm and 7.5 mm in, fixed shifts
// included; a free string at Left = Top = 0 prints exactly at the slot origin.
TEST_F(Composer, PlacesTheCardAtItsSlot)
{
    st.AdjustX = 3;
    st.AdjustY = 3;
    sheet("10", "10mm", "91", "55", "2", "5", "2", "3");  // NextX 93, NextY 58
    addString("A");
    struct Case {
        int16_t cols;
        int16_t slot;
        float x0;
        float y0;
    } cases[] = {
        {2, 0, 481.95f, 425.25f},
        {2, 3, 481.95f + 93 * 56.7f, 425.25f + 58 * 56.7f},  // column 1, row 1
        {2, 4, 481.95f, 425.25f + 2 * 58 * 56.7f},
        {0, 2, 481.95f, 425.25f + 2 * 58 * 56.7f},  // no columns: one column, never a division by 0
        {-3, 1, 481.95f, 425.25f + 58 * 56.7f},
    };
    for (const auto& c : cases) {
        printer.calls.clear();
        st.ColLabel = c.cols;
        st.StartPos = c.slot;
        print();
        EXPECT_FLOAT_EQ(printed().at.x, c.x0) << "slot " << c.slot << " of " << c.cols;
        EXPECT_FLOAT_EQ(printed().at.y, c.y0) << "slot " << c.slot << " of " << c.cols;
        // The pre-cut card lies 1.5 mm left of and 0.5 mm above what the composer prints in it.
        const TwipsRect slot = slotOnPrinter(st, c.slot);
        EXPECT_NEAR(slot.left, c.x0 - 1.5f * 56.7f, 0.01f) << "slot " << c.slot << " of " << c.cols;
        EXPECT_NEAR(slot.top, c.y0 - 0.5f * 56.7f, 0.01f) << "slot " << c.slot << " of " << c.cols;
        EXPECT_FLOAT_EQ(slot.width, 91 * 56.7f);
        EXPECT_FLOAT_EQ(slot.height, 55 * 56.7f);
    }
    // The model keeps its millimetres.
    EXPECT_FLOAT_EQ(st.yy0, 7);
    EXPECT_FLOAT_EQ(st.xx0, 7);
    EXPECT_EQ(st.panel[PanelField::LeftMargin], "10mm");
}

TEST_F(Composer, BlankMarginsCountAsNothing)
{
    sheet("", "abc", "91", "55", "2", "5");
    addString("A");
    print();
    EXPECT_FLOAT_EQ(printed().at.x, 1.5f * 56.7f);
    EXPECT_FLOAT_EQ(printed().at.y, 0.5f * 56.7f);
}

// Every string starts from a blank in a fixed face at the old position and a reset position;
// lines come after strings and the pen is 1 again at the end; the page stays open in a run.
TEST_F(Composer, DrawsAStringThenALineInOrder)
{
    sheetAtOrigin();
    StrItem& s = addString("Ab");
    s.Left = 10;
    s.Top = 5;
    s.Color = 0x0000FF;
    s.FontBold = -1;
    addLine(1000, 500, 2000, 500, 2, 0xFF0000);
    st.flgTest = 0;
    print();
    EXPECT_EQ(printer.transcript(), "font MSゴシック 12\n"
                                    "print [ ] at (0, 0) in MSゴシック 12 color 0\n"
                                    "x 0\n"
                                    "y 0\n"
                                    "font IPAGothic 10 bold\n"
                                    "text color 255\n"
                                    "width of [Ab] in IPAGothic 10 bold\n"
                                    "x 567\n"
                                    "y 283.5\n"
                                    "print [Ab] at (567, 283.5) in IPAGothic 10 bold color 255\n"
                                    "pen 6\n"
                                    "line (800, 410) (1760, 410) color 16711680 pen 6\n"
                                    "pen 1\n");
}

TEST_F(Composer, TracesEveryStep)
{
    st.AdjustX = 3;
    st.AdjustY = 3;
    sheet("10", "10", "91", "55", "2", "5");
    st.StartPos = 1;
    addString(" Name ").Left = 2;
    traceOn();
    print();
    EXPECT_EQ(trace(), (std::vector<std::string>{
                           "**** Enter PrnEach StartPos = 1, ColLabel = 2, RowLabel = 5",
                           "NextX = 93, NextY = 57",
                           "x0 = 5755.0503, y0 = 425.25",  // single precision, digits enough to read back
                           "X0 = 5755.0503, DataStr(0).Left = 2",
                           "Printer.CurrentX = 5868.45",
                           "Printer.CurrentY = 425.25",
                           "frmMain.Label1(0).Caption =  Name ",
                       }));
    // Measured as shown, printed without its blanks.
    EXPECT_EQ(printer.of(Kind::TextWidth).back().text, " Name ");
    EXPECT_EQ(printed().text, "Name");
}

// The alignment rule on the printer: the card's left edge is x0 + 120 - 200, where a free
// string at the card's left edge would print; its width 91 mm, the text 400 twips wide (4
// characters at 100).
TEST_F(Composer, AlignsStringsOnThePrintersWidths)
{
    st.AdjustX = 3;
    sheet("0", "10", "91", "55", "2", "5");  // x0 = 481.95
    const float cardLeft = 481.95f + 120 - 200;
    struct Case {
        int16_t type;
        float distance;
        float x;
    } cases[] = {
        {AlignFree, 0, 481.95f + 5 * 56.7f},
        {9, 4, 481.95f + 5 * 56.7f},
        {AlignLeft, 0, cardLeft},
        {AlignLeft, 4, cardLeft + 226.8f},
        {AlignRight, 0, cardLeft + 5159.7f - 400},
        {AlignRight, 4, cardLeft + 5159.7f - 626.8f},
        {AlignCentre, 4, cardLeft + 2579.85f - 200},
    };
    for (const auto& c : cases) {
        printer.calls.clear();
        st.NumStr = 0;
        StrItem& s = addString("ABCD");
        s.Left = 5;
        s.AlignType = c.type;
        s.AlignDistance = c.distance;
        print();
        EXPECT_NEAR(printed().at.x, c.x, 0.01f) << "type " << c.type << " distance " << c.distance;
    }
}

// A free string at Left 5 mm and a left-aligned one at 5 + 80 / 56.7 mm stand at the same place
// on the card (200 + 283.5 = 120 + 363.5 twips). They print at the same place too, x0 + 283.5,
// whatever the printer's offset: the offset moves the whole card, never one string against the
// other. x0 = (10 - offset + 1.5) x 56.7.
TEST_F(Composer, AnAlignedStringPrintsWhereTheCardShowsIt)
{
    struct Case {
        float offset;
        float x;
    } cases[] = {{0, 935.55f}, {3.4f, 742.77f}, {-2, 1048.95f}};
    for (const auto& c : cases) {
        printer.calls.clear();
        st.NumStr = 0;
        st.AdjustX = c.offset;
        sheet("10", "10", "91", "55", "2", "5");
        addString("free").Left = 5;
        StrItem& aligned = addString("left");
        aligned.AlignType = AlignLeft;
        aligned.AlignDistance = 5 + 80 / 56.7f;
        print();
        const auto prints = printer.of(Kind::Print);
        ASSERT_EQ(prints.size(), 4u);
        EXPECT_NEAR(prints[1].at.x, c.x, 0.01f) << "offset " << c.offset;
        // Within 0.1 mm of each other; in fact the same place but for rounding.
        EXPECT_NEAR(prints[3].at.x, prints[1].at.x, 0.1f * 56.7f) << "offset " << c.offset;
        EXPECT_NEAR(prints[3].at.x, c.x, 0.01f) << "offset " << c.offset;
    }
}

TEST_F(Composer, PrintsTheFacesAndColoursTheCardShows)
{
    sheetAtOrigin();
    addString("red").Color = 0x0000FF;
    StrItem& plain = addString("plain");
    plain.FontName.clear();
    plain.Color = static_cast<int32_t>(0x800000FF);  // only the three low bytes are a colour
    plain.FontItalic = -1;
    addLine(0, 0, 0, 500, 1, 0x0000FF);

    print();
    auto prints = printer.of(Kind::Print);
    EXPECT_EQ(prints[1].color, 0x0000FF);
    EXPECT_EQ(prints[3].color, 0x0000FF);
    EXPECT_EQ(prints[3].font, (RecordedFont{"ＭＳ ゴシック", 10, false, true}));

    printer.calls.clear();
    printer.monochrome = true;
    print();
    prints = printer.of(Kind::Print);
    EXPECT_EQ(prints[1].color, 0);  // black text on a monochrome printer
    EXPECT_EQ(prints[3].color, 0);
    EXPECT_EQ(printer.of(Kind::Line).at(0).color, 0x0000FF);  // lines keep their colour
}

// x0 = y0 = 0: the ends move by -200 and -90; only a horizontal line loses 4 % at its right end.
TEST_F(Composer, ShortensHorizontalLinesAtTheirRightEnd)
{
    sheetAtOrigin();
    struct Case {
        TwipsPoint a, b, from, to;
    } cases[] = {
        {{1000, 500}, {2000, 500}, {800, 410}, {1760, 410}},
        {{2000, 500}, {1000, 500}, {1760, 410}, {800, 410}},
        {{1000, 500}, {1000, 1500}, {800, 410}, {800, 1410}},  // vertical: full length
        {{1000, 500}, {2000, 600}, {800, 410}, {1800, 510}},   // slanting: full length
    };
    for (const auto& c : cases) {
        addLine(c.a.x, c.a.y, c.b.x, c.b.y);
    }
    addLine(0, 0, 900, 0).Deleted = 1;
    print();
    const auto lines = printer.of(Kind::Line);
    ASSERT_EQ(lines.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(lines[i].from.x, cases[i].from.x) << i;
        EXPECT_FLOAT_EQ(lines[i].from.y, cases[i].from.y) << i;
        EXPECT_FLOAT_EQ(lines[i].to.x, cases[i].to.x) << i;
        EXPECT_FLOAT_EQ(lines[i].to.y, cases[i].to.y) << i;
    }
}

TEST_F(Composer, DrawsLinesThreeTimesAsWideThenBackToOne)
{
    sheetAtOrigin();
    addLine(0, 0, 100, 0, 2);
    addLine(0, 0, 100, 0, 1);
    print();
    const auto lines = printer.of(Kind::Line);
    EXPECT_EQ(lines[0].pen, 6);
    EXPECT_EQ(lines[1].pen, 3);
    EXPECT_EQ(printer.calls.back().describe(), "pen 1");

    // A card without lines leaves the pen at 1 as well.
    printer.calls.clear();
    st.NumLin = 0;
    print();
    EXPECT_EQ(printer.of(Kind::PenWidth).size(), 1u);
    EXPECT_EQ(printer.of(Kind::PenWidth)[0].pen, 1);
}

// K = 40 / 3119 x 5159.7 + 154 for a 91 mm card; the box's twips become whole screen pixels.
TEST_F(Composer, HandsPicturesToTheRasteriserAtTheirPlace)
{
    st.AdjustX = 3;
    st.AdjustY = 3;
    sheet("10", "10", "91", "55", "2", "5");  // x0 = 481.95, y0 = 425.25
    addString("A");
    addLine(0, 0, 100, 0);
    addPicture(1500, 1200, 150, 90);
    addPicture(337.5f, 352.5f, 15, 15);  // 22.5 and 23.5 pixels: halves to the even neighbour
    addPicture(0, 0, 15, 15).Deleted = 1;
    print();
    const auto pictures = printer.of(Kind::Squares);
    ASSERT_EQ(pictures.size(), 2u);
    const float K = 40.0f / 3119.0f * 5159.7f + 154;
    const SquarePicture& p = pictures[0].picture;
    EXPECT_EQ(p.width, 10);
    EXPECT_EQ(p.height, 6);
    EXPECT_NEAR(p.origin.x, 100 * 15 + 481.95f - K, 0.01f);
    EXPECT_NEAR(p.origin.y, 80 * 15 + 425.25f - 130, 0.01f);
    EXPECT_NEAR(pictures[1].picture.origin.x, 22 * 15 + 481.95f - K, 0.01f);
    EXPECT_NEAR(pictures[1].picture.origin.y, 24 * 15 + 425.25f - 130, 0.01f);
    EXPECT_EQ(pictures[1].picture.width, 1);  // edges on halves: still one pixel each way
    EXPECT_EQ(pictures[1].picture.height, 1);
    // Strings, then lines, then pictures: a picture covers what it overlaps.
    std::vector<Kind> order;
    for (const auto& c : printer.calls) {
        if ((c.kind == Kind::Print || c.kind == Kind::Line || c.kind == Kind::Squares) &&
            (order.empty() || order.back() != c.kind)) {
            order.push_back(c.kind);
        }
    }
    EXPECT_EQ(order, (std::vector<Kind>{Kind::Print, Kind::Line, Kind::Squares}));
}

// A run samples each picture once for each file and size, however many cards it prints: every
// card is given the same grid, so nothing is stretched, copied or compared again card by card.
TEST_F(Composer, SamplesEachPictureOnceARun)
{
    sheetAtOrigin();
    addPicture(0, 0, 150, 90);
    addPicture(900, 0, 150, 90);                   // the same file and size: the same grid
    addPicture(0, 900, 300, 90);                   // the same file at another size
    addPicture(900, 900, 150, 90).Name = "b.png";  // another file
    std::vector<std::tuple<std::string, int32_t, int32_t>> asked;
    ModelCardView view(st, ScreenScale{15, 15}, [&](const PicItem& item, int32_t w, int32_t h) {
        asked.emplace_back(item.Name, w, h);
        return PixelGrid{w, h, std::vector<int32_t>(static_cast<size_t>(w) * static_cast<size_t>(h), 0xFF)};
    });
    for (int16_t slot = 0; slot < 10; ++slot) {
        st.StartPos = slot;
        PrnEach(st, printer, view, progress);
    }
    using Asked = std::tuple<std::string, int32_t, int32_t>;
    EXPECT_EQ(asked, (std::vector<Asked>{{"logo.png", 10, 6}, {"logo.png", 20, 6}, {"b.png", 10, 6}}));
    const auto pictures = printer.of(Kind::Squares);
    ASSERT_EQ(pictures.size(), 40u);
    std::set<const PixelGrid*> grids;
    for (const auto& c : pictures) {
        grids.insert(c.picture.pixels.get());
    }
    EXPECT_EQ(grids.size(), 3u);
    EXPECT_EQ(pictures[0].picture.pixels, pictures[1].picture.pixels);
    EXPECT_EQ(pictures[0].picture.pixels, pictures[36].picture.pixels);

    // The next run has a view of its own: a picture changed meanwhile is sampled afresh.
    st.DataPic[0].Name = "c.png";
    asked.clear();
    ModelCardView next(st, ScreenScale{15, 15}, [&](const PicItem& item, int32_t w, int32_t h) {
        asked.emplace_back(item.Name, w, h);
        return PixelGrid{w, h, std::vector<int32_t>(static_cast<size_t>(w) * static_cast<size_t>(h), 0xFF)};
    });
    PrnEach(st, printer, next, progress);
    EXPECT_EQ(asked.front(), (Asked{"c.png", 10, 6}));
}

// The grids of a run are kept up to a bound of memory; beyond it they are let go and sampled
// afresh, never handed out stale.
TEST(SampledGrids, KeepGridsWithinTheirBound)
{
    SampledGrids<int> grids(3 * 100 * sizeof(int32_t));  // room for three grids of 100 pixels
    int sampled = 0;
    const auto sample = [&sampled](int32_t color) {
        return [&sampled, color] {
            ++sampled;
            return PixelGrid{10, 10, std::vector<int32_t>(100, color)};
        };
    };
    const auto first = grids.get(1, sample(1));
    EXPECT_EQ(grids.get(1, sample(99)), first);
    grids.get(2, sample(2));
    grids.get(3, sample(3));
    EXPECT_EQ(sampled, 3);
    grids.get(4, sample(4));  // past the bound: the others are let go
    EXPECT_EQ(grids.get(1, sample(1))->at(0, 0), 1);
    EXPECT_EQ(sampled, 5);
    EXPECT_EQ(grids.get(4, sample(99))->at(0, 0), 4);
}

// A picture too large to sample prints the part the view could sample, or nothing when memory
// runs out; either way the user is told once a run, in one message naming the items of each
// file, and the rest of the card prints.
TEST_F(Composer, APictureTooLargeIsToldOnceARun)
{
    sheetAtOrigin();
    addString("A");
    for (int k = 0; k < 12; ++k) {
        addPicture(0, 0, 3e5f, 3e5f).Name = "huge.png";  // 20,000 pixels a side
    }
    addPicture(0, 0, 1e30f, 1e30f).Name = "wild.png";
    addPicture(0, 0, 150, 150).Name = "small.png";
    addPicture(0, 0, 3e5f, 3e5f).Name = "other.png";
    ModelCardView view(st, ScreenScale{15, 15}, [](const PicItem& item, int32_t w, int32_t h) {
        if (item.Name == "wild.png") {
            throw std::bad_alloc();
        }
        const int32_t columns = std::min(w, 40);
        const int32_t rows = std::min(h, 30);
        PixelGrid g{columns, rows,
                    std::vector<int32_t>(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0xFF)};
        g.cut = columns < w || rows < h;
        return g;
    });
    for (int16_t slot = 0; slot < 3; ++slot) {
        st.StartPos = slot;
        PrnEach(st, printer, view, progress);
    }
    EXPECT_EQ(ui.messages,
              (std::vector<std::string>{
                  "画像1,2,3,4,5,6,7,8,9,10 ほか 2 件（huge.png）は大きすぎるので、左上の一部だけを印刷します。\r\n"
                  "画像13（wild.png）は大きすぎて印刷できません。\r\n"
                  "画像15（other.png）は大きすぎるので、左上の一部だけを印刷します。"}));
    const auto pictures = printer.of(Kind::Squares);
    ASSERT_EQ(pictures.size(), 3u * 14);  // the parts of the huge ones and the small one, on every card
    EXPECT_EQ(pictures[0].picture.width, 40);
    EXPECT_EQ(pictures[0].picture.height, 30);
    EXPECT_EQ(pictures[12].picture.width, 10);
    EXPECT_EQ(printer.of(Kind::Print).size(), 6u);  // the blank and the string, on every card
    EXPECT_EQ(progress.busy.back(), false);
    EXPECT_EQ(progress.captions.back(), "");
}

namespace {

struct FakeFile : FilePicture {};

// The model's card, which offers a file for each picture item that names one, and counts the
// times it is asked.
class FileCardView : public ModelCardView {
public:
    // `cut`: every grid is marked cut, as one too large to sample whole.
    explicit FileCardView(const State& st, bool cut = false)
        : ModelCardView(st, ScreenScale{15, 15},
                        [cut](const PicItem&, int32_t w, int32_t h) {
                            PixelGrid g{w, h, std::vector<int32_t>(static_cast<size_t>(w) * h, 0xFF)};
                            g.cut = cut;
                            return g;
                        }),
          st_(st)
    {
    }
    std::shared_ptr<const FilePicture> pictureFile(int i) override
    {
        ++asked;
        return st_.DataPic[static_cast<size_t>(i)].Name.empty() ? nullptr : file;
    }
    int asked = 0;
    std::shared_ptr<const FilePicture> file = std::make_shared<FakeFile>();

private:
    const State& st_;
};

// A surface that draws no files, as every surface did before they could be asked to.
struct SquaresOnlySurface : RecordingSurface {
    bool sharpPicture(const SharpPicture& p) override { return PrinterSurface::sharpPicture(p); }
};

}  // namespace

// With sharp pictures the surface is handed the file for the very box the squares cover, the
// scales applied as to the squares; an item of no file prints its squares. Without them the
// printer gets exactly the calls it always got, and no file is looked for.
TEST_F(Composer, SharpPicturesFillTheSquaresBox)
{
    sheetAtOrigin();
    addString("A");
    addPicture(1000, 500, 152, 88);  // 10 x 6 screen pixels, its corner on whole pixels
    addPicture(300, 300, 150, 150).Name = "";
    st.ScaleX = 1.01f;
    st.ScaleY = 0.99f;
    st.StartPos = 3;

    FileCardView offView(st);
    PrnEach(st, printer, offView, progress);
    EXPECT_EQ(offView.asked, 0);
    const std::string off = printer.transcript();
    const auto squares = printer.of(Kind::Squares);
    ASSERT_EQ(squares.size(), 2u);

    // Off again, through a view that offers nothing: the same calls.
    RecordingSurface plain;
    ModelCardView model(st, ScreenScale{15, 15}, [](const PicItem&, int32_t w, int32_t h) {
        return PixelGrid{w, h, std::vector<int32_t>(static_cast<size_t>(w) * h, 0xFF)};
    });
    PrnEach(st, plain, model, progress);
    EXPECT_EQ(plain.transcript(), off);

    st.SharpPictures = true;
    RecordingSurface sharp;
    FileCardView onView(st);
    PrnEach(st, sharp, onView, progress);
    EXPECT_EQ(onView.asked, 2);
    const auto files = sharp.of(Kind::SharpPicture);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].file, onView.file);
    const SquarePicture& was = squares[0].picture;
    EXPECT_EQ(files[0].picture.origin.x, was.origin.x);
    EXPECT_EQ(files[0].picture.origin.y, was.origin.y);
    EXPECT_EQ(SharpPicture({files[0].picture, files[0].file}).box(),
              (TwipsRect{was.origin.x, was.origin.y, 10.0f * 15, 6.0f * 15}));
    ASSERT_EQ(sharp.of(Kind::Squares).size(), 1u);
    EXPECT_EQ(sharp.of(Kind::Squares)[0].picture.origin.x, squares[1].picture.origin.x);

    // A surface that cannot draw files prints the squares, exactly as without the option.
    SquaresOnlySurface old;
    PrnEach(st, old, onView, progress);
    EXPECT_EQ(old.transcript(), off);

    // A picture cut to what could be sampled prints its squares: the whole file would be
    // squeezed into the part.
    RecordingSurface cutSurface;
    FileCardView cutView(st, true);
    PrnEach(st, cutSurface, cutView, progress);
    EXPECT_TRUE(cutSurface.of(Kind::SharpPicture).empty());
    EXPECT_EQ(cutSurface.of(Kind::Squares).size(), 2u);
}

// A file the printer will no longer draw (its budget for the run spent) prints as its squares,
// and the user is told once, naming the file, however many items and cards show it.
TEST_F(Composer, APictureBeyondTheSharpBudgetIsToldOnce)
{
    sheetAtOrigin();
    for (int k = 0; k < 3; ++k) {
        addPicture(1000, 500, 150, 150).Name = "logo.svg";
    }
    st.SharpPictures = true;
    FileCardView view(st);
    printer.sharpBudget = 2;  // the first two items of the first card
    for (int16_t slot = 0; slot < 3; ++slot) {
        st.StartPos = slot;
        PrnEach(st, printer, view, progress);
    }
    EXPECT_EQ(printer.of(Kind::SharpPicture).size(), 2u);
    EXPECT_EQ(printer.of(Kind::Squares).size(), 7u);
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"画像3（logo.svg）は鮮明に印刷できる量を超えたので、以降は画"
                                                     "面の表示のとおりに印刷します。"}));
}

TEST_F(Composer, DeletedItemsLeaveNoMark)
{
    sheetAtOrigin();
    addString("gone").Deleted = 1;
    addLine(0, 0, 100, 0).Deleted = 1;
    addPicture(0, 0, 150, 150).Deleted = 1;
    print();
    for (const auto& c : printer.of(Kind::Print)) {
        EXPECT_EQ(c.text.find_first_not_of(' '), std::string::npos);
    }
    EXPECT_TRUE(printer.of(Kind::Line).empty());
    EXPECT_TRUE(printer.of(Kind::Squares).empty());
}

TEST_F(Composer, EndsThePageOnlyForATestPrint)
{
    sheetAtOrigin();
    addString("A");
    st.flgTest = 0;
    print();
    EXPECT_TRUE(printer.of(Kind::EndDoc).empty());
    st.flgTest = 1;
    print();
    EXPECT_EQ(printer.of(Kind::EndDoc).size(), 1u);
    EXPECT_EQ(printer.calls.back().kind, Kind::EndDoc);
}

// Every slot of a sheet prints the card of slot 0 moved by its slot's shift, the profile's
// scales applied to the shift: strings free and aligned, lines level and slanted, pictures.
TEST_F(Composer, EverySlotPrintsTheFirstCardMoved)
{
    sheet("10", "12.5", "91", "55", "2", "5", "3", "0.5");
    st.AdjustX = 2.5f;
    st.AdjustY = -1;
    st.ScaleX = 1.02f;
    st.ScaleY = 0.99f;
    addString("株式会社サンプル").Left = 4;
    StrItem& right = addString("TEL 03-1234-5678");
    right.AlignType = AlignRight;
    right.AlignDistance = 4;
    addString("山田 花子").AlignType = AlignCentre;
    addLine(400, 1500, 4000, 1500, 2);
    addLine(5000, 500, 4800, 3000);
    addPicture(4300, 1700, 900, 900);
    const auto marks = [&](int slot) {
        printer.calls.clear();
        st.StartPos = static_cast<int16_t>(slot);
        print();
        std::vector<std::pair<RecordedCall::Kind, TwipsPoint>> out;
        for (const RecordedCall& c : printer.calls) {
            if (c.kind == Kind::Print) {
                out.emplace_back(c.kind, c.at);
            } else if (c.kind == Kind::Line) {
                out.emplace_back(c.kind, c.from);
                out.emplace_back(c.kind, c.to);
            } else if (c.kind == Kind::Squares) {
                out.emplace_back(c.kind, c.picture.origin);
            }
        }
        return out;
    };
    ModelCardView view(st, ScreenScale{15, 15});
    ASSERT_TRUE(slotsPrintAlike(st, view, 10));
    const auto first = marks(0);
    ASSERT_EQ(first.size(), 3u * 2 + 4 + 1);  // the blank before each string too
    for (int slot = 1; slot < 10; ++slot) {
        const TwipsPoint shift = slotShift(st, slot);
        EXPECT_NEAR(shift.x, (slot % 2) * 94 * 56.7f, 0.01f);
        EXPECT_NEAR(shift.y, (slot / 2) * 55.5f * 56.7f, 0.01f);
        const auto these = marks(slot);
        ASSERT_EQ(these.size(), first.size());
        for (size_t k = 0; k < first.size(); ++k) {
            if (first[k].second.x == 0 && first[k].second.y == 0) {
                continue;  // the blank, printed at the origin
            }
            EXPECT_NEAR(these[k].second.x, first[k].second.x + shift.x * st.ScaleX, 0.05f) << slot << " " << k;
            EXPECT_NEAR(these[k].second.y, first[k].second.y + shift.y * st.ScaleY, 0.05f) << slot << " " << k;
        }
    }
}

// What keeps the slots from printing alike: places so far off that single precision or the
// printer's coordinates treat slots differently, a scale that is no number, and a line whose ends
// differ by a hair, level once its row's place is added in some rows only.
TEST_F(Composer, SlotsThatMayPrintOtherwiseAreToldApart)
{
    const struct {
        const char* name;
        std::function<void(Composer&)> make;
        bool alike;
    } cases[] = {
        {"a plain card", [](Composer&) {}, true},
        {"a level line", [](Composer& c) { c.addLine(400, 1500, 4000, 1500); }, true},
        {"a line a twip from level", [](Composer& c) { c.addLine(400, 1500, 4000, 1501); }, true},
        {"a line a hair from level", [](Composer& c) { c.addLine(400, 500, 4000, 500.0002f); }, false},
        {"a string 2 km away", [](Composer& c) { c.addString("far").Left = 2e6f; }, false},
        {"a line's end 1e30 away", [](Composer& c) { c.addLine(400, 500, 1e30f, 500); }, false},
        {"an alignment distance of no number",
         [](Composer& c) { c.addString("x").AlignDistance = std::numeric_limits<float>::quiet_NaN(); }, false},
        {"a picture 1e20 away", [](Composer& c) { c.addPicture(1e20f, 0, 900, 900); }, false},
        {"a scale of no number", [](Composer& c) { c.st.ScaleX = std::numeric_limits<float>::infinity(); }, false},
    };
    sheet("10", "12.5", "91", "55", "2", "5", "3", "0.5");
    addString("山田 花子");
    const State plain = st;
    for (const auto& c : cases) {
        st = plain;
        c.make(*this);
        ModelCardView view(st, ScreenScale{15, 15});
        EXPECT_EQ(slotsPrintAlike(st, view, 10), c.alike) << c.name;
        // One slot is always alike with itself.
        EXPECT_TRUE(slotsPrintAlike(st, view, 1)) << c.name;
    }
}
