#include "core/print/print_run.h"
#include "print_fixture.h"

#include <gtest/gtest.h>

using namespace pomelda;
using namespace pomelda::test;
using Kind = RecordedCall::Kind;

namespace {

struct PrintRun : PrintFixture {
    std::vector<std::string> sheetCaptions;
    std::vector<std::string> slotCaptions;
    RunHooks hooks{[this](const std::string& t) { sheetCaptions.push_back(t); },
                   [this](const std::string& t) { slotCaptions.push_back(t); }};

    void run(int sheets, bool quiet = false)
    {
        ModelCardView view(st);
        printRun(st, printer, view, progress, sheets, hooks, quiet);
    }
    // The slots PrnEach was called for, from its trace.
    std::vector<std::string> slotsTraced() const
    {
        std::vector<std::string> out;
        for (const auto& line : trace()) {
            if (line.starts_with("**** Enter PrnEach")) {
                out.push_back(line.substr(line.find("= ") + 2, line.find(',') - line.find("= ") - 2));
            }
        }
        return out;
    }
};

std::vector<std::string> counted(const std::string& prefix, int n)
{
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i) {
        out.push_back(prefix + std::to_string(i));
    }
    return out;
}

}  // namespace

TEST_F(PrintRun, RefreshesTheSheetFromThePanel)
{
    st.AdjustY = 2;
    st.AdjustX = -1;
    st.panel[PanelField::TopMargin] = "12.5mm";
    st.panel[PanelField::LeftMargin] = " 8";
    st.panel[PanelField::Width] = "91";
    st.panel[PanelField::Height] = "55x";
    st.panel[PanelField::GapY] = "";
    st.panel[PanelField::GapX] = "1.5";
    st.panel[PanelField::Col] = "2.5";  // halves to the even neighbour
    st.panel[PanelField::Row] = "5.5";
    st.flgChange = 0;
    refreshSheetFromPanel(st);
    EXPECT_FLOAT_EQ(st.yy0, 10.5f);
    EXPECT_FLOAT_EQ(st.xx0, 9);
    EXPECT_FLOAT_EQ(st.WidthLabel, 91);
    EXPECT_FLOAT_EQ(st.HeightLabel, 55);
    EXPECT_EQ(st.ColLabel, 2);
    EXPECT_EQ(st.RowLabel, 6);
    EXPECT_FLOAT_EQ(st.NextX, 92.5f);
    EXPECT_FLOAT_EQ(st.NextY, 55);
    EXPECT_EQ(st.flgChange, 0);  // reading the panel changes nothing of the layout

    // What does not fit its field leaves the model's value.
    st.panel[PanelField::Width] = "1e40";
    st.panel[PanelField::Col] = "40000";
    st.panel[PanelField::TopMargin] = "3e38";
    st.AdjustY = -3e38f;
    refreshSheetFromPanel(st);
    EXPECT_FLOAT_EQ(st.WidthLabel, 91);
    EXPECT_EQ(st.ColLabel, 2);
    EXPECT_FLOAT_EQ(st.yy0, 10.5f);
    EXPECT_FLOAT_EQ(st.NextX, 92.5f);
}

TEST_F(PrintRun, AsksForSheetsOfThePanelsSize)
{
    st.panel[PanelField::Col] = "2";
    st.panel[PanelField::Row] = "5枚";
    EXPECT_EQ(sheetCountPrompt(st), "1面 10枚(2×5)を");
    st.panel[PanelField::Col] = "";
    EXPECT_EQ(sheetCountPrompt(st), "1面 0枚(0×5)を");
}

TEST_F(PrintRun, CountsTheSheetsAsked)
{
    struct Case {
        const char* text;
        int sheets;
    } cases[] = {
        {"3", 3},   {"2.5", 3},  {"1.5", 1},       {"", 0},      {"0", 0},     {"-2", 0},
        {"abc", 0}, {" 4枚", 4}, {"32767", 32767}, {"32768", 0}, {"40000", 0}, {"1e300", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sheetsToPrint(c.text), c.sheets) << c.text;
    }
}

