// Card-stock presets: the list file's lines (damaged ones skipped), the fit check and its
// message, taking the panel as a preset, and adding one to the user's own list.

#include "core/layout/card_stock.h"
#include "core/layout/sheet_panel.h"
#include "support/fake_platform.h"
#include "support/test_folder.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace pomelda;
using pomelda::test::FakePlatform;
using pomelda::test::TestFolder;

namespace {

const std::string A4Line = "A4 名刺10面 91×55=A4,210,297,11,14,91,55,0,0,2,5";

CardStock a4()
{
    return *parseCardStockLine(A4Line);
}

}  // namespace

TEST(CardStock, ReadsALineAndWritesItBack)
{
    const CardStock s = a4();
    EXPECT_EQ(s.name, "A4 名刺10面 91×55");
    EXPECT_EQ(s.paper, (Paper{"A4", 210, 297}));
    EXPECT_EQ(s.TopMargin, 11);
    EXPECT_EQ(s.LeftMargin, 14);
    EXPECT_EQ(s.WidthLabel, 91);
    EXPECT_EQ(s.HeightLabel, 55);
    EXPECT_EQ(s.ColLabel, 2);
    EXPECT_EQ(s.RowLabel, 5);
    EXPECT_EQ(cardStockLine(s), A4Line);
    // Blanks around the fields are the key=value rule's; fractions survive the round trip.
    const auto letter = parseCardStockLine(" US Letter = US Letter , 215.9,279.4, 12.7 ,19.05,88.9,50.8,0,0,2,5 ");
    ASSERT_TRUE(letter);
    EXPECT_EQ(letter->name, "US Letter");
    EXPECT_EQ(letter->LeftMargin, 19.05f);
    EXPECT_EQ(parseCardStockLine(cardStockLine(*letter)), letter);
}

TEST(CardStock, DamagedLinesAreSkipped)
{
    const char* damaged[] = {
        "",
        "'A4=A4,210,297,11,14,91,55,0,0,2,5",     // a comment
        " 'A4=A4,210,297,11,14,91,55,0,0,2,5",    // a name that would be written as a comment
        " =A4,210,297,11,14,91,55,0,0,2,5",       // a name of blanks
        "=A4,210,297,11,14,91,55,0,0,2,5",        // no name
        "A4 A4,210,297,11,14,91,55,0,0,2,5",      // no "="
        "A4=A4,210,297,11,14,91,55,0,0,2",        // a field short
        "A4=A4,210,297,11,14,91,55,0,0,2,5,1",    // a field too many
        "A4=,210,297,11,14,91,55,0,0,2,5",        // no paper
        "A4=A4,210,297,11,14,9l,55,0,0,2,5",      // not a number
        "A4=A4,210,297,11,14,91,,0,0,2,5",        // an empty number
        "A4=A4,0,297,11,14,91,55,0,0,2,5",        // a paper of no width
        "A4=A4,210,297,11,14,0,55,0,0,2,5",       // a card of no width
        "A4=A4,210,297,-1,14,91,55,0,0,2,5",      // a negative margin
        "A4=A4,210,297,11,14,91,55,0,-2,2,5",     // a negative gap
        "A4=A4,210,297,11,14,91,55,0,0,0,5",      // no columns
        "A4=A4,210,297,11,14,91,55,0,0,2,40000",  // beyond 16 bits
        "A4=A4,210,297,11,14,1e39,55,0,0,2,5",    // beyond single precision
    };
    for (const char* line : damaged) {
        EXPECT_FALSE(parseCardStockLine(line)) << line;
    }

    // In a file, the good lines around damaged ones are read, in order; invalid bytes, CR or LF
    // ends and a second preset of one name do not stop the reading.
    TestFolder dir;
    dir.writeSjis("CardStock.txt", {"'一覧", A4Line, "壊れた行=A4,210", "B=A4,210,297,0,0,50,50,0,0,1,1",
                                    "A4 名刺10面 91×55=A4,210,297,0,0,10,10,0,0,1,1"});
    dir.writeBytes("MyCardStock.txt", "\x81\r\nmine=A4,210,297,1,1,20,20,0,0,1,1\ntoo=A4,210,297,1,1,30,30,0,0,1,1");
    const CardStockList list = readCardStocks(dir.path(), dir.path());
    ASSERT_EQ(list.stocks.size(), 4u);
    EXPECT_EQ(list.shipped, 2u);
    EXPECT_EQ(list.stocks[0], a4());
    EXPECT_EQ(list.stocks[1].name, "B");
    EXPECT_EQ(list.stocks[2].name, "mine");
    EXPECT_EQ(list.stocks[3].name, "too");

    // Missing files are empty lists.
    EXPECT_TRUE(readCardStocks(dir.file("none"), dir.file("none")).stocks.empty());
}

