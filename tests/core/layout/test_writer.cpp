/*
 * Saves a layout with WriteXX and checks it from three sides: the lines in Foo.qrn, the state that
 * ReadXX fills from them, and what the user is asked or told. The fixture supplies the card size
 * and the panel texts; a test adds items, saves, and may read into a second State, where a lost
 * value cannot hide behind an old one. A refused save must leave the old file and the change flag
 * as they were. Indexes into the lines rest on a fixed order: eight sheet lines, then barcodes,
 * strings, pictures and lines.
 */
#include "core/base/units.h"
#include "core/layout/layout_file.h"
#include "support/core_fixture.h"

#include <cfloat>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace pomelda;
using pomelda::test::CoreFixture;
using pomelda::test::TestFolder;

namespace {

// The panel boxes hold text, and WriteXX takes the margins, counts and gaps from them. Tests that
// read back rely on these values, such as a top margin of 10.5 and 2 columns, so changing one here
// changes their expected results.
void fillPanel(State& st)
{
    st.panel[PanelField::TopMargin] = "10.5";
    st.panel[PanelField::LeftMargin] = "14";
    st.panel[PanelField::Col] = "2";
    st.panel[PanelField::Row] = "5";
    st.panel[PanelField::GapX] = "0";
    st.panel[PanelField::GapY] = "0";
}

// Starts from a layout that can be saved as it stands: a name, which gives the file Foo.qrn, the
// panel texts and a card of 91 by 55. With no items added it writes just the eight sheet lines.
struct Writer : CoreFixture {
    Writer()
    {
        st.XNameQrn = "Foo";
        fillPanel(st);
        st.WidthLabel = 91;
        st.HeightLabel = 55;
    }
    // Appends a string and returns it for the test to finish. Room is made before the count goes
    // up, and the item lands at the old count: the first call fills DataStr[0], which the file
    // calls 文字列1. Use the reference before the next call, since making room may move the items.
    StrItem& addStr(const std::string& caption)
    {
        ensureElement(st.DataStr, static_cast<size_t>(st.NumStr) + 1);
        StrItem& s = st.DataStr[static_cast<size_t>(st.NumStr++)];
        s.Caption = caption;
        s.FontSize = 10;
        s.FontName = "ＭＳ ゴシック";
        return s;
    }
};

}  // namespace

TEST_F(Writer, WritesTheFileByteForByte)
{
    StrItem& s = addStr("氏名");
    s.Top = 5;
    s.Left = 8.2f;
    s.Width = 21.5f;
    st.flgChange = 1;
    ASSERT_TRUE(WriteXX(st));
    EXPECT_EQ(st.flgChange, 0);
    const std::string expected = TestFolder::sjisLines({
        "上余白=10.5",
        "左余白=14",
        "ラベル幅=91",
        "ラベル高さ=55",
        "列数=2",
        "行数=5",
        "横方向ﾗﾍﾞﾙ間余白=0",
        "縦方向ﾗﾍﾞﾙ間余白=0",
        "文字列1上余白=5",
        "文字列1左余白=8.2",
        "文字列1幅=21.5",
        "文字列1文字サイズ=10",
        "文字列1フォント名=ＭＳ ゴシック",
        "文字列1太字=OFF",
        "文字列1斜体=OFF",
        "文字列1内容=氏名",
        "文字列1色=0",
        "文字列1位置揃え種別=0",
        "文字列1位置揃え対象種別=0",
        "文字列1位置揃え対象番号=0",
        "文字列1基準位置からの距離=0",
    });
    EXPECT_EQ(dir.readBytes("Foo.qrn"), expected);
}