// Two columns, five rows, two sheets: every slot of every sheet, a document a sheet.
TEST_F(PrintRun, PrintsEverySlotOfEverySheet)
{
    sheet("10", "10", "91", "55", "2", "5");
    addString("A");
    st.flgTest = 1;
    traceOn();
    run(2);

    std::vector<std::string> slots;
    for (int pass = 0; pass < 2; ++pass) {
        for (int j = 0; j < 10; ++j) {
            slots.push_back(std::to_string(j));
        }
    }
    EXPECT_EQ(slotsTraced(), slots);
    EXPECT_EQ(printer.calls.front().kind, Kind::Portrait);
    const auto docs = printer.documents();
    ASSERT_EQ(docs.size(), 3u);  // two ended documents, nothing after them
    EXPECT_TRUE(docs[2].empty());
    for (int d = 0; d < 2; ++d) {
        int cards = 0;
        for (const auto& c : docs[d]) {
            cards += c.kind == Kind::Print && c.text == "A";
        }
        EXPECT_EQ(cards, 10);
    }
    // The sheet and the card in it, before every card.
    std::vector<std::string> progressShown;
    for (int k = 1; k <= 2; ++k) {
        for (int j = 1; j <= 10; ++j) {
            progressShown.push_back(std::to_string(k) + " 枚目 (" + std::to_string(j) + "/10)");
        }
    }
    EXPECT_EQ(sheetCaptions, progressShown);
    auto expected = counted("/", 10);
    expected.push_back("");
    auto twice = expected;
    twice.insert(twice.end(), expected.begin(), expected.end());
    EXPECT_EQ(slotCaptions, twice);
    EXPECT_EQ(st.flgTest, 0);
}

// Each sheet is a job of its own and has a title of its own, the layout's name and the sheet's
// number, so that a print service that keeps a file a job keeps every sheet; a test print is
// titled after the layout alone, and a layout of no name is Pomelda's.
TEST_F(PrintRun, TitlesEverySheetAfterTheLayout)
{
    sheet("10", "10", "91", "55", "2", "5");
    addString("A");
    st.XNameQrn = "Card";
    run(3);
    EXPECT_EQ(printer.titles, (std::vector<std::string>{"Card 1/3", "Card 2/3", "Card 3/3"}));
    EXPECT_EQ(printer.of(Kind::EndDoc).size(), 3u);

    printer.titles.clear();
    ModelCardView view(st);
    testPrint(st, printer, view, progress, 3);
    EXPECT_EQ(printer.titles, std::vector<std::string>{"Card"});

    printer.titles.clear();
    st.XNameQrn.clear();
    run(1);
    EXPECT_EQ(printer.titles, std::vector<std::string>{"Pomelda 1/1"});
}

// Whether any card of a print lands on the paper (the printable area of 200 x 287 mm), even in
// part: margins, a profile's offsets and its scales can each put every card off it.
TEST_F(PrintRun, TellsWhetherAnyCardLandsOnThePaper)
{
    const struct {
        const char* name;
        const char* top;
        const char* left;
        float adjustX, scaleX;
        int slot;
        bool onPaper;
    } cases[] = {
        {"the sheet as designed", "10", "10", 0, 1, -1, true},
        {"a left margin beyond the page", "10", "300", 0, 1, -1, false},
        {"a top margin beyond the page", "400", "10", 0, 1, -1, false},
        {"cards left of the page", "10", "-300", 0, 1, -1, false},
        {"the second column partly on it", "10", "-100", 0, 1, -1, true},
        {"an offset that takes the cards off", "10", "10", -250, 1, -1, false},
        {"a scale that takes them off", "10", "150", 0, 1.5f, -1, false},
        {"slot 1 off, though slot 0 is on", "10", "150", 0, 1, 1, false},
        {"slot 0 on", "10", "150", 0, 1, 0, true},
    };
    for (const auto& c : cases) {
        sheet(c.top, c.left, "91", "55", "2", "5");
        st.AdjustX = c.adjustX;
        st.ScaleX = c.scaleX;
        EXPECT_EQ(anyCardOnPaper(st, printer, c.slot), c.onPaper) << c.name;
    }
    // A sheet without slots has no card to put on it.
    sheet("10", "10", "91", "55", "0", "5");
    st.AdjustX = 0;
    st.ScaleX = 1;
    EXPECT_FALSE(anyCardOnPaper(st, printer));
}