// A long list is read in time that grows with its length, and gives the chooser its first
// MaxCardStocks presets; the rest are counted for the one message that tells of them.
TEST(CardStock, ALongListIsReadInLinearTimeAndCut)
{
    std::string bytes;
    const size_t total = 200000;
    for (size_t i = 0; i < total; ++i) {
        bytes += "Stock" + std::to_string(i) + "=A4,210,297,11,14,91,55,0,0,2,5\r\n";
        if (i == 10) {
            bytes += "Stock3=A4,210,297,0,0,10,10,0,0,1,1\r\n";  // a second of a kept name is no preset left out
        }
    }
    TestFolder dir;
    dir.writeBytes("MyCardStock.txt", bytes);
    dir.writeSjis("CardStock.txt", {A4Line});
    // Comparing each name with every earlier one took seconds for a tenth of this; the bound is
    // loose enough for a sanitizer's build on a loaded machine.
    const auto start = std::chrono::steady_clock::now();
    const CardStockList list = readCardStocks(dir.path(), dir.path());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));

    ASSERT_EQ(list.stocks.size(), 1 + MaxCardStocks);
    EXPECT_EQ(list.shipped, 1u);
    EXPECT_EQ(list.stocks[1].name, "Stock0");
    EXPECT_EQ(list.stocks[4].WidthLabel, 91);
    EXPECT_EQ(list.stocks.back().name, "Stock" + std::to_string(MaxCardStocks - 1));
    EXPECT_EQ(list.shippedLeftOut, 0u);
    EXPECT_EQ(list.ownLeftOut, total - MaxCardStocks);
    EXPECT_TRUE(list.ownFull());
    EXPECT_EQ(leftOutMessage(list),
              "台紙の一覧 MyCardStock.txt には台紙が多すぎるので、初めの3000件だけを読み込みました。"
              "残りの197000件は選べません。");
    EXPECT_EQ(ownListFullMessage(), "自分の台紙はすでに3000件あるので、これ以上は登録できません。");

    // Both lists too long: one message, a line for each.
    dir.writeBytes("CardStock.txt", bytes.substr(0, bytes.find("Stock3002=")));
    const CardStockList both = readCardStocks(dir.path(), dir.path());
    EXPECT_EQ(both.shipped, MaxCardStocks);
    EXPECT_EQ(both.stocks.size(), 2 * MaxCardStocks);
    EXPECT_EQ(leftOutMessage(both),
              "台紙の一覧 CardStock.txt には台紙が多すぎるので、初めの3000件だけを読み込みました。"
              "残りの2件は選べません。\r\n"
              "台紙の一覧 MyCardStock.txt には台紙が多すぎるので、初めの3000件だけを読み込みました。"
              "残りの197000件は選べません。");

    // A list of its bound exactly is whole, and full.
    dir.writeBytes("MyCardStock.txt", bytes.substr(0, bytes.find("Stock3000=")));
    const CardStockList exact = readCardStocks(dir.file("none"), dir.path());
    EXPECT_EQ(exact.stocks.size(), MaxCardStocks);
    EXPECT_EQ(leftOutMessage(exact), "");
    EXPECT_TRUE(exact.ownFull());
    dir.writeSjis("MyCardStock.txt", {A4Line});
    EXPECT_FALSE(readCardStocks(dir.file("none"), dir.path()).ownFull());
}