// A layout remembers the paper of the preset it was chosen from: after the eight sheet lines, and
// only when it is not A4, so that every layout on A4 writes as it always did. Reading it back
// gives the same paper; a file without it, or with a value that names no paper, is on A4.
TEST_F(Writer, ThePaperIsWrittenWhenItIsNotA4AndReadBack)
{
    // US Letter and A4横 are written by name alone, so the reader has to supply their sizes; B5
    // carries its width and height in the line.
    const struct {
        Paper paper;
        const char* line;  // nullptr: no line
    } cases[] = {
        {{"A4", 210, 297}, nullptr},
        {{"US Letter", 215.9f, 279.4f}, "用紙=US Letter"},
        {{"A4横", 297, 210}, "用紙=A4横"},
        {{"B5", 182, 257}, "用紙=B5,182,257"},
    };
    for (const auto& c : cases) {
        st.paper = c.paper;
        ASSERT_TRUE(WriteXX(st));
        const auto lines = dir.readSjis("Foo.qrn");
        ASSERT_GE(lines.size(), 8u);
        if (c.line) {
            ASSERT_EQ(lines.size(), 9u);
            EXPECT_EQ(lines[8], c.line);
        } else {
            EXPECT_EQ(lines.size(), 8u);
        }
        // A paper that matches no case is put in first, so the check passes only if ReadXX sets
        // the paper itself. This matters for A4, which no line in the file names.
        st.paper = Paper{"Letter", 1, 1};
        ASSERT_TRUE(ReadXX(st));
        EXPECT_EQ(st.paper, c.paper) << c.paper.name;
    }
    // Each value fails in its own way: no name, an unknown name without a size, a zero width, a
    // missing height, a width that is not a number. Reading still succeeds, and the US Letter set
    // beforehand must give way to A4.
    for (const char* value : {"用紙=", "用紙=Tabloid", "用紙=B5,0,257", "用紙=B5,182", "用紙=B5,x,257"}) {
        dir.writeSjis("Foo.qrn", {"ラベル幅=91", value});
        st.paper = Paper{"US Letter", 215.9f, 279.4f};
        ASSERT_TRUE(ReadXX(st));
        EXPECT_EQ(st.paper, a4Paper()) << value;
    }
}

TEST_F(Writer, PanelTextIsWrittenAsTyped)
{
    // The writer copies the box text without parsing it, so "12mm" keeps its unit. An empty box
    // still gives its key with nothing after the equals sign.
    st.panel[PanelField::TopMargin] = "12mm";
    st.panel[PanelField::Col] = "";
    ASSERT_TRUE(WriteXX(st));
    auto lines = dir.readSjis("Foo.qrn");
    EXPECT_EQ(lines[0], "上余白=12mm");
    EXPECT_EQ(lines[4], "列数=");
}

