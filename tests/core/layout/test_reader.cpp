/*
 * Writes small layout files in Shift_JIS, loads them with ReadXX and checks what ends up in the
 * state: sheet sizes, item records, flags, messages and debug log lines. The fixture's state,
 * folder and recorded messages are shared within a test, so printer offsets and tracing are set
 * before the read. A load drops the old items but keeps sheet values that no line sets, which is
 * why many cases seed the sheet first and look for the seed afterwards. The later tests cover the
 * fallback to Sample.qrn, the output column check that runs on a loaded state, and the exact order
 * of the traces.
 */
#include "core/layout/layout_file.h"
#include "support/core_fixture.h"

#include <functional>
#include <gtest/gtest.h>

using namespace pomelda;
using pomelda::test::CoreFixture;
using pomelda::test::FailAtLine;
using pomelda::test::TestFolder;

namespace {

// A test may call read several times on the same state; the sheet values carry over from one call
// to the next, the items do not.
struct Reader : CoreFixture {
    // Writes the lines as Foo.qrn and reads it.
    bool read(std::initializer_list<std::string> lines)
    {
        dir.writeSjis("Foo.qrn", lines);
        // The name goes in without its extension. It is set again for each read because a fallback
        // leaves "Sample" in it.
        st.XNameQrn = "Foo";
        return ReadXX(st);
    }
};

}  // namespace

TEST_F(Reader, ReadsAWrittenLayout)
{
    // The offsets must be in place before the read: the file holds gross margins and the state
    // holds them net, so 10.5 - 2 gives yy0 = 8.5 and 14 - 1.5 gives xx0 = 12.5.
    st.AdjustY = 2;
    st.AdjustX = 1.5f;
    ASSERT_TRUE(read({"上余白=10.5",
                      "左余白=14",
                      "ラベル幅=91",
                      "ラベル高さ=55",
                      "列数=2",
                      "行数=5",
                      "横方向ﾗﾍﾞﾙ間余白=1",
                      "縦方向ﾗﾍﾞﾙ間余白=0.5",
                      "文字列1上余白=5",
                      "文字列1左余白=8.2",
                      "文字列1幅=21.5",
                      "文字列1文字サイズ=10",
                      "文字列1フォント名=ＭＳ ゴシック",
                      "文字列1太字=ON",
                      "文字列1斜体=OFF",
                      "文字列1内容=氏名 = 山田",
                      "文字列1色=255",
                      "文字列1位置揃え種別=2",
                      "文字列1位置揃え対象種別=0",
                      "文字列1位置揃え対象番号=0",
                      "文字列1基準位置からの距離=3.5",
                      "画像1上余白=300",
                      "画像1左余白=400",
                      "画像1高さ=500",
                      "画像1幅=600",
                      "画像1ファイル名=logo.bmp",
                      "直線1X1=120",
                      "直線1Y1=130",
                      "直線1X2=5000",
                      "直線1Y2=140",
                      "直線1太さ=2",
                      "直線1色=16711680"}));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FLOAT_EQ(st.yy0, 8.5f);
    EXPECT_FLOAT_EQ(st.xx0, 12.5f);
    EXPECT_FLOAT_EQ(st.WidthLabel, 91);
    EXPECT_FLOAT_EQ(st.HeightLabel, 55);
    EXPECT_EQ(st.ColLabel, 2);
    EXPECT_EQ(st.RowLabel, 5);
    // The step from one card to the next is derived on loading, as card size plus gap: 91 + 1
    // across and 55 + 0.5 down.
    EXPECT_FLOAT_EQ(st.NextX, 92);
    EXPECT_FLOAT_EQ(st.NextY, 55.5f);
    ASSERT_EQ(st.NumStr, 1);
    const StrItem& s = st.DataStr[0];
    EXPECT_FLOAT_EQ(s.Top, 5);
    EXPECT_FLOAT_EQ(s.Left, 8.2f);
    EXPECT_EQ(s.FontSize, 10);
    EXPECT_EQ(s.FontName, "ＭＳ ゴシック");
    // Flags are stored as -1 for ON and 0 for OFF, so a comparison with 1 would miss a bold
    // string.
    EXPECT_EQ(s.FontBold, -1);
    EXPECT_EQ(s.FontItalic, 0);
    // The line splits at its first equals sign; the second one, with its blanks, belongs to the
    // text.
    EXPECT_EQ(s.Caption, "氏名 = 山田");
    EXPECT_EQ(s.Color, 255);
    EXPECT_EQ(s.AlignType, 2);
    EXPECT_FLOAT_EQ(s.AlignDistance, 3.5f);
    ASSERT_EQ(st.NumPic, 1);
    EXPECT_EQ(st.DataPic[0].Name, "logo.bmp");
    EXPECT_FLOAT_EQ(st.DataPic[0].Width, 600);
    ASSERT_EQ(st.NumLin, 1);
    EXPECT_FLOAT_EQ(st.DataLin[0].x2, 5000);
    EXPECT_EQ(st.DataLin[0].Width, 2);
    EXPECT_EQ(st.DataLin[0].Color, 16711680);
}

