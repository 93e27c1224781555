// The back of the card in the layout file: its items follow the front's under 裏 and the same
// field names, a layout without a back writes as a layout of one face, and a back line the
// reader cannot place is skipped like any unknown line.
#include "core/layout/layout_file.h"
#include "support/core_fixture.h"

#include <gtest/gtest.h>
#include <limits>

using namespace pomelda;
using pomelda::test::CoreFixture;

namespace {

struct BackFace : CoreFixture {
    BackFace()
    {
        st.XNameQrn = "Foo";
        st.WidthLabel = 91;
        st.HeightLabel = 55;
    }
    static StrItem string(const char* caption, float top)
    {
        StrItem s;
        s.Caption = caption;
        s.Top = top;
        s.Left = 3;
        s.FontSize = 9;
        s.FontName = "ＭＳ 明朝";
        return s;
    }
    static void put(Face& f, const StrItem& s)
    {
        ensureElement(f.DataStr, static_cast<size_t>(f.NumStr) + 1);
        f.DataStr[static_cast<size_t>(f.NumStr++)] = s;
    }
    static void put(Face& f, const LinItem& l)
    {
        ensureElement(f.DataLin, static_cast<size_t>(f.NumLin) + 1);
        f.DataLin[static_cast<size_t>(f.NumLin++)] = l;
    }
};

}  // namespace

TEST_F(BackFace, BackItemsFollowTheFrontAndReadBackToTheirFace)
{
    put(st, string("山田太郎", 5));
    put(st.otherFace, string("Taro Yamada", 7));
    put(st.otherFace, LinItem{.x1 = 100, .y1 = 200, .x2 = 900, .y2 = 200, .Width = 2});
    ensureElement(st.otherFace.DataPic, 0);
    st.otherFace.DataPic[0].Name = "map.bmp";
    st.otherFace.DataPic[0].Deleted = -1;  // a deleted back picture is not written
    st.otherFace.NumPic = 1;
    ASSERT_TRUE(WriteXX(st));
    const auto lines = dir.readSjis("Foo.qrn");
    // The front's 13 string lines after the 8 sheet lines, then the back's string and line.
    ASSERT_EQ(lines.size(), 8u + 13 + 13 + 10);
    EXPECT_EQ(lines[8], "文字列1上余白=5");
    EXPECT_EQ(lines[21], "裏文字列1上余白=7");
    EXPECT_EQ(lines[28], "裏文字列1内容=Taro Yamada");
    EXPECT_EQ(lines[34], "裏直線1X1=100");
    EXPECT_EQ(lines[43], "裏直線1基準位置からの距離=0");

    // Written while the back is shown, the file is the same.
    showSide(st, Side::Back);
    ASSERT_TRUE(WriteXX(st));
    EXPECT_EQ(dir.readSjis("Foo.qrn"), lines);

    State back;
    back.folder = st.folder;
    back.XNameQrn = "Foo";
    ASSERT_TRUE(ReadXX(back));
    EXPECT_EQ(back.shownSide, Side::Front);
    EXPECT_EQ(back.NumStr, 1);
    EXPECT_EQ(back.DataStr[0].Caption, "山田太郎");
    EXPECT_EQ(back.otherFace.NumStr, 1);
    EXPECT_EQ(back.otherFace.DataStr[0], string("Taro Yamada", 7));
    EXPECT_EQ(back.otherFace.NumLin, 1);
    EXPECT_EQ(back.otherFace.DataLin[0].x2, 900);
    EXPECT_EQ(back.otherFace.NumPic, 0);
    EXPECT_TRUE(hasBack(back));
}

// A layout whose back holds nothing, or only deleted items, is written as a layout of one face,
// byte for byte.
TEST_F(BackFace, NoBackWritesTheFileOfOneFace)
{
    put(st, string("山田太郎", 5));
    ASSERT_TRUE(WriteXX(st));
    const std::string oneFace = dir.readBytes("Foo.qrn");
    EXPECT_FALSE(hasBack(st));
    StrItem gone = string("消した", 1);
    gone.Deleted = -1;
    put(st.otherFace, gone);
    EXPECT_FALSE(hasBack(st));
    ASSERT_TRUE(WriteXX(st));
    EXPECT_EQ(dir.readBytes("Foo.qrn"), oneFace);
}

// Back lines the reader cannot place are skipped, the rest of the file read; a front line that
// merely holds 裏 further on is the front's, and barcodes have no back.
TEST_F(BackFace, BackLinesThatCannotBePlacedAreSkipped)
{
    dir.writeSjis("Foo.qrn", {
                                 "ラベル幅=91",
                                 "裏文字列0上余白=4",
                                 "裏文字列40000上余白=4",
                                 "裏文字列上余白=4",
                                 "裏バーコード1上余白=4",
                                 "裏文字列1上余白=1e30",
                                 "裏文字列1内容=裏の名前",
                                 "裏画像2幅=abc",
                                 "裏 文字列1上余白=9",
                                 "文字列1内容=表の裏",
                                 "ラベル高さ=55",
                             });
    st.XNameQrn = "Foo";
    ASSERT_TRUE(ReadXX(st));
    EXPECT_EQ(st.WidthLabel, 91);
    EXPECT_EQ(st.HeightLabel, 55);
    EXPECT_EQ(st.NumStr, 1);
    EXPECT_EQ(st.DataStr[0].Caption, "表の裏");
    EXPECT_EQ(st.NumBar, 0);
    EXPECT_EQ(st.otherFace.NumStr, 1);
    EXPECT_EQ(st.otherFace.DataStr[0].Caption, "裏の名前");
    EXPECT_EQ(st.otherFace.DataStr[0].Top, 1e30f);
    EXPECT_EQ(st.otherFace.NumPic, 2);
    EXPECT_EQ(st.otherFace.DataPic[1].Width, 0);
}

// Showing a face exchanges the items, never the barcodes; a load and a cleared layout show the
// front with an empty back.
TEST_F(BackFace, ShowingAFaceExchangesItsItems)
{
    put(st, string("表", 1));
    put(st.otherFace, string("裏", 2));
    st.NumBar = 1;
    showSide(st, Side::Back);
    EXPECT_EQ(st.DataStr[0].Caption, "裏");
    EXPECT_EQ(faceOf(st, Side::Front).DataStr[0].Caption, "表");
    EXPECT_EQ(st.NumBar, 1);
    showSide(st, Side::Back);
    EXPECT_EQ(st.DataStr[0].Caption, "裏");
    clrData(st);
    EXPECT_EQ(st.shownSide, Side::Front);
    EXPECT_EQ(st.NumStr, 0);
    EXPECT_EQ(st.otherFace.NumStr, 0);
    EXPECT_FALSE(hasBack(st));
}

// A back item whose place has no decimal form is named with its face.
TEST_F(BackFace, TheWritersMessageNamesABackItem)
{
    put(st.otherFace, LinItem{.x1 = 1, .y1 = 1, .x2 = std::numeric_limits<float>::infinity(), .y2 = 1});
    EXPECT_FALSE(WriteXX(st));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("裏直線1の位置が不正です。"), std::string::npos) << ui.messages[0];
}