TEST_F(Writer, LiveItemsAreRenumberedAndEveryKindRoundTrips)
{
    ensureElement(st.DataBar, 1);
    st.NumBar = 1;
    st.DataBar[0] = BarItem{1.5f, 2, 10, 4, 13, 1, "3", 0};
    // The deleted string stands before the live one, so 二 is the second item in memory but must be
    // written as 文字列1.
    addStr("一").Deleted = 1;
    StrItem& two = addStr("二");
    // The flags use -1 for on: bold appears as ON in the file, and both come back as -1.
    two.FontBold = -1;
    two.FontItalic = -1;
    two.Color = 255 * 65536;
    two.AlignType = 3;
    two.AlignDistance = 0.25f;
    ensureElement(st.DataPic, 2);
    st.NumPic = 2;
    // The last value marks this picture as deleted, so only logo.png is saved and it must come
    // back at index 0.
    st.DataPic[0] = PicItem{1, 2, 3, 4, "gone.bmp", 0, 0, 0, 0, 1};
    st.DataPic[1] = PicItem{300, 400, 500, 600, "logo.png", 1, 2, 3, 4.5f, 0};
    st.NumLin = 1;
    st.DataLin[0] = LinItem{120, 130, 5000.5f, 140, 3, 16711680, 0, 0, 0, 0, 0};
    ASSERT_TRUE(WriteXX(st));

    auto lines = dir.readSjis("Foo.qrn");
    // One live item of each kind gives 8 + 7 + 13 + 9 + 10 = 47 lines. The barcode starts at index
    // 8 and the string at 8 + 7 = 15; bold is the sixth string key, hence index 20.
    EXPECT_EQ(lines.size(), 8u + 7 + 13 + 9 + 10);
    EXPECT_EQ(lines[8], "バーコード1上余白=1.5");
    EXPECT_EQ(lines[11], "バーコード1種別=ITF");
    EXPECT_EQ(lines[15], "文字列1上余白=0");
    EXPECT_EQ(lines[20], "文字列1太字=ON");

    State back;
    attach(back);
    back.XNameQrn = "Foo";
    ASSERT_TRUE(ReadXX(back));
    EXPECT_EQ(back.NumBar, 1);
    EXPECT_EQ(back.DataBar[0].Kind, 4);
    EXPECT_EQ(back.DataBar[0].OutputColumn, "3");
    ASSERT_EQ(back.NumStr, 1);
    EXPECT_EQ(back.DataStr[0].Caption, "二");
    EXPECT_EQ(back.DataStr[0].FontBold, -1);
    EXPECT_EQ(back.DataStr[0].FontItalic, -1);
    EXPECT_EQ(back.DataStr[0].Color, 255 * 65536);
    EXPECT_EQ(back.DataStr[0].AlignType, 3);
    EXPECT_FLOAT_EQ(back.DataStr[0].AlignDistance, 0.25f);
    ASSERT_EQ(back.NumPic, 1);
    EXPECT_EQ(back.DataPic[0].Name, "logo.png");
    EXPECT_EQ(back.DataPic[0].AlignTargetNo, 3);
    EXPECT_FLOAT_EQ(back.DataPic[0].AlignDistance, 4.5f);
    ASSERT_EQ(back.NumLin, 1);
    EXPECT_FLOAT_EQ(back.DataLin[0].x2, 5000.5f);
    EXPECT_EQ(back.DataLin[0].Color, 16711680);
    // These two come back as numbers from the panel texts "10.5" and "2".
    EXPECT_FLOAT_EQ(back.yy0, 10.5f);
    EXPECT_EQ(back.ColLabel, 2);
}

TEST_F(Writer, DebugLogOnPutsDbgFirstAndTheReaderIgnoresIt)
{
    st.FlgDbg = 1;
    st.dbg.start(dir.file("Debug.txt"));
    addStr("x");
    ASSERT_TRUE(WriteXX(st));
    auto lines = dir.readSjis("Foo.qrn");
    EXPECT_EQ(lines[0], "DBG=ON");
    // The DBG line comes on top of the eight sheet lines and the 13 of the string, 22 in all.
    EXPECT_EQ(lines.size(), 1u + 8 + 13);
    auto log = dir.readSjis("Debug.txt");
    EXPECT_EQ(log[1], "\"**** Enter WriteXX ****\"");
    EXPECT_EQ(log[2], "\"Buf1 = DBG=ON\"");
    EXPECT_EQ(log[3], "\"BufPara(0) = 上余白, Buf1 = 上余白=10.5\"");
    // The log counts from 0 where the file counts items from 1: DataStr(0) is 文字列1, and 内容, the
    // eighth string key, is BufParaStr(7).
    EXPECT_NE(std::find(log.begin(), log.end(), "\"DataStr(0).FontBold = 0\""), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "\"BufParaStr(7) = [内容], Buf1 = 文字列1内容=x\""), log.end());

    State back;
    attach(back);
    back.XNameQrn = "Foo";
    // A wrong width that the file must replace, which shows that reading went on past the DBG
    // line.
    back.WidthLabel = 1;
    ASSERT_TRUE(ReadXX(back));
    EXPECT_EQ(back.NumStr, 1);
    EXPECT_FLOAT_EQ(back.WidthLabel, 91);
}