TEST_F(Reader, LineRules)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        // Looks at the state after the load; a value equal to its seed means that the line was
        // skipped.
        std::function<void(const State&)> check;
    };
    const std::vector<Case> cases = {
        {"comments only keep the sheet",
         {"'上余白=5", "' 文字列1内容=x"},
         [](const State& s) {
             EXPECT_EQ(s.NumStr, 0);
             EXPECT_FLOAT_EQ(s.WidthLabel, 80);
             // The step is worked out even when no line sets a size: the seeds give 80 + 3.
             EXPECT_FLOAT_EQ(s.NextX, 83);
         }},
        {"a later item number sets the count, earlier items zeroed",
         {"文字列2上余白=5"},
         [](const State& s) {
             EXPECT_EQ(s.NumStr, 2);
             // Item 1 was never mentioned, yet its record exists and is blank, so the items below
             // the count can be indexed.
             EXPECT_EQ(s.DataStr[0].Caption, "");
             EXPECT_FLOAT_EQ(s.DataStr[1].Top, 5);
         }},
        {"the count is the last number read",
         {"文字列3内容=c", "文字列1内容=a"},
         [](const State& s) {
             EXPECT_EQ(s.NumStr, 1);
             // The count falls back to 1, but the record of item 3 stays in the vector beyond it.
             // The vector's size is therefore no measure of how many items there are.
             EXPECT_GE(s.DataStr.size(), 3u);
             EXPECT_EQ(s.DataStr[2].Caption, "c");
         }},
        {"a space after the number counts the item but sets nothing",
         {"文字列1 上余白=5"},
         [](const State& s) {
             EXPECT_EQ(s.NumStr, 1);
             // What follows the digits is " 上余白" with its blank, which matches no field name, so
             // Top keeps its zero.
             EXPECT_FLOAT_EQ(s.DataStr[0].Top, 0);
         }},
        {"no field name changes nothing", {"文字列12=abc"}, [](const State& s) { EXPECT_EQ(s.NumStr, 0); }},
        {"spaces around the equals", {"ラベル幅 = 10.5"}, [](const State& s) { EXPECT_FLOAT_EQ(s.WidthLabel, 10.5f); }},
        {"ON is exact, colour leading number",
         {"文字列1太字=on", "文字列1斜体=ON", "文字列1色=abc"},
         [](const State& s) {
             EXPECT_EQ(s.DataStr[0].FontBold, 0);
             EXPECT_EQ(s.DataStr[0].FontItalic, -1);
             EXPECT_EQ(s.DataStr[0].Color, 0);
         }},
        {"counts round half to even",
         {"列数=2.5", "行数=3.5"},
         [](const State& s) {
             // Both values lie halfway and go to the even neighbour: 2.5 down to 2, 3.5 up to 4.
             EXPECT_EQ(s.ColLabel, 2);
             EXPECT_EQ(s.RowLabel, 4);
         }},
        {"a count that is not a number keeps the old one",
         {"列数=two"},
         [](const State& s) { EXPECT_EQ(s.ColLabel, 7); }},
        {"thickness is a leading number", {"直線1太さ=3px"}, [](const State& s) { EXPECT_EQ(s.DataLin[0].Width, 3); }},
        {"kind is exact",
         {"バーコード1種別=CODE39", "バーコード1種別=jan13"},
         [](const State& s) { EXPECT_EQ(s.DataBar[0].Kind, 3); }},
        {"numbers that do not fit are skipped",
         {"ラベル幅=1e39", "文字列1文字サイズ=40000", "文字列1色=99999999999", "直線1太さ=70000", "画像1高さ=-1e300"},
         [](const State& s) {
             // A value out of range is dropped, not clamped or wrapped: 1e39 is beyond single
             // precision, and 40000 and 70000 are beyond 16 bits. The seed or the blank record's
             // zero remains.
             EXPECT_FLOAT_EQ(s.WidthLabel, 80);
             EXPECT_EQ(s.DataStr[0].FontSize, 0);
             EXPECT_EQ(s.DataStr[0].Color, 0);
             EXPECT_EQ(s.DataLin[0].Width, 0);
             EXPECT_FLOAT_EQ(s.DataPic[0].Height, 0);
         }},
        {"a margin whose net value would overflow is skipped",
         {"上余白=3.4e38", "左余白=-3.4e38"},
         [](const State& s) {
             EXPECT_FLOAT_EQ(s.yy0, 1);
             EXPECT_FLOAT_EQ(s.xx0, 1);
         }},
        {"item numbers 0, missing or beyond 32767 are not placed",
         {"文字列0内容=a", "文字列内容=b", "文字列32768内容=c", "文字列99999999999999999999内容=d", "画像00001幅=7"},
         [](const State& s) {
             EXPECT_EQ(s.NumStr, 0);
             // Only the picture line has a usable number, since 00001 reads as 1; it also shows
             // that the bad lines before it do not stop the load.
             EXPECT_EQ(s.NumPic, 1);
             EXPECT_FLOAT_EQ(s.DataPic[0].Width, 7);
         }},
        {"an item number is what its digits say, leading zeros or not",
         {"直線1X1=1", "直線000001X1=2", "画像0000000000000000000002幅=3"},
         [](const State& s) {
             EXPECT_EQ(s.NumLin, 1);
             // Both spellings name the same line item, so the later value, 2, replaces the earlier
             // 1.
             EXPECT_FLOAT_EQ(s.DataLin[0].x1, 2);
             EXPECT_EQ(s.NumPic, 2);
             EXPECT_FLOAT_EQ(s.DataPic[1].Width, 3);
         }},
        {"item 32767 is placed",
         {"直線32767X1=1"},
         [](const State& s) {
             EXPECT_EQ(s.NumLin, 32767);
             // The largest number a 16-bit count can hold; its record sits at index 32766.
             EXPECT_FLOAT_EQ(s.DataLin[32766].x1, 1);
         }},
        {"the section is decided before trimming",
         {" 文字列1内容=x", "内容=y"},
         [](const State& s) { EXPECT_EQ(s.NumStr, 0); }},
        {"values keep inner spaces and equals, lose outer ones",
         {"画像1ファイル名=  my logo.png  ", "文字列1内容=a=b"},
         [](const State& s) {
             EXPECT_EQ(s.DataPic[0].Name, "my logo.png");
             EXPECT_EQ(s.DataStr[0].Caption, "a=b");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new state, so no count, record or sheet value leaks in from the
        // case before; it has to be attached again before it can read.
        st = State();
        attach(st);
        // Seeds that differ from a blank state's values, so that a kept value can be told from one
        // that was reset.
        st.WidthLabel = 80;
        st.GapX = 3;
        st.ColLabel = 7;
        st.yy0 = st.xx0 = 1;
        // These offsets serve the overflow case. 3.4e38 and -3.4e38 each fit single precision, but
        // less the offset they become 4.4e38 and -4.4e38, which do not. The test is thus on the
        // net value, not on the number in the file.
        st.AdjustY = -1e38f;
        st.AdjustX = 1e38f;
        dir.writeSjis("Foo.qrn", c.lines);
        st.XNameQrn = "Foo";
        ASSERT_TRUE(ReadXX(st));
        c.check(st);
        // At least two string records exist after a load, even with a count of 0.
        EXPECT_GE(st.DataStr.size(), static_cast<size_t>(std::max<int>(st.NumStr, 2)));
    }
}

TEST_F(Reader, ItemNumbersWithLeadingZeros)
{
    struct Case {
        const char* digits;
        int16_t item;  // 0: not placed
    } cases[] = {{"000001", 1}, {"032767", 32767}, {"032768", 0}, {"0", 0}, {"00000", 0}, {"00012", 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        // All rounds use one state, so the 0 expected for 032768, right after 32767 was placed,
        // also relies on the load clearing the count.
        ASSERT_TRUE(read({std::string("文字列") + c.digits + "上余白=5"}));
        EXPECT_EQ(st.NumStr, c.item);
        if (c.item > 0) {
            EXPECT_FLOAT_EQ(st.DataStr[static_cast<size_t>(c.item - 1)].Top, 5);
        }
    }
}

TEST_F(Reader, ALoadEmptiesTheItemsAndTheFlags)
{
    st.NumStr = 1;
    st.DataStr[0].Caption = "old";
    st.NumBar = 1;
    st.flgChange = 1;
    st.flgFin = 1;
    ASSERT_TRUE(read({"ラベル幅=91"}));
    EXPECT_EQ(st.NumStr, 0);
    EXPECT_EQ(st.NumBar, 0);
    // The vector goes back to its two blank records instead of becoming empty.
    EXPECT_EQ(st.DataStr.size(), 2u);
    EXPECT_EQ(st.DataStr[0].Caption, "");
    EXPECT_EQ(st.flgChange, 0);
    EXPECT_EQ(st.flgFin, 0);
}

TEST_F(Reader, AnyLineEndsAndAnyBytes)
{
    std::string bytes = TestFolder::sjisLines({"ラベル幅=91"});
    // Encodes a piece without adding a line end, so that the different ends can be joined by hand
    // below.
    auto sjis = [](const std::string& utf8) {
        std::string b;
        utf8ToCp932(utf8, b);
        return b;
    };
    bytes += sjis("文字列1内容=");
    bytes += "\x81\xFF\x82";  // broken Shift_JIS
    // A lone CR right after 0x82, a byte that opens a two-byte character. It must still end the
    // line; swallowed as a second byte, it would run the column count into the caption and
    // ColLabel would not become 2.
    bytes += "\r";
    bytes += sjis("列数=2") + "\n";
    // The length is given because a plain C string would stop at the first NUL. The line has an
    // equals sign but no known name, and must be passed over.
    bytes += std::string("\0\0=\0", 4);
    bytes += "\r" + sjis("画像1幅=5");  // no line end at all
    dir.writeBytes("Foo.qrn", bytes);
    st.XNameQrn = "Foo";
    ASSERT_TRUE(ReadXX(st));
    EXPECT_FLOAT_EQ(st.WidthLabel, 91);
    EXPECT_EQ(st.NumStr, 1);
    EXPECT_EQ(st.ColLabel, 2);
    EXPECT_FLOAT_EQ(st.DataPic[0].Width, 5);
}

TEST_F(Reader, MissingFileFallsBackToSample)
{
    dir.writeSjis("Sample.qrn", {"ラベル幅=91"});
    st.XNameQrn = "Foo";
    ASSERT_TRUE(ReadXX(st));
    // The message names the file that was asked for, while the state's name moves on to the one
    // actually read.
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Foo.qrn がありません(2)"});
    EXPECT_EQ(st.XNameQrn, "Sample");
    EXPECT_FLOAT_EQ(st.WidthLabel, 91);
    EXPECT_EQ(ui.ended, 0);
}

TEST_F(Reader, MissingSampleEndsTheProgram)
{
    st.XNameQrn = "";
    EXPECT_FALSE(ReadXX(st));
    // One message for each file tried, in order; the empty name shows as a bare extension. Only
    // when the sample is missing too does ReadXX return false and the program end.
    EXPECT_EQ(ui.messages, (std::vector<std::string>{".qrn がありません(2)", "Sample.qrn がありません(2)"}));
    EXPECT_EQ(ui.ended, 1);
}

TEST_F(Reader, NameWithAFolderIsNotOpened)
{
    TestFolder other;
    other.writeSjis("x.qrn", {"ラベル幅=1"});
    dir.writeSjis("Sample.qrn", {"ラベル幅=91"});
    // The path leads to a file that exists and holds a width of 1, so the width of 91 below shows
    // that the sample was read in its place.
    st.XNameQrn = "../" + std::filesystem::path(other.path()).filename().string() + "/x";
    ASSERT_TRUE(ReadXX(st));
    EXPECT_EQ(st.XNameQrn, "Sample");
    EXPECT_FLOAT_EQ(st.WidthLabel, 91);
}

TEST_F(Reader, OutputColumnCheck)
{
    ASSERT_TRUE(read({"バーコード1出力列=3", "バーコード2高さ=5", "バーコード3出力列=x"}));
    // True means that something is wrong. Barcode 2 exists through its height alone and has no
    // column, and barcode 3's is no number; both go into one message.
    EXPECT_TRUE(chkOutCol(st));
    EXPECT_EQ(ui.messages, std::vector<std::string>{"バーコード2,3の出力列が不正です"});

    // Messages pile up over a test, so they are cleared before the check that expects none.
    ui.messages.clear();
    ASSERT_TRUE(read({"バーコード1出力列=3", "バーコード1種別=ITF"}));
    EXPECT_FALSE(chkOutCol(st));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Reader, DebugLogTracesEveryStringLine)
{
    st.FlgDbg = 1;
    st.dbg.start(dir.file("Debug.txt"));
    ASSERT_TRUE(read({"文字列1内容=氏名", "文字列1色=255"}));
    // Pos is the place of the equals sign counted from 1 in characters, not bytes: 文字列1内容 has six,
    // so 7. Item numbers count from 1 in NumStr and from 0 in DataStr(0).
    const std::vector<std::string> expected = {
        "\"DBG0\"",
        "\"Enter setPara Str1 = [文字列1内容=氏名]\"",
        "\"**** Enter setParaStr Str1 = [文字列1内容=氏名], Pos = 7\"",
        "\"Str2 = [文字列1内容]\"",
        "\"NumStr:1\"",
        "\"str3 = [内容]\"",
        "\"Str3:[氏名]\"",
        "\"DataStr(0).Caption:[氏名]\"",
        "\"**** Exit  setParaStr Str1 = [文字列1内容=氏名], Pos = 7\"",
        "\"Enter setPara Str1 = [文字列1色=255]\"",
        "\"**** Enter setParaStr Str1 = [文字列1色=255], Pos = 6\"",
        "\"Str2 = [文字列1色]\"",
        "\"NumStr:1\"",
        "\"str3 = [色]\"",
        "\"**** 色 **** Str3:[255]\"",
        "\"DataStr(0).Color:[255]\"",
        "\"**** Exit  setParaStr Str1 = [文字列1色=255], Pos = 6\"",
    };
    EXPECT_EQ(dir.readSjis("Debug.txt"), expected);
}

TEST_F(Reader, DebugLogTracesPictureAndLineLinesButNotBarcodes)
{
    st.FlgDbg = 1;
    st.dbg.start(dir.file("Debug.txt"));
    ASSERT_TRUE(read({"画像2上余白=300", "画像2幅=9", "直線1Y2=7", "直線1色=12abc", "バーコード1高さ=5"}));
    // The log is compared whole, so spelling, spacing and order all matter. A picture's top margin
    // traces its value but its width does not, the line's colour shows both the raw 12abc and the
    // 12 read from it, and a barcode line leaves nothing but its entry.
    const std::vector<std::string> expected = {
        "\"DBG0\"",
        "\"Enter setPara Str1 = [画像2上余白=300]\"",
        "\"**** Enter setParaPic Str1 = [画像2上余白=300], Pos = 7\"",
        "\"Str2 = [画像2上余白]\"",
        "\"NumPic:2\"",
        "\"str3 = [上余白]\"",
        "\"上余白 str3 = [300]\"",
        "\"**** Exit  setParaPic ****\"",
        "\"Enter setPara Str1 = [画像2幅=9]\"",
        "\"**** Enter setParaPic Str1 = [画像2幅=9], Pos = 5\"",
        "\"Str2 = [画像2幅]\"",
        "\"NumPic:2\"",
        "\"str3 = [幅]\"",
        "\"**** Exit  setParaPic ****\"",
        "\"Enter setPara Str1 = [直線1Y2=7]\"",
        "\"**** Enter setParaLin Str1 = [直線1Y2=7], Pos = 6\"",
        "\"Str2 = [直線1Y2]\"",
        "\"NumLin:1\"",
        "\"str3 = [Y2]\"",
        "\"Y2 str3 = [7]\"",
        "\"**** Exit  setParaLin ****\"",
        "\"Enter setPara Str1 = [直線1色=12abc]\"",
        "\"**** Enter setParaLin Str1 = [直線1色=12abc], Pos = 5\"",
        "\"Str2 = [直線1色]\"",
        "\"NumLin:1\"",
        "\"str3 = [色]\"",
        "\"Str3:[12abc]\"",
        "\"Datalin(0).Color:[12]\"",
        "\"**** Exit  setParaLin ****\"",
        "\"Enter setPara Str1 = [バーコード1高さ=5]\"",
    };
    EXPECT_EQ(dir.readSjis("Debug.txt"), expected);
    EXPECT_FLOAT_EQ(st.DataPic[1].Top, 300);
    // The barcode's height is stored although the log says nothing of it.
    EXPECT_FLOAT_EQ(st.DataBar[0].Height, 5);
}