TEST(CardStock, FitCheckSaysByHowMuch)
{
    // The shipped sheets fit, the vertical one only on the paper turned.
    EXPECT_EQ(fitMessage(a4()), "");
    CardStock turned = *parseCardStockLine("縦=A4横,297,210,14,11,55,91,0,0,5,2");
    EXPECT_EQ(fitMessage(turned), "");
    EXPECT_EQ(fitMessage(*parseCardStockLine("L=US Letter,215.9,279.4,12.7,19.05,88.9,50.8,0,0,2,5")), "");
    // Exactly to the edge fits, in spite of the sums in single precision.
    EXPECT_EQ(fitMessage(*parseCardStockLine("E=A4,210,297,0.1,0.1,20.9,29.6,0.1,0.1,10,10")), "");

    struct Case {
        const char* line;
        double across, down;
        const char* by;
    };
    const Case cases[] = {
        // The turned sheet on upright paper: 11 + 5 x 55 = 286 across, 14 + 2 x 91 = 196 down.
        {"縦=A4,210,297,14,11,55,91,0,0,5,2", 76, 0, "横に76mm"},
        // Gaps count between cards only: 14 + 91 + 2 + 91 = 198; 11 + 5 x 55 + 4 x 3 = 298.
        {"G=A4,210,297,11,14,91,55,3,2,2,5", 0, 1, "縦に1mm"},
        {"B=A4,210,297,12.5,20,100,60,0,0,2,5", 10, 15.5, "横に10mm、縦に15.5mm"},
        {"F=US Letter,215.9,279.4,12.7,19.05,88.9,50.8,0,0,2,6", 0, 38.1, "縦に38.1mm"},
        // By as much as the paper or more: an amount in mm of many digits, or beyond what single
        // precision holds, says no more than that.
        {"W=A4,210,297,0,0,3e38,55,0,0,2,5", 6e38 - 210, 0, "横に用紙の幅以上"},
        {"H=A4,210,297,0,0,91,3e38,3e38,0,2,32767", 0, 3e38 * (32767.0 + 32766) - 297, "縦に用紙の高さ以上"},
        {"P=A4,210,297,0,0,420,594,0,0,1,1", 210, 297, "横に用紙の幅以上、縦に用紙の高さ以上"},
        {"N=A4,210,297,0,0,419.9,593.9,0,0,1,1", 209.9, 296.9, "横に209.9mm、縦に296.9mm"},
    };
    for (const Case& c : cases) {
        const CardStock s = *parseCardStockLine(c.line);
        const Overhang o = overhang(s);
        EXPECT_NEAR(o.across, c.across, 1e-4 + c.across * 1e-6) << c.line;
        EXPECT_NEAR(o.down, c.down, 1e-4 + c.down * 1e-6) << c.line;
        const std::string m = fitMessage(s);
        EXPECT_NE(m.find("は用紙（" + s.paper.name + " "), std::string::npos) << m;
        EXPECT_NE(m.find(std::string("名刺の並びが") + c.by + "はみ出します。"), std::string::npos) << m;
        EXPECT_EQ(stockProblem(s), m);
    }
}