TEST_F(Writer, CharactersShiftJisCannotHoldAreNamedBeforeTheSave)
{
    // An older file is on disk first, so that a refused save can be shown to leave its bytes
    // alone.
    dir.writeSjis("Foo.qrn", {"ラベル幅=50"});
    const std::string old = dir.readBytes("Foo.qrn");
    addStr("Café 😀");
    st.flgChange = 1;
    // Answering no must cancel the save and keep the change flag. The single question names both
    // characters, not just the first one found.
    ui.answers = {false};
    EXPECT_FALSE(WriteXX(st));
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_NE(ui.questions[0].find("「😀」"), std::string::npos);
    EXPECT_NE(ui.questions[0].find("「é」"), std::string::npos);
    EXPECT_EQ(dir.readBytes("Foo.qrn"), old);
    EXPECT_EQ(st.flgChange, 1);

    ui.answers = {true};
    EXPECT_TRUE(WriteXX(st));
    // Answering yes puts one ? for each character that cannot be held, even for 😀, which takes
    // four bytes in UTF-8. Index 15 is the eight sheet lines plus the seven string keys before 内容.
    EXPECT_EQ(dir.readSjis("Foo.qrn")[15], "文字列1内容=Caf? ?");
    EXPECT_EQ(st.flgChange, 0);
}

// clrData empties the strings, pictures and lines but leaves the barcodes, so the next save still
// writes them: 8 + 7 = 15 lines, the last being the output column read at the start.
TEST_F(Writer, ClearedLayoutKeepsTheBarcodesOfTheOldOne)
{
    dir.writeSjis("Foo.qrn", {"バーコード1出力列=2", "文字列1内容=a", "直線1X1=1", "画像1幅=1"});
    ASSERT_TRUE(ReadXX(st));
    clrData(st);
    EXPECT_EQ(st.NumStr + st.NumPic + st.NumLin, 0);
    EXPECT_EQ(st.NumBar, 1);
    EXPECT_EQ(st.DataLin.size(), 2u);
    ASSERT_TRUE(WriteXX(st));
    auto lines = dir.readSjis("Foo.qrn");
    EXPECT_EQ(lines.size(), 8u + 7);
    EXPECT_EQ(lines[14], "バーコード1出力列=2");
}

namespace {

// Sets every number field of one live item of each kind, and the two sheet numbers, to `v`.
void setAllNumbers(State& st, float v)
{
    st.WidthLabel = v;
    st.HeightLabel = v;
    // Each call also undoes the previous case: the count goes back to 1 and Deleted to 0, so one
    // state can serve a whole loop. Captions, file names and panel boxes are left alone.
    forEachSection([&](const auto& sec) {
        st.*sec.count = 1;
        auto& it = (st.*sec.items)[0];
        it.Deleted = 0;
        for (const auto& f : sec.fields) {
            // single is a pointer to a member and is null for a field that is not such a number;
            // using it unchecked would be undefined behaviour.
            if (f.single) {
                it.*f.single = v;
            }
        }
    });
    st.DataBar[0].OutputColumn = std::string(1, '1');
}

}  // namespace

