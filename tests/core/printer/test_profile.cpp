#include "core/printer/profile.h"
#include "support/core_fixture.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>

using namespace pomelda;
using pomelda::test::CoreFixture;
using pomelda::test::TestFolder;

namespace {

struct Profile : CoreFixture {};

}  // namespace

TEST_F(Profile, ReadingRules)
{
    // In each row y, the top offset, stands before x. A key that the lines lack, or whose value is
    // refused, is expected as 0. 1e99 is a well-formed number but lies beyond the largest float,
    // about 3.4e38, so it counts as no number.
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        float y, x;
    } cases[] = {
        {"plain", {"上余白=3", "左余白=4.5"}, 3, 4.5f},
        {"spaces around key and value", {" 上余白 = 2 "}, 2, 0},
        {"comment, leading equals, no equals, not a number, other key",
         {"'上余白=9", "=上余白=9", "上余白 9", "上余白=abc", "下余白=9", "左余白=1e99"},
         0,
         0},
        {"a later line wins", {"上余白=1", "上余白=2"}, 2, 0},
        {"negative", {"左余白=-0.75"}, 0, -0.75f},
        {"empty file", {}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both offsets start from 0 in each round, so an expected 0 cannot be mistaken for a value
        // left by the row before.
        st.AdjustY = st.AdjustX = 0;
        dir.writeSjis("P.Prn", c.lines);
        st.XNamePrn = "P";
        ASSERT_TRUE(loadProfile(st));
        EXPECT_FLOAT_EQ(st.AdjustY, c.y);
        EXPECT_FLOAT_EQ(st.AdjustX, c.x);
        // Lines that cannot be used are skipped silently; a malformed profile still loads and
        // raises no message.
        EXPECT_TRUE(ui.messages.empty());
    }
}

TEST_F(Profile, FallsBackToTheDefaultProfile)
{
    dir.writeSjis("BJC-35v.Prn", {"上余白=3", "左余白=3.4"});
    // The empty name goes the same way as a missing file, so its message begins with the bare
    // extension.
    for (const char* name : {"Gone", ""}) {
        ui.messages.clear();
        st.XNamePrn = name;
        ASSERT_TRUE(loadProfile(st));
        EXPECT_EQ(ui.messages, std::vector<std::string>{std::string(name) + ".Prn がありません(2)"});
        // The name is replaced along with the offsets, so a later writeProfile goes to the profile
        // that was really read.
        EXPECT_EQ(st.XNamePrn, "BJC-35v");
        EXPECT_FLOAT_EQ(st.AdjustX, 3.4f);
    }
}

TEST_F(Profile, NeitherProfileEndsTheProgramAfterTwoMessages)
{
    // No .Prn file exists in this test, so the named profile fails first and the default after it.
    // The program is ended once, after the second failure.
    st.XNamePrn = "Gone";
    EXPECT_FALSE(loadProfile(st));
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"Gone.Prn がありません(2)", "BJC-35v.Prn がありません(2)"}));
    EXPECT_EQ(ui.ended, 1);
}

TEST_F(Profile, WriterWritesExactlyTwoLines)
{
    // With the log on, the test can also see what the writer traces. The writer's two lines are
    // found from index 1 on, after the log's first line.
    st.FlgDbg = 1;
    st.dbg.start(dir.file("Debug.txt"));
    st.XNamePrn = "A";
    st.AdjustY = 2.5f;
    st.AdjustX = -1;
    ASSERT_TRUE(writeProfile(st));
    // Comparing bytes also fixes the encoding, the line ends and the absence of further lines: the
    // scales are still 1 and so add none. A whole number is written without a decimal part, -1 and
    // not -1.0.
    EXPECT_EQ(dir.readBytes("A.Prn"), TestFolder::sjisLines({"上余白=2.5", "左余白=-1"}));
    auto log = dir.readSjis("Debug.txt");
    EXPECT_EQ(log[1], "\"BufParaPrn(0) = [上余白], Buf1 = 上余白=2.5\"");
    EXPECT_EQ(log[2], "\"BufParaPrn(1) = [左余白], Buf1 = 左余白=-1\"");
}