// Enter on the focused 確 定: the same documents, without orientation and captions.
TEST_F(PrintRun, PrintsQuietlyTheSameSheets)
{
    sheet("10", "10", "91", "55", "2", "5");
    addString("A");
    run(2, true);
    EXPECT_TRUE(printer.of(Kind::Portrait).empty());
    EXPECT_EQ(printer.of(Kind::EndDoc).size(), 2u);
    EXPECT_EQ(printer.of(Kind::Print).size(), 2u * 10 * 2);
    EXPECT_TRUE(sheetCaptions.empty());
    EXPECT_TRUE(slotCaptions.empty());
}

// A stop asked for while a card prints takes effect after that card: the sheet under way is
// ended as a document of the cards printed, and nothing follows.
TEST_F(PrintRun, StopsAfterTheCardBeingPrinted)
{
    sheet("10", "10", "91", "55", "2", "5");
    addString("A");
    addString("B");
    int askedAt = 0;
    hooks.stopRequested = [&] {
        ++askedAt;
        return askedAt == 13;  // the third card of the second sheet
    };
    ModelCardView view(st);
    EXPECT_FALSE(printRun(st, printer, view, progress, 5, hooks));
    const auto docs = printer.documents();
    ASSERT_EQ(docs.size(), 3u);
    EXPECT_TRUE(docs[2].empty());
    int secondSheet = 0;
    for (const auto& c : docs[1]) {
        secondSheet += c.kind == Kind::Print && c.text == "B";
    }
    EXPECT_EQ(secondSheet, 3);
    EXPECT_EQ(askedAt, 13);
    EXPECT_EQ(slotCaptions.back(), "");
    EXPECT_EQ(sheetCaptions.back(), "2 枚目 (3/10)");
}

TEST_F(PrintRun, PrintsNothingWithoutSheetsOrSlots)
{
    addString("A");
    sheet("10", "10", "91", "55", "2", "5");
    run(0);
    sheet("10", "10", "91", "55", "0", "5");
    EXPECT_EQ(slotsPerSheet(st), 0);
    run(3);
    sheet("10", "10", "91", "55", "-2", "-5");  // two wrongs make no slots
    EXPECT_EQ(slotsPerSheet(st), 0);
    run(3);
    EXPECT_TRUE(printer.calls.empty());
    sheet("10", "10", "91", "55", "200", "200");
    EXPECT_EQ(slotsPerSheet(st), 32768);  // as many as StartPos counts
}

// The start-slot dialog's design size, two columns of 91 x 55 mm cards.
TEST_F(PrintRun, BuildsTheMiniatureOfTheSheet)
{
    sheet("10", "10", "91", "55", "2", "5");
    const Miniature m = buildMiniature(st, 2955, 6255);
    EXPECT_FLOAT_EQ(m.WidthShp, 1182);
    EXPECT_NEAR(m.HeightShp, 714.4f, 0.01f);
    ASSERT_EQ(m.Shp1.size(), 10u);
    EXPECT_NEAR(m.Shp1[0].left, 265.95f, 0.01f);
    EXPECT_NEAR(m.Shp1[0].top, 487.89f, 0.01f);
    // Row by row, touching without gaps.
    EXPECT_FLOAT_EQ(m.Shp1[1].left, m.Shp1[0].right());
    EXPECT_FLOAT_EQ(m.Shp1[2].top, m.Shp1[0].bottom());
    EXPECT_FLOAT_EQ(m.Shp1[9].left, m.Shp1[1].left);
    EXPECT_NEAR(m.Shp1[9].top, 487.89f + 4 * 714.4f, 0.05f);
}

