/*
 * Drives the naming and switching of layouts against a scratch folder with a scripted user
 * interface. A test sets the mode and the answers to come, passes a typed name to commitName, then
 * compares the result with the messages and questions shown, the names and flags in the state, and
 * the files left on disk. The mode decides whether the typed text names a layout or a profile.
 * Listing and switching are checked on the same folder and state.
 */
#include "core/base/folder.h"
#include "core/layout/layout_file.h"
#include "core/shell/layout_names.h"
#include "support/core_fixture.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace pomelda;
using pomelda::test::CoreFixture;
using pomelda::test::FailAtLine;

namespace {

using Lines = std::vector<std::string>;

// The second and third lines of Quarn.hst match the two names in the state, so a test can tell a
// rewritten history from an untouched one. flgChange starts at 1 because a completed layout save
// sets it to 0 and a refusal must leave it. Mine.Prn is not created here, so finding it later
// would mean a profile was written.
struct Names : CoreFixture {
    Names()
    {
        dir.writeSjis("Sample.qrn", {"上余白=10", "ラベル幅=91"});
        dir.writeSjis("Quarn.hst", {"'DBG=ON", "Sample", "Mine"});
        st.XNameQrn = "Sample";
        st.XNamePrn = "Mine";
        st.ModeInpStr = NameLayoutMode;
        st.WidthLabel = 91;
        st.flgChange = 1;
    }
};

}  // namespace

TEST_F(Names, InitialNameByMode)
{
    // The layout name Sample is not offered for editing, since commitName would refuse it. The
    // same word is offered in profile mode, as the last check shows.
    EXPECT_EQ(initialName(st), "");
    st.XNameQrn = "Card";
    EXPECT_EQ(initialName(st), "Card");
    st.ModeInpStr = NameProfileMode;
    EXPECT_EQ(initialName(st), "Mine");
    st.XNamePrn = "Sample";
    EXPECT_EQ(initialName(st), "Sample");
}

// Every refusal leaves the dialog open, writes nothing and keeps both names.
TEST_F(Names, RefusalsWriteNothing)
{
    struct Case {
        std::string typed;
        int16_t mode;
        std::string message;  // empty: refused without a word
    };
    // One byte over the limit for this folder; LongestNameFits covers the other side of the edge.
    const std::string tooLong(longestName(dir.path()) + 1, 'a');
    const std::string forbidden = "使用できない文字があります。";
    const std::string sample = "[Sample]は変更できません。\r\n別の名前を入力してください。";
    const std::string long_ = "名前が長すぎます。\r\n短い名前を入力してください。";
    const std::string notStorable = "ファイル名に使えない文字があります。\r\n別の名前を入力してください。";
    const std::string dots = "「.」だけの名前は使えません。\r\n別の名前を入力してください。";
    // Blanks are trimmed before the name is judged: "  Sample " gets the same refusal as "Sample",
    // and " .. " the same as other names made of dots.
    const std::vector<Case> cases = {
        {"", NameLayoutMode, ""},
        {"   ", NameLayoutMode, ""},
        {"   ", NameProfileMode, ""},
        {"a/b", NameLayoutMode, forbidden},
        {"a\\b", NameProfileMode, forbidden},
        {"what?", NameLayoutMode, forbidden},
        {"x|y", NameLayoutMode, forbidden},
        {"Sample", NameLayoutMode, sample},
        {"  Sample ", NameLayoutMode, sample},
        {tooLong, NameLayoutMode, long_},
        {tooLong, NameProfileMode, long_},
        {"caf\xC3\xA9", NameLayoutMode, notStorable},
        {"a\tb", NameProfileMode, notStorable},
        // Dots alone would save the hidden files "..qrn" and "...qrn".
        {".", NameLayoutMode, dots},
        {" .. ", NameLayoutMode, dots},
        {"...", NameProfileMode, dots},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Messages pile up from call to call, so they are cleared for each case. Questions are
        // not, so the check below covers the cases before it too.
        ui.messages.clear();
        st.ModeInpStr = c.mode;
        EXPECT_EQ(commitName(st, c.typed), NameCommit::Stay);
        EXPECT_EQ(ui.messages, c.message.empty() ? Lines{} : Lines{c.message});
        EXPECT_TRUE(ui.questions.empty());
        EXPECT_EQ(st.XNameQrn, "Sample");
        EXPECT_EQ(st.XNamePrn, "Mine");
        EXPECT_EQ(st.flgChange, 1);
    }
    EXPECT_EQ(dir.readSjis("Quarn.hst"), (Lines{"'DBG=ON", "Sample", "Mine"}));
    EXPECT_FALSE(dir.exists("Mine.Prn"));
    for (const char* hidden : {".qrn", "..qrn", "...qrn", "...Prn"}) {
        EXPECT_FALSE(dir.exists(hidden)) << hidden;
    }
}