TEST_F(Profile, AnOffsetWithoutADecimalFormIsNotSaved)
{
    dir.writeSjis("A.Prn", {"上余白=1", "左余白=1"});
    // The earlier contents are kept for comparison, because a refused save must leave the file on
    // disk byte for byte as it was.
    const std::string old = dir.readBytes("A.Prn");
    st.XNamePrn = "A";
    st.AdjustX = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(writeProfile(st));
    EXPECT_EQ(ui.messages,
              std::vector<std::string>{"[A]に書込めません。\r\nプリンタ設定ファイルの保存に失敗しました。"});
    EXPECT_EQ(dir.readBytes("A.Prn"), old);
}

TEST_F(Profile, ChooserListsProfilesInAnyLetterCase)
{
    // Three of these names end in .prn in some letter case: A, b and c. "Prn" has no dot, and
    // "e.Prn.bak" has the extension in the middle. With the folder below that makes four entries.
    for (const char* f : {"A.Prn", "b.PRN", "c.prn", "d.txt", "Prn", "e.Prn.bak", "x.qrn"}) {
        dir.writeBytes(f, "");
    }
    std::filesystem::create_directory(dir.file("folder.Prn"));  // listed, as the listing shows it
    st.FlgDbg = 1;
    st.dbg.start(dir.file("Debug.txt"));
    auto names = cboPrnDropDown(st);
    // A directory is listed in no fixed order, so a sorted copy is compared. names keeps the order
    // of the list, which the log line and the indices below refer to.
    auto sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"A", "b", "c", "folder"}));
    EXPECT_EQ(st.NumPrn, 4);
    auto log = dir.readSjis("Debug.txt");
    EXPECT_EQ(log[1], "\"**** cboPrn_DropDown\"");
    EXPECT_EQ(log[2], "\"FNamePrn(0) = " + names[0] + "\"");

    cboPrnClick(st, 1);
    EXPECT_EQ(st.XNamePrn, names[1]);
    // Four entries have the indices 0 to 3, so 4 is the first one past the end.
    for (int bad : {-1, 4, 100}) {
        cboPrnClick(st, bad);
        EXPECT_EQ(st.XNamePrn, names[1]);
    }
}

TEST_F(Profile, ChoosingAnEmptyNameKeepsTheCurrentProfile)
{
    // A file called just ".Prn" has nothing before its extension and is listed as an empty name.
    // Index 0 is therefore within range, and it is the name that gets refused.
    dir.writeBytes(".Prn", "");
    cboPrnDropDown(st);
    ASSERT_EQ(st.FNamePrn, std::vector<std::string>{""});
    st.XNamePrn = "Mine";
    cboPrnClick(st, 0);
    EXPECT_EQ(st.XNamePrn, "Mine");
}