TEST(CardStock, ThePanelAsAPreset)
{
    // The panel's boxes read by its number rule: units typed after a number, counts rounded half
    // to even.
    PanelTexts p;
    p[PanelField::TopMargin] = "11mm";
    p[PanelField::LeftMargin] = "14";
    p[PanelField::Width] = "91";
    p[PanelField::Height] = "55";
    p[PanelField::GapY] = "";
    p[PanelField::GapX] = "0";
    p[PanelField::Col] = "2.5";
    p[PanelField::Row] = "5";
    const auto s = stockFromPanel(p, "A4 名刺10面 91×55", knownPapers()[0]);
    ASSERT_TRUE(s);
    EXPECT_EQ(*s, a4());
    EXPECT_TRUE(panelShows(p, a4()));
    p[PanelField::Row] = "4";
    EXPECT_FALSE(panelShows(p, a4()));
    p[PanelField::Row] = "99999";
    EXPECT_FALSE(stockFromPanel(p, "x", knownPapers()[0]));

    // Filling a state's boxes from a preset stores what the preset says, margins net of the
    // printer's offsets, which stay with the printer.
    State st;
    st.AdjustY = 1.5f;
    st.AdjustX = -1;
    for (int i = 0; i < PanelFieldCount; ++i) {
        const auto f = static_cast<PanelField>(i);
        panelChanged(st, f, stockBoxText(a4(), f));
    }
    EXPECT_EQ(st.yy0, 9.5f);
    EXPECT_EQ(st.xx0, 15);
    EXPECT_EQ(st.AdjustY, 1.5f);
    EXPECT_TRUE(panelShows(st.panel, a4()));

    // A sheet with no card or no slot is no preset, whatever its paper.
    CardStock none = a4();
    none.WidthLabel = 0;
    EXPECT_EQ(stockProblem(none), "台紙設定の名刺の大きさ・余白・枚数が正しくないので、台紙として登録できません。");
    none = a4();
    none.RowLabel = 0;
    EXPECT_FALSE(stockProblem(none).empty());
    EXPECT_EQ(stockProblem(a4()), "");
}

TEST(CardStock, NewNames)
{
    const std::vector<CardStock> list{a4()};
    struct Case {
        const char* name;
        const char* problem;
    };
    const Case cases[] = {
        {"自分の台紙", ""},
        {"", "台紙の名前を入力してください。"},
        {"   ", "台紙の名前を入力してください。"},
        {"a=b", "台紙の名前に「=」は使えません。"},
        {"'x", "台紙の名前を「'」で始めることはできません。"},
        {"a\nb", "台紙の名前に改行は使えません。"},
        {" A4 名刺10面 91×55 ", "「A4 名刺10面 91×55」という台紙はすでにあります。別の名前を入力してください。"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stockNameProblem(c.name, list), c.problem) << c.name;
    }
}

TEST(CardStock, AddingKeepsTheUsersLines)
{
    TestFolder dir;
    FakePlatform ui;
    CardStock mine = a4();
    mine.name = "自分の台紙";
    mine.TopMargin = 12.5f;

    // A first add makes the file.
    ASSERT_TRUE(addOwnCardStock(&ui, dir.path(), mine));
    EXPECT_EQ(dir.readBytes("MyCardStock.txt"), TestFolder::sjisLines({cardStockLine(mine)}));

    // A later one goes at the end; everything before it stays byte for byte, a last line
    // without an end and a line the reader skips included.
    const std::string before = "'my notes\r\n\x81\x7f broken\r\nold=A4,210,297,1,1,20,20,0,0,1,1";
    dir.writeBytes("MyCardStock.txt", before);
    mine.name = "二つ目";
    ASSERT_TRUE(addOwnCardStock(&ui, dir.path(), mine));
    EXPECT_EQ(dir.readBytes("MyCardStock.txt"), before + "\r\n" + TestFolder::sjisLines({cardStockLine(mine)}));
    const CardStockList list = readCardStocks(dir.file("none"), dir.path());
    ASSERT_EQ(list.stocks.size(), 2u);
    EXPECT_EQ(list.stocks[1], mine);
    EXPECT_TRUE(ui.messages.empty());

    // A name Shift_JIS cannot hold is asked about; No writes nothing.
    mine.name = "台紙😀";
    EXPECT_FALSE(addOwnCardStock(&ui, dir.path(), mine));
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(readCardStocks(dir.file("none"), dir.path()).stocks.size(), 2u);

    // A folder in the file's place is refused with the file named.
    TestFolder other;
    std::filesystem::create_directory(other.file("MyCardStock.txt"));
    EXPECT_FALSE(addOwnCardStock(&ui, other.path(), a4()));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "[MyCardStock.txt]がひらけません。\r\n台紙の登録に失敗しました。");
}