TEST_F(PrintRun, AMiniatureWithoutSizeHasNoSlots)
{
    const char* sheets[][4] = {
        {"0", "5", "91", "55"}, {"2", "0", "91", "55"},  {"2", "5", "0", "55"},   {"2", "5", "91", "0"},
        {"", "", "", ""},       {"-2", "5", "91", "55"}, {"2", "5", "-91", "55"}, {"0.4", "5", "91", "55"},
    };
    for (const auto& s : sheets) {
        sheet("10", "10", s[2], s[3], s[0], s[1]);
        const Miniature m = buildMiniature(st, 2955, 6255);
        EXPECT_TRUE(m.Shp1.empty()) << s[0] << " x " << s[1] << ", " << s[2] << " x " << s[3];
        EXPECT_EQ(chooseSlot(st, m, {300, 500}), -1);
    }
}

TEST_F(PrintRun, ChoosesTheSlotPressed)
{
    sheet("10", "10", "91", "55", "2", "5");
    const Miniature m = buildMiniature(st, 2955, 6255);
    const TwipsRect& s0 = m.Shp1[0];
    struct Case {
        TwipsPoint p;
        int slot;
    } cases[] = {
        {{s0.left + 10, s0.top + 10}, 0},
        {{s0.right() + 10, s0.bottom() + 10}, 3},  // the right-hand slot of the second row
        {{s0.right(), s0.top + 10}, 0},            // the edge shared by 0 and 1: the lower slot
        {{s0.right() + 10, s0.bottom()}, 1},       // the edge shared by 1 and 3
        {{s0.right(), s0.bottom()}, 0},            // the corner of 0, 1, 2 and 3
        {{s0.left - 1, s0.top + 10}, -1},
        {{s0.left + 10, m.Shp1[9].bottom() + 1}, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chooseSlot(st, m, c.p), c.slot) << c.p.x << ", " << c.p.y;
    }
}

TEST_F(PrintRun, TracesTheSlotChoice)
{
    sheet("10", "10", "91", "55", "2", "5");
    const Miniature m = buildMiniature(st, 2955, 6255);
    traceOn();
    EXPECT_EQ(chooseSlot(st, m, {1500, 600}), 1);
    EXPECT_EQ(trace(), (std::vector<std::string>{
                           "WidthShp = 1182, HeightShp = 714.3956",
                           "X = 1500, Shp1(0).Left = 265.95, Y = 600, Shp1(0).Top = 487.89",
                           "X = 1500, Shp1(1).Left = 1447.95, Y = 600, Shp1(1).Top = 487.89",
                           "StartPos = 1",
                       }));
}

// The chosen slot prints one card on a page of its own, whichever print command came last.
TEST_F(PrintRun, TestPrintsOneCardAtTheChosenSlot)
{
    sheet("-0.5", "-1.5", "91", "55", "2", "5");
    addString("A");
    st.flgTest = 0;
    ModelCardView view(st);
    testPrint(st, printer, view, progress, 3);
    EXPECT_EQ(st.StartPos, 3);
    EXPECT_EQ(printer.calls[0].kind, Kind::HighQuality);
    EXPECT_EQ(printer.calls[1].kind, Kind::Portrait);
    EXPECT_EQ(printer.of(Kind::EndDoc).size(), 1u);
    EXPECT_EQ(printer.calls.back().kind, Kind::EndDoc);
    const RecordedCall card = printer.of(Kind::Print).back();
    EXPECT_FLOAT_EQ(card.at.x, 93 * 56.7f);
    EXPECT_FLOAT_EQ(card.at.y, 57 * 56.7f);
}