// Choosing a profile in the chooser reads its offsets at once and moves the net margins with
// them; a profile that cannot be read changes nothing and never ends the program.
TEST_F(Profile, ChoosingAProfileReadsItsOffsets)
{
    // The flag chosen decides both what is put on disk, a profile or a folder of that name, and
    // what is expected afterwards.
    struct Case {
        const char* name;
        const char* entry;  // the name chosen
        std::vector<std::string> lines;
        bool chosen;
        float y, x;  // AdjustY, AdjustX afterwards
    } cases[] = {
        {"both offsets", "B", {"上余白=3", "左余白=4.5"}, true, 3, 4.5f},
        {"a missing key is 0, not the previous printer's", "C", {"上余白=2"}, true, 2, 0},
        {"an empty profile", "D", {}, true, 0, 0},
        {"a file that cannot be read", "folder", {}, false, 1.5f, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        // What the previous row left is removed, so the list holds this row's entry alone.
        // Removing a name that does not exist is no error.
        std::filesystem::remove_all(dir.file("folder.Prn"));
        for (const char* f : {"B.Prn", "C.Prn", "D.Prn"}) {
            std::filesystem::remove(dir.file(f));
        }
        if (c.chosen) {
            dir.writeSjis(std::string(c.entry) + ".Prn", c.lines);
        } else {
            std::filesystem::create_directory(dir.file("folder.Prn"));  // listed, yet no file to read
        }
        st.XNamePrn = "Mine";
        st.AdjustY = 1.5f;
        st.AdjustX = -1;
        st.panel[PanelField::TopMargin] = "10";
        st.panel[PanelField::LeftMargin] = "12.5mm";  // its leading number, as the panel reads it
        // The net margins before the choice are 10 - 1.5 = 8.5 and 12.5 + 1 = 13.5. Profile B
        // turns them into 10 - 3 = 7 and 12.5 - 4.5 = 8; the unreadable entry has to leave 8.5 and
        // 13.5.
        st.yy0 = 10 - 1.5f;
        st.xx0 = 12.5f + 1;
        cboPrnDropDown(st);
        const auto at = std::find(st.FNamePrn.begin(), st.FNamePrn.end(), c.entry);
        ASSERT_NE(at, st.FNamePrn.end());

        EXPECT_EQ(choosePrinterProfile(st, static_cast<int>(at - st.FNamePrn.begin())), c.chosen);
        EXPECT_EQ(st.XNamePrn, c.chosen ? c.entry : "Mine");
        EXPECT_FLOAT_EQ(st.AdjustY, c.y);
        EXPECT_FLOAT_EQ(st.AdjustX, c.x);
        EXPECT_FLOAT_EQ(st.yy0, 10 - c.y);
        EXPECT_FLOAT_EQ(st.xx0, 12.5f - c.x);
        // Unlike loadProfile, a failed choice does not try the default profile: there is one
        // message, and the program goes on.
        EXPECT_EQ(ui.messages,
                  c.chosen ? std::vector<std::string>{} : std::vector<std::string>{"folder.Prn がありません(2)"});
        EXPECT_EQ(ui.ended, 0);
    }
}

TEST_F(Profile, ChoosingNoValidEntryChangesNothing)
{
    dir.writeSjis("B.Prn", {"上余白=3"});
    dir.writeBytes(".Prn", "");
    cboPrnDropDown(st);
    st.XNamePrn = "Mine";
    st.AdjustY = 1;
    st.yy0 = 9;
    // The list holds "B" and the empty name in either order, so the empty one's index is looked
    // up. Index 2 is the first past the end.
    const int empty = static_cast<int>(std::find(st.FNamePrn.begin(), st.FNamePrn.end(), "") - st.FNamePrn.begin());
    for (int bad : {-1, 2, 100, empty}) {
        EXPECT_FALSE(choosePrinterProfile(st, bad));
        EXPECT_EQ(st.XNamePrn, "Mine");
        EXPECT_FLOAT_EQ(st.AdjustY, 1);
        EXPECT_FLOAT_EQ(st.yy0, 9);
    }
    EXPECT_TRUE(ui.messages.empty());
}

// A file name with a line break is listed like any other, but no profile may take that name:
// Quarn.hst keeps it as one line.
TEST_F(Profile, ANameWithALineBreakIsRefused)
{
    dir.writeSjis("two\nlines.Prn", {"上余白=9"});
    cboPrnDropDown(st);
    ASSERT_EQ(st.FNamePrn, std::vector<std::string>{"two\nlines"});
    st.XNamePrn = "Mine";
    st.AdjustY = 1;

    EXPECT_FALSE(choosePrinterProfile(st, 0));
    cboPrnClick(st, 0);
    EXPECT_EQ(st.XNamePrn, "Mine");
    EXPECT_FLOAT_EQ(st.AdjustY, 1);
    // The message shows the break as one sign, to stay on one line. Both ways of choosing refuse
    // the name with the same words, hence the two equal messages.
    const std::string refused = "[two↵lines]は改行を含むので、プリンタ設定ファイルの名前に使えません。";
    EXPECT_EQ(ui.messages, (std::vector<std::string>{refused, refused}));

    ui.messages.clear();
    // A carriage return with its line feed counts as one break and is shown as one sign.
    st.XNamePrn = "new\r\nname";
    EXPECT_FALSE(writeProfile(st));
    EXPECT_EQ(ui.messages,
              std::vector<std::string>{"[new↵name]は改行を含むので、プリンタ設定ファイルの名前に使えません。\r\n"
                                       "プリンタ設定ファイルの保存に失敗しました。"});
    EXPECT_FALSE(std::filesystem::exists(dir.file("new\r\nname.Prn")));
}

// The scales have keys of their own; a key the reader does not know is skipped and changes
// nothing else, so that a profile written by a later version reads as it would without it.
TEST_F(Profile, ReadsScalesAndSkipsUnknownKeys)
{
    // sx is the horizontal scale and sy the vertical one. Zero, a negative number and a word are
    // all refused as scales, and each leaves the 1 that stands for no scaling.
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        float y, x, sx, sy;
    } cases[] = {
        {"no scales", {"上余白=3", "左余白=4.5"}, 3, 4.5f, 1, 1},
        {"an unknown key among them", {"上余白=3", "奥余白=8", "左余白=4.5"}, 3, 4.5f, 1, 1},
        {"both scales", {"上余白=3", "左余白=4.5", "横倍率=1.005", "縦倍率=0.995"}, 3, 4.5f, 1.005f, 0.995f},
        {"a scale that cannot scale", {"横倍率=0", "縦倍率=-1", "横倍率=abc"}, 0, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning through the base class resets the offsets to 0 and the scales to 1, and leaves
        // the rest of the State, such as its folder, as it is.
        static_cast<PrinterOffsets&>(st) = PrinterOffsets{};
        dir.writeSjis("P.Prn", c.lines);
        st.XNamePrn = "P";
        ASSERT_TRUE(loadProfile(st));
        EXPECT_FLOAT_EQ(st.AdjustY, c.y);
        EXPECT_FLOAT_EQ(st.AdjustX, c.x);
        EXPECT_FLOAT_EQ(st.ScaleX, c.sx);
        EXPECT_FLOAT_EQ(st.ScaleY, c.sy);
        EXPECT_TRUE(ui.messages.empty());
    }
}

TEST_F(Profile, WritesOnlyTheScalesThatAreNotOne)
{
    st.XNamePrn = "A";
    st.AdjustY = 5;
    st.AdjustX = 2.5f;
    st.ScaleX = 1.005f;
    ASSERT_TRUE(writeProfile(st));
    EXPECT_EQ(dir.readBytes("A.Prn"), TestFolder::sjisLines({"上余白=5", "左余白=2.5", "横倍率=1.005"}));
    // The second save swaps which scale is 1, which shows that the file is replaced as a whole:
    // the horizontal scale's line from the first save is gone.
    st.ScaleX = 1;
    st.ScaleY = 0.99f;
    ASSERT_TRUE(writeProfile(st));
    EXPECT_EQ(dir.readBytes("A.Prn"), TestFolder::sjisLines({"上余白=5", "左余白=2.5", "縦倍率=0.99"}));

    // Read back, the file gives the same profile.
    st = State{};
    // The new State has to be attached again before it can load anything from the test's folder.
    attach(st);
    st.XNamePrn = "A";
    ASSERT_TRUE(loadProfile(st));
    EXPECT_FLOAT_EQ(st.ScaleX, 1);
    EXPECT_FLOAT_EQ(st.ScaleY, 0.99f);
}

// Choosing another printer reads its scales from 1: a profile without them does not keep the
// previous printer's.
TEST_F(Profile, ChoosingAProfileWithoutScalesResetsThem)
{
    dir.writeSjis("Plain.Prn", {"上余白=1", "左余白=1"});
    st.ScaleX = 1.01f;
    st.ScaleY = 0.98f;
    cboPrnDropDown(st);
    ASSERT_TRUE(choosePrinterProfile(st, 0));
    // Exact comparison is right here, since 1 is the value set by the reset and not the result of
    // a calculation.
    EXPECT_EQ(st.ScaleX, 1);
    EXPECT_EQ(st.ScaleY, 1);
}

// The back page's own offsets have keys of their own and read as the front's do: a value that is
// no single is skipped, and one a single holds (1e30, as 上余白=1e30 reads) is kept for the
// composer to place; a profile without them leaves them unset.
TEST_F(Profile, ReadsTheBackOffsets)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::optional<float> backY, backX;
    } cases[] = {
        {"none", {"上余白=3", "左余白=4.5"}, std::nullopt, std::nullopt},
        {"both", {"上余白=3", "裏上余白=5", "左余白=4.5", "裏左余白=-0.75"}, 5, -0.75f},
        {"one of them, blanks around", {" 裏左余白 = 7.25 "}, std::nullopt, 7.25f},
        {"not a number, beyond a single, a comment",
         {"裏上余白=abc", "裏左余白=1e99", "'裏上余白=2"},
         std::nullopt,
         std::nullopt},
        {"a large number a single holds", {"裏上余白=1e30"}, 1e30f, std::nullopt},
        {"a later line wins", {"裏上余白=1", "裏上余白=2"}, 2, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        static_cast<PrinterOffsets&>(st) = PrinterOffsets{};
        dir.writeSjis("P.Prn", c.lines);
        st.XNamePrn = "P";
        ASSERT_TRUE(loadProfile(st));
        EXPECT_EQ(st.BackAdjustY, c.backY);
        EXPECT_EQ(st.BackAdjustX, c.backX);
        EXPECT_TRUE(ui.messages.empty());
    }
    // The front's offsets are not touched by the back's keys.
    EXPECT_FLOAT_EQ(st.AdjustY, 0);
    EXPECT_FLOAT_EQ(st.AdjustX, 0);
}