TEST_F(Writer, ExtremeNumbersReadBackAsTheSameSingle)
{
    // The read-back check is exact, with no tolerance, so the decimal text must carry enough
    // digits to pick out one single. The values round 16777216, which is 2 to the 24th, matter
    // because the gap between neighbouring singles changes there from 1 to 2.
    const float values[] = {FLT_MAX,
                            -FLT_MAX,
                            std::numeric_limits<float>::denorm_min(),
                            -std::numeric_limits<float>::denorm_min(),
                            FLT_MIN,
                            -0.0f,
                            1e-7f,
                            16777216.0f,
                            16777218.0f,
                            std::nextafter(16777216.0f, 0.0f),
                            0.1f,
                            123456.7f,
                            1.0f / 3,
                            5159.7f};
    for (float v : values) {
        SCOPED_TRACE(v);
        setAllNumbers(st, v);
        ASSERT_TRUE(WriteXX(st));
        State back;
        attach(back);
        back.XNameQrn = "Foo";
        ASSERT_TRUE(ReadXX(back));
        EXPECT_EQ(back.WidthLabel, v);
        EXPECT_EQ(back.HeightLabel, v);
        forEachSection([&](const auto& sec) {
            ASSERT_EQ(back.*sec.count, 1) << sec.word;
            for (const auto& f : sec.fields) {
                if (f.single) {
                    EXPECT_EQ((back.*sec.items)[0].*f.single, v) << sec.word << f.key;
                }
            }
        });
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Writer, ANumberWithoutADecimalFormIsNotSaved)
{
    struct Case {
        const char* name;
        std::function<void(State&)> spoil;
        const char* named;  // the message's middle line, which names what cannot be written
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 1e38 mm typed into a place box is infinite once in twips.
    const float typed = 1e38f * static_cast<float>(TwipPerMm);
    // Three items of a kind, each a copy of the first.
    const auto three = [](auto& items, int16_t& count) {
        count = 3;
        ensureElement(items, 3);
        items[1] = items[2] = items[0];
    };
    const std::vector<Case> cases = {
        {"card width", [&](State& s) { s.WidthLabel = inf; }, "名刺幅が不正です。"},
        {"card height", [&](State& s) { s.HeightLabel = nan; }, "名刺高さが不正です。"},
        {"string", [&](State& s) { s.DataStr[0].AlignDistance = -inf; }, "文字列1の位置が不正です。"},
        {"picture 2 of 3",
         [&](State& s) {
             three(s.DataPic, s.NumPic);
             s.DataPic[1].Top = typed;
         },
         "画像2の位置が不正です。"},
        {"line 3, after a deleted line",
         [&](State& s) {
             three(s.DataLin, s.NumLin);
             // The message counts items as the layout holds them: with the first line deleted, the
             // bad one would be the second line written, yet it is reported as 直線3.
             s.DataLin[0].Deleted = 1;
             s.DataLin[2].y2 = inf;
         },
         "直線3の位置が不正です。"},
        {"picture height", [&](State& s) { s.DataPic[0].Height = nan; }, "画像1の大きさが不正です。"},
        {"barcode", [&](State& s) { s.DataBar[0].Top = inf; }, "バーコード1の位置が不正です。"},
    };
    // Guards the picture case: if the product stayed finite, that item could be saved and the case
    // would test nothing.
    ASSERT_TRUE(std::isinf(typed));
    dir.writeSjis("Foo.qrn", {"ラベル幅=50"});
    const std::string old = dir.readBytes("Foo.qrn");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        setAllNumbers(st, 1);
        c.spoil(st);
        st.flgChange = 1;
        EXPECT_FALSE(WriteXX(st));
        EXPECT_EQ(ui.messages, std::vector<std::string>{std::string("[Foo]に書込めません。\r\n") + c.named +
                                                        "\r\n設定ファイルの保存に失敗しました。"});
        // A number that cannot be written must not cost the user the file already on disk.
        EXPECT_EQ(dir.readBytes("Foo.qrn"), old);
        EXPECT_EQ(st.flgChange, 1);
    }
    // A deleted item is not written, so its numbers do not matter.
    ui.messages.clear();
    setAllNumbers(st, 1);
    st.DataStr[0].Top = inf;
    st.DataStr[0].Deleted = 1;
    EXPECT_TRUE(WriteXX(st));
    EXPECT_TRUE(ui.messages.empty());
}

// A value holds one line, whatever set it: a line break in any text is written as a space, so
// that no text can end its line and give the file a key of its own.
TEST_F(Writer, NoValueBreaksItsLine)
{
    // Written as it stands, the break would put 上余白=99 on a line of its own, to be read as the top
    // margin. In the expected text a CRLF pair becomes one space, not two.
    const std::string pasted = "株式会社サンプル\r\n上余白=99";
    const std::string written = "株式会社サンプル 上余白=99";
    struct Case {
        const char* name;
        std::function<void(State&, const std::string&)> set;
        const char* line;                                   // the line as written, before the value
        std::function<std::string(const State&)> readBack;  // empty: the reader skips the value
    };
    const std::vector<Case> cases = {
        {"caption", [](State& s, const std::string& v) { s.DataStr[0].Caption = v; },
         "文字列1内容=", [](const State& s) { return s.DataStr[0].Caption; }},
        {"font name", [](State& s, const std::string& v) { s.DataStr[0].FontName = v; },
         "文字列1フォント名=", [](const State& s) { return s.DataStr[0].FontName; }},
        {"picture file", [](State& s, const std::string& v) { s.DataPic[0].Name = v; },
         "画像1ファイル名=", [](const State& s) { return s.DataPic[0].Name; }},
        {"barcode output column", [](State& s, const std::string& v) { s.DataBar[0].OutputColumn = v; },
         "バーコード1出力列=", nullptr},
        {"top margin box", [](State& s, const std::string& v) { s.panel[PanelField::TopMargin] = v; },
         "上余白=", nullptr},
        {"left margin box", [](State& s, const std::string& v) { s.panel[PanelField::LeftMargin] = v; },
         "左余白=", nullptr},
        {"columns box", [](State& s, const std::string& v) { s.panel[PanelField::Col] = v; }, "列数=", nullptr},
        {"rows box", [](State& s, const std::string& v) { s.panel[PanelField::Row] = v; }, "行数=", nullptr},
        {"gap box", [](State& s, const std::string& v) { s.panel[PanelField::GapX] = v; },
         "横方向ﾗﾍﾞﾙ間余白=", nullptr},
        {"vertical gap box", [](State& s, const std::string& v) { s.panel[PanelField::GapY] = v; },
         "縦方向ﾗﾍﾞﾙ間余白=", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& breakWith : {std::string("\r\n"), std::string("\n"), std::string("\r")}) {
            // Some cases overwrite a panel box, and setAllNumbers leaves captions and file names
            // alone, so these are refilled before each round.
            fillPanel(st);
            setAllNumbers(st, 1);
            st.DataStr[0].Caption = "氏名";
            st.DataPic[0].Name = "logo.png";
            std::string value = pasted;
            value.replace(value.find("\r\n"), 2, breakWith);
            c.set(st, value);
            ASSERT_TRUE(WriteXX(st));
            const std::vector<std::string> lines = dir.readSjis("Foo.qrn");
            // The count catches an extra line, and the search below wants the whole line, key
            // included.
            EXPECT_EQ(lines.size(), 8u + 7 + 13 + 9 + 10);
            EXPECT_NE(std::find(lines.begin(), lines.end(), c.line + written), lines.end());

            // Read back, the sheet's top margin is the one the panel showed (or, where the top
            // margin box held the text, the one the reader had), never 99.
            State back;
            attach(back);
            back.XNameQrn = "Foo";
            back.yy0 = 7;
            ASSERT_TRUE(ReadXX(back));
            // c.line is a char pointer, so it is wrapped in a string to compare the text and not
            // the addresses.
            EXPECT_EQ(back.yy0, std::string(c.line) == "上余白=" ? 7 : 10.5f);
            EXPECT_EQ(back.NumStr, 1);
            if (c.readBack) {
                EXPECT_EQ(c.readBack(back), written);
            }
        }
    }
}

// The property dialog takes captions of up to 32,767 characters; in Japanese each is two bytes in
// the file, so the line passes 64 KiB and must still read back whole.
TEST_F(Writer, TheLongestCaptionReadsBack)
{
    std::string caption;
    // 32,767 characters of two bytes are 65,534, and the 12 bytes of 文字列1内容= make 65,546, just
    // over 65,536. The loop appends because 名 is several bytes in UTF-8 and cannot be repeated as
    // one char.
    for (int i = 0; i < 32767; ++i) {
        caption += "名";
    }
    addStr(caption);
    ASSERT_TRUE(WriteXX(st));

    State back;
    attach(back);
    back.XNameQrn = "Foo";
    ASSERT_TRUE(ReadXX(back));
    ASSERT_EQ(back.NumStr, 1);
    EXPECT_EQ(back.DataStr[0].Caption, caption);
}