TEST_F(Names, LongestNameFits)
{
    const std::string name(longestName(dir.path()), 'a');
    EXPECT_EQ(commitName(st, name), NameCommit::Saved);
    EXPECT_TRUE(dir.exists(name + ".qrn"));
}

TEST_F(Names, LayoutSavedUnderTheTrimmedName)
{
    // The last character is a circled 1 (U+2460), which is in the Windows extension of Shift_JIS
    // but not in JIS X 0208. Reading the history back shows that it survives the conversion.
    EXPECT_EQ(commitName(st, "  名刺\xE2\x91\xA0 "), NameCommit::Saved);
    EXPECT_EQ(st.XNameQrn, "名刺\xE2\x91\xA0");
    EXPECT_EQ(st.flgChange, 0);
    EXPECT_TRUE(dir.exists("名刺\xE2\x91\xA0.qrn"));
    EXPECT_EQ(dir.readSjis("Quarn.hst"), (Lines{"'DBG=ON", "名刺\xE2\x91\xA0", "Mine"}));
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(ui.ended, 0);
}

TEST_F(Names, OverwriteAskedDeclinedThenAccepted)
{
    dir.writeSjis("Card.QRN", {"ラベル幅=50"});
    // Answers are used in order: the first commit gets No, the second Yes.
    ui.answers = {false, true};
    EXPECT_EQ(commitName(st, "Card"), NameCommit::Stay);
    EXPECT_EQ(ui.questions, Lines{"同名のファイルがあります。上書きしてよろしいですか？"});
    EXPECT_EQ(dir.readSjis("Card.QRN"), Lines{"ラベル幅=50"});
    EXPECT_EQ(st.XNameQrn, "Sample");

    EXPECT_EQ(commitName(st, "Card"), NameCommit::Saved);
    EXPECT_EQ(ui.questions.size(), 2u);
    // The file that exists is the one rewritten, whatever the case of its extension.
    EXPECT_NE(dir.readSjis("Card.QRN"), Lines{"ラベル幅=50"});
    EXPECT_FALSE(dir.exists("Card.qrn"));
}

// A symbolic link is a name that exists, even when it leads nowhere: the overwrite question is
// asked, and Yes saves the layout in the folder, in the link's place, never where it led.
TEST_F(Names, ALinkIsANameThatExists)
{
    pomelda::test::TestFolder outside;
    std::filesystem::create_symlink(outside.file("elsewhere.qrn"), dir.file("Card.qrn"));
    ui.answers = {false, true};
    EXPECT_EQ(commitName(st, "Card"), NameCommit::Stay);
    EXPECT_EQ(ui.questions, Lines{"同名のファイルがあります。上書きしてよろしいですか？"});
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("Card.qrn")));
    EXPECT_EQ(st.XNameQrn, "Sample");

    EXPECT_EQ(commitName(st, "Card"), NameCommit::Saved);
    EXPECT_EQ(ui.questions.size(), 2u);
    // symlink_status looks at the entry itself. A plain status would follow a link and also accept
    // a file written through it.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dir.file("Card.qrn"))));
    // The third line of the saved layout holds the fixture's WidthLabel, 91.
    EXPECT_EQ(dir.readSjis("Card.qrn")[2], "ラベル幅=91");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(outside.file("elsewhere.qrn"))));
    EXPECT_EQ(st.XNameQrn, "Card");

    // A profile's name too.
    st.ModeInpStr = NameProfileMode;
    std::filesystem::create_symlink(outside.file("elsewhere.Prn"), dir.file("P.Prn"));
    ui.answers = {false};
    EXPECT_EQ(commitName(st, "P"), NameCommit::Stay);
    // Questions were not cleared: two for the layout and one for the profile make 3.
    EXPECT_EQ(ui.questions.size(), 3u);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("P.Prn")));
}