// Written after the front's two lines, each only when it is set, and read back as written.
TEST_F(Profile, WritesTheBackOffsetsThatAreSet)
{
    st.XNamePrn = "A";
    st.AdjustY = 5;
    st.AdjustX = 2.5f;
    st.BackAdjustY = 7;
    st.BackAdjustX = 5.5f;
    st.ScaleY = 0.99f;
    ASSERT_TRUE(writeProfile(st));
    EXPECT_EQ(dir.readBytes("A.Prn"),
              TestFolder::sjisLines({"上余白=5", "左余白=2.5", "裏上余白=7", "裏左余白=5.5", "縦倍率=0.99"}));
    // 裏上余白 is 0x97 0xa0 in Shift_JIS, before the bytes of 上余白.
    EXPECT_NE(dir.readBytes("A.Prn").find("\x97\xa0\x8f\xe3\x97\x5d\x94\x92=7\r\n"), std::string::npos);

    st.BackAdjustY.reset();
    st.ScaleY = 1;
    ASSERT_TRUE(writeProfile(st));
    EXPECT_EQ(dir.readBytes("A.Prn"), TestFolder::sjisLines({"上余白=5", "左余白=2.5", "裏左余白=5.5"}));

    st = State{};
    attach(st);
    st.XNamePrn = "A";
    ASSERT_TRUE(loadProfile(st));
    EXPECT_EQ(st.BackAdjustY, std::nullopt);
    EXPECT_EQ(st.BackAdjustX, 5.5f);

    // A back offset with no decimal form is refused as the front's is, and the file stays.
    const std::string old = dir.readBytes("A.Prn");
    st.BackAdjustY = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(writeProfile(st));
    EXPECT_EQ(ui.messages,
              std::vector<std::string>{"[A]に書込めません。\r\nプリンタ設定ファイルの保存に失敗しました。"});
    EXPECT_EQ(dir.readBytes("A.Prn"), old);
}

// Choosing another printer reads its back offsets from none: a profile without them does not
// keep the previous printer's.
TEST_F(Profile, ChoosingAProfileWithoutBackOffsetsClearsThem)
{
    dir.writeSjis("Plain.Prn", {"上余白=1", "左余白=1"});
    dir.writeSjis("Duplex.Prn", {"上余白=1", "左余白=1", "裏上余白=3", "裏左余白=4"});
    cboPrnDropDown(st);
    for (int i = 0; i < 2; ++i) {
        const bool duplex = st.FNamePrn[static_cast<size_t>(i)] == "Duplex";
        st.BackAdjustY = 9;
        st.BackAdjustX = 9;
        ASSERT_TRUE(choosePrinterProfile(st, i));
        EXPECT_EQ(st.BackAdjustY, duplex ? std::optional<float>(3) : std::nullopt);
        EXPECT_EQ(st.BackAdjustX, duplex ? std::optional<float>(4) : std::nullopt);
    }
}
