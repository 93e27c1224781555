// The merge table a layout remembers: 差し込みファイル=PATH after the sheet's orientation,
// written only when one is chosen and read back as written; the editor's sheet step sets and
// clears it, marks the layout changed, and undo takes it back.
#include "core/design/editor.h"
#include "core/layout/layout_file.h"
#include "core/layout/sheet_panel.h"
#include "support/core_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace pomelda;
using pomelda::test::CoreFixture;

namespace {

struct MergeFile : CoreFixture {
    MergeFile() { st.XNameQrn = "Staff"; }

    State readBack(const std::vector<std::string>& lines)
    {
        dir.writeSjis("Staff.qrn", lines);
        State back;
        attach(back);
        back.XNameQrn = "Staff";
        EXPECT_TRUE(ReadXX(back));
        // The panel shows the sheet, as the window's refresh fills it.
        fillPanel(back);
        return back;
    }
};

const std::vector<std::string> Lines = {"上余白=11",
                                        "左余白=14",
                                        "ラベル幅=91",
                                        "ラベル高さ=55",
                                        "列数=2",
                                        "行数=5",
                                        "横方向ﾗﾍﾞﾙ間余白=0",
                                        "縦方向ﾗﾍﾞﾙ間余白=0",
                                        "用紙=A4横",
                                        "用紙の向き=横",
                                        "差し込みファイル=名簿/社員.csv",
                                        "文字列1内容={氏名}"};

}  // namespace

TEST_F(MergeFile, TheKeyFollowsTheOrientationAndIsWrittenOnlyWhenSet)
{
    State back = readBack(Lines);
    EXPECT_EQ(back.MergeFile, "名簿/社員.csv");
    ASSERT_TRUE(WriteXX(back));
    const std::vector<std::string> written = dir.readSjis("Staff.qrn");
    ASSERT_GE(written.size(), 11u);
    EXPECT_EQ(std::vector<std::string>(written.begin(), written.begin() + 11),
              std::vector<std::string>(Lines.begin(), Lines.begin() + 11));

    // Without a table the layout writes no such line, byte for byte as before.
    std::vector<std::string> without = Lines;
    without.erase(without.begin() + 10);
    const State plain = readBack(without);
    EXPECT_EQ(plain.MergeFile, "");
    const std::string text = layoutText(plain);
    EXPECT_EQ(text.find("差し込みファイル"), std::string::npos);
    back.MergeFile.clear();
    EXPECT_EQ(layoutText(back), text);
    // A load empties what the layout read before remembered.
    State again = readBack(Lines);
    dir.writeSjis("Staff.qrn", without);
    ASSERT_TRUE(ReadXX(again));
    EXPECT_EQ(again.MergeFile, "");
}

TEST_F(MergeFile, TheEditorSetsItAsASheetStep)
{
    Editor e(st);
    e.changeMergeFile("社員.csv");
    EXPECT_EQ(st.MergeFile, "社員.csv");
    EXPECT_NE(st.flgChange, 0);
    e.changeMergeFile("社員.csv");  // the same table is no step
    e.changeMergeFile("");
    EXPECT_EQ(st.MergeFile, "");
    e.undo();
    EXPECT_EQ(st.MergeFile, "社員.csv");
    EXPECT_FALSE(e.undoSide().has_value());  // a step of the sheet alone
    e.undo();
    EXPECT_EQ(st.MergeFile, "");
    EXPECT_EQ(st.flgChange, 0);
    EXPECT_FALSE(e.canUndo());
    e.redo();
    EXPECT_EQ(st.MergeFile, "社員.csv");
}