TEST_F(Names, ProfileWrittenUnderTheName)
{
    st.ModeInpStr = NameProfileMode;
    st.AdjustY = 5;
    st.AdjustX = 2.5;
    dir.writeSjis("Old.Prn", {"上余白=1"});
    ui.answers = {true};
    EXPECT_EQ(commitName(st, " Old "), NameCommit::Saved);
    EXPECT_EQ(ui.questions, Lines{"同名のファイルがあります。上書きしてよろしいですか？"});
    EXPECT_EQ(st.XNamePrn, "Old");
    // AdjustY is written first, as the top margin, and AdjustX second, as the left one. The old
    // single line is replaced, not added to.
    EXPECT_EQ(dir.readSjis("Old.Prn"), (Lines{"上余白=5", "左余白=2.5"}));
    // The layout and its flag are no business of a profile's.
    EXPECT_EQ(st.flgChange, 1);
    EXPECT_EQ(st.XNameQrn, "Sample");
}

TEST_F(Names, SaveDuringAnExitEndsTheProgram)
{
    // With flgFin set, a successful save returns Ended instead of Saved and ends the program once,
    // after the history has been written.
    st.flgFin = 1;
    EXPECT_EQ(commitName(st, "Card"), NameCommit::Ended);
    EXPECT_EQ(ui.ended, 1);
    EXPECT_TRUE(dir.exists("Card.qrn"));
    EXPECT_EQ(dir.readSjis("Quarn.hst"), (Lines{"'DBG=ON", "Card", "Mine"}));
}

// A write that fails keeps the old name, the flag and the program: the user was told by the
// writer, and may try another name.
TEST_F(Names, FailedSaveKeepsEverything)
{
    FailAtLine fault(0);
    st.writeFaults = &fault;
    st.flgFin = 1;
    EXPECT_EQ(commitName(st, "Card"), NameCommit::Stay);
    // Exactly one message: commitName adds none to the writer's own.
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.ended, 0);
    EXPECT_EQ(st.XNameQrn, "Sample");
    EXPECT_EQ(st.flgChange, 1);
    EXPECT_FALSE(dir.exists("Card.qrn"));
    EXPECT_EQ(dir.readSjis("Quarn.hst"), (Lines{"'DBG=ON", "Sample", "Mine"}));
}

TEST_F(Names, ListInDirectoryOrderWithAnEmptyEntry)
{
    dir.writeSjis("b.qrn", {});
    // A file that is only an extension is listed as an empty name, so Sample, b and this one make
    // 3; c.txt is left out.
    dir.writeSjis(".qrn", {});
    dir.writeSjis("c.txt", {});
    const Lines got = listLayouts(st);
    EXPECT_EQ(got, st.FNameQrn);
    EXPECT_EQ(st.NumFile, 3);
    // Directory order is not predictable, so the contents are compared on a sorted copy. The
    // unsorted list must still equal a direct reading of the folder.
    Lines sorted = got;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (Lines{"", "Sample", "b"}));
    EXPECT_EQ(got, namesWithExtension(dir.path(), ".qrn"));
}

TEST_F(Names, SwitchReadsOrGoesBack)
{
    dir.writeSjis("Card.qrn", {"ラベル幅=60", "文字列1内容=A"});
    // The valid width of 70 comes before the line that spoils the file, so finding 60 afterwards
    // shows that no part of a bad layout stays.
    dir.writeSjis("Bad.qrn", {"ラベル幅=70", "バーコード1出力列=x"});
    int cleared = 0;
    const auto clear = [&] { ++cleared; };

    // An empty name succeeds without clearing or reading anything.
    EXPECT_TRUE(switchLayout(st, "", clear));
    EXPECT_EQ(cleared, 0);

    EXPECT_TRUE(switchLayout(st, "Card", clear));
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(st.XNameQrn, "Card");
    EXPECT_FLOAT_EQ(st.WidthLabel, 60);
    EXPECT_EQ(st.flgChange, 0);

    EXPECT_TRUE(switchLayout(st, "Bad", clear));
    // Two more clears on top of the first: one for Bad, one for going back to Card. The result is
    // true even so, and only XNameQrn tells which layout is in force.
    EXPECT_EQ(cleared, 3);
    EXPECT_EQ(st.XNameQrn, "Card");
    EXPECT_FLOAT_EQ(st.WidthLabel, 60);
    EXPECT_EQ(st.DataStr[0].Caption, "A");
    EXPECT_FALSE(ui.messages.empty());
}
