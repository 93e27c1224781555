// A sheet held turned (upright cards): the layout file says so in 用紙の向き=横 after the paper,
// written only for such a sheet and read as upright for any other value; the card-stock preset
// of upright cards is usable and chooses it; the editor's sheet step takes it back on undo; the
// panel accepts a card as tall as an upright one.
#include "core/design/editor.h"
#include "core/layout/card_stock.h"
#include "core/layout/layout_file.h"
#include "core/layout/sheet_panel.h"
#include "support/core_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace pomelda;
using pomelda::test::CoreFixture;

namespace {

struct UprightSheet : CoreFixture {
    UprightSheet() { st.XNameQrn = "Tate"; }

    // The layout read afresh from `lines`.
    State readBack(const std::vector<std::string>& lines)
    {
        dir.writeSjis("Tate.qrn", lines);
        State back;
        attach(back);
        back.XNameQrn = "Tate";
        EXPECT_TRUE(ReadXX(back));
        // The panel shows the sheet, as the window's refresh fills it.
        fillPanel(back);
        return back;
    }
};

const std::vector<std::string> SheetLines = {"上余白=14", "左余白=11", "ラベル幅=55",        "ラベル高さ=91",
                                             "列数=5",    "行数=2",    "横方向ﾗﾍﾞﾙ間余白=0", "縦方向ﾗﾍﾞﾙ間余白=0"};

std::vector<std::string> with(std::vector<std::string> lines, const std::vector<std::string>& more)
{
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

}  // namespace

TEST_F(UprightSheet, TheKeyFollowsThePaperAndIsWrittenOnlyForATurnedSheet)
{
    const std::vector<std::string> turned = with(SheetLines, {"用紙=A4横", "用紙の向き=横", "文字列1上余白=5"});
    State back = readBack(turned);
    EXPECT_TRUE(back.Landscape);
    EXPECT_EQ(back.paper, (Paper{"A4横", 297, 210}));
    // Written back line for line: the key right after the paper, before the items.
    ASSERT_TRUE(WriteXX(back));
    const std::vector<std::string> written = dir.readSjis("Tate.qrn");
    ASSERT_GE(written.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(written.begin(), written.begin() + 10),
              std::vector<std::string>(turned.begin(), turned.begin() + 10));

    // Held upright, the same sheet writes no such line, and its paper's line as before.
    back.Landscape = false;
    ASSERT_TRUE(WriteXX(back));
    const std::vector<std::string> upright = dir.readSjis("Tate.qrn");
    EXPECT_EQ(upright[8], "用紙=A4横");
    EXPECT_NE(upright[9].rfind("文字列1", 0), std::string::npos);
    for (const std::string& line : upright) {
        EXPECT_EQ(line.find("用紙の向き"), std::string::npos) << line;
    }
}

TEST_F(UprightSheet, AnyOtherWordIsASheetHeldUpright)
{
    for (const char* line : {"用紙の向き=縦", "用紙の向き=", "用紙の向き=横向き", "用紙の向き=yoko", "用紙の向き=1",
                             "用紙の向き=横,横", "用紙の向き"}) {
        SCOPED_TRACE(line);
        const State back = readBack(with(SheetLines, {"用紙=A4横", line, "文字列1内容=山田"}));
        EXPECT_FALSE(back.Landscape);
        // The rest of the file reads as ever.
        EXPECT_EQ(back.HeightLabel, 91);
        EXPECT_EQ(back.NumStr, 1);
    }
    // Blanks round the word are the key=value rule's; a later line says the last word.
    EXPECT_TRUE(readBack(with(SheetLines, {" 用紙の向き = 横 "})).Landscape);
    EXPECT_FALSE(readBack(with(SheetLines, {"用紙の向き=横", "用紙の向き=縦"})).Landscape);
    // A layout read after a turned one starts upright.
    readBack(with(SheetLines, {"用紙の向き=横"}));
    EXPECT_FALSE(readBack(SheetLines).Landscape);
}

TEST_F(UprightSheet, ThePresetOfUprightCardsIsUsableAndHeldTurned)
{
    const auto upright = parseCardStockLine("A4横 縦型名刺10面 55×91=A4横,297,210,14,11,55,91,0,0,5,2");
    ASSERT_TRUE(upright);
    EXPECT_EQ(cardSizeMessage(*upright), "");
    EXPECT_EQ(fitMessage(*upright), "");
    EXPECT_TRUE(heldTurned(*upright));
    EXPECT_FALSE(heldTurned(*parseCardStockLine("A4 名刺10面 91×55=A4,210,297,11,14,91,55,0,0,2,5")));
    // Taller than an upright card is still refused.
    const auto tall = parseCardStockLine("高すぎる台紙=A4,210,297,10,10,50,92,0,0,1,1");
    ASSERT_TRUE(tall);
    EXPECT_EQ(cardSizeMessage(*tall), "「高すぎる台紙」の名刺（50×92mm）は、画面で作れる名刺（幅102mm、高さ91mmまで）"
                                      "より大きいので選べません。");
}

TEST_F(UprightSheet, TheHeightBoxTakesAnUprightCard)
{
    struct Case {
        const char* text;
        SizeCheck check;
    };
    for (const Case& c :
         {Case{"91", SizeCheck::Accepted}, Case{"64", SizeCheck::Accepted}, Case{"91.01", SizeCheck::TooLarge}}) {
        SCOPED_TRACE(c.text);
        st.HeightLabel = 55;
        EXPECT_EQ(sizeBoxLeft(st, PanelField::Height, c.text), c.check);
        EXPECT_EQ(st.HeightLabel, c.check == SizeCheck::Accepted ? std::stof(c.text) : 55);
    }
}

TEST_F(UprightSheet, UndoTakesTheTurnBackWithThePaper)
{
    Editor e(st);
    e.resetHistory();
    const Paper turned{"A4横", 297, 210};
    e.changePaper(turned, true);
    EXPECT_TRUE(st.Landscape);
    EXPECT_EQ(st.flgChange, 1);
    // The same paper held the other way is a change of its own.
    e.changePaper(turned, false);
    EXPECT_FALSE(st.Landscape);
    e.undo();
    EXPECT_TRUE(st.Landscape);
    EXPECT_EQ(st.paper, turned);
    e.undo();
    EXPECT_FALSE(st.Landscape);
    EXPECT_EQ(st.paper, a4Paper());
    EXPECT_EQ(st.flgChange, 0);
    e.redo();
    EXPECT_TRUE(st.Landscape);
    // The paper held as it is already is no step: the step undone stays to be done again.
    e.changePaper(turned, true);
    EXPECT_TRUE(e.canRedo());
}
