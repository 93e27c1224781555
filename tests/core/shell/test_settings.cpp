#include "core/shell/settings.h"
#include "support/core_fixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <utility>

using namespace pomelda;
using pomelda::test::CoreFixture;
using pomelda::test::TestFolder;

namespace {

struct Settings : CoreFixture {};

}  // namespace

TEST_F(Settings, DebugSwitch)
{
    struct Case {
        const char* line;
        bool on;
    } cases[] = {
        {"DBG=ON", true},  {"DBG = On", true},  {" DBG=ＯＮ", true}, {"DBG=Ｏｎ ", true},
        {"DBG=on", false}, {"dbg=ON", false},   {"'DBG=ON", false},  {"", false},
        {"=ON", false},    {"DBG=ON=1", false}, {"DBG ON", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TestFolder d;
        State s;
        s.folder = d.path();
        s.ui = &ui;
        setDbg(s, c.line);
        EXPECT_EQ(s.FlgDbg, c.on ? 1 : 0);
        EXPECT_EQ(d.exists("Debug.txt"), c.on);
    }
}

TEST_F(Settings, DebugLogStartsWithDbg0AndTheSwitchLine)
{
    dir.writeBytes("Debug.txt", "old run\r\n");
    dir.writeSjis("Quarn.hst", {"DBG = On", "Mine", "P"});
    ASSERT_TRUE(readSettings(st));
    EXPECT_EQ(dir.readSjis("Debug.txt"),
              (std::vector<std::string>{"\"DBG0\"", "\"Exit setDbg Str1 = [DBG = On], FlgDbg = 1\""}));
    EXPECT_EQ(st.XNameQrn, "Mine");
    EXPECT_EQ(st.XNamePrn, "P");
}

TEST_F(Settings, ShortOrMissingFiles)
{
    dir.writeSjis("Quarn.hst", {"'DBG=ON"});
    ASSERT_TRUE(readSettings(st));
    EXPECT_EQ(st.XNameQrn, "");
    EXPECT_EQ(st.XNamePrn, "");
    EXPECT_TRUE(ui.messages.empty());

    TestFolder empty;
    st.folder = empty.path();
    EXPECT_FALSE(readSettings(st));
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Quarn.hstがありません"});
    EXPECT_EQ(st.XNameQrn, "Sample");
    EXPECT_EQ(st.FlgDbg, 0);
}

// The writer rewrites a Quarn.HST it finds, so the reader must find it too.
TEST_F(Settings, TheExtensionIsFoundInAnyLetterCase)
{
    dir.writeSjis("Quarn.HST", {"'DBG=ON", "Mine", "P"});
    ASSERT_TRUE(readSettings(st));
    EXPECT_EQ(st.XNameQrn, "Mine");
    WriteX(st);
    EXPECT_FALSE(dir.exists("Quarn.hst"));
    EXPECT_EQ(dir.readSjis("Quarn.HST"), (std::vector<std::string>{"'DBG=ON", "Mine", "P"}));
}

TEST_F(Settings, WriteXWritesThreeLinesInTheStandardForm)
{
    dir.writeSjis("Quarn.hst", {"DBG = On", "a", "b", "line 4"});
    ASSERT_TRUE(readSettings(st));
    st.XNameQrn = "名刺";
    WriteX(st);
    EXPECT_EQ(dir.readBytes("Quarn.hst"), TestFolder::sjisLines({"DBG=ON", "名刺", "b"}));
    auto log = dir.readSjis("Debug.txt");
    EXPECT_EQ(log[log.size() - 2], "\"**** Enter WriteX XNameQrn = 名刺 ****\"");
    EXPECT_EQ(log.back(), "\"**** Exit WriteX ****\"");

    State off;
    attach(off);
    off.XNameQrn = "Sample";
    off.XNamePrn = "BJC-35v";
    WriteX(off);
    EXPECT_EQ(dir.readBytes("Quarn.hst"), TestFolder::sjisLines({"'DBG=ON", "Sample", "BJC-35v"}));
}

// The switch for sharp pictures is a fourth line, written only when it is on: the three lines
// before it are those of a file without it, so a reader of three lines finds the same values.
TEST_F(Settings, SharpPicturesTakeAFourthLine)
{
    const std::vector<std::string> three{"DBG=ON", "名刺", "BJC-35v"};
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        st.FlgDbg = 1;
        st.XNameQrn = "名刺";
        st.XNamePrn = "BJC-35v";
        st.SharpPictures = on;
        WriteX(st);
        std::vector<std::string> lines = three;
        if (on) {
            lines.push_back("SHARP=ON");
        }
        EXPECT_EQ(dir.readBytes("Quarn.hst"), TestFolder::sjisLines(lines));

        State back;
        attach(back);
        back.SharpPictures = !on;
        ASSERT_TRUE(readSettings(back, false));
        EXPECT_EQ(back.XNameQrn, "名刺");
        EXPECT_EQ(back.XNamePrn, "BJC-35v");
        EXPECT_EQ(back.SharpPictures, on);
    }
}

TEST_F(Settings, TheFourthLineSwitchesAsTheFirstDoes)
{
    const std::pair<std::string, bool> cases[] = {
        {"SHARP=ON", true},
        {"SHARP = On", true},
        {"SHARP=ＯＮ", true},
        {"'SHARP=ON", false},
        {"SHARP=on", false},
        {"sharp=ON", false},
        {"SHARP", false},
        {"", false},
        {"DBG=ON", false},
        {"SHARP=ON=1", false},
        {std::string(70000, 'S'), false},
    };
    for (const auto& [line, on] : cases) {
        SCOPED_TRACE(line.substr(0, 20));
        dir.writeSjis("Quarn.hst", {"'DBG=ON", "Mine", "P", line, "more"});
        st.SharpPictures = !on;
        ASSERT_TRUE(readSettings(st));
        EXPECT_EQ(st.SharpPictures, on);
        EXPECT_EQ(st.XNameQrn, "Mine");
        EXPECT_EQ(st.XNamePrn, "P");
        EXPECT_EQ(st.FlgDbg, 0);
    }
    // Without the line, or without the file, it is off.
    dir.writeSjis("Quarn.hst", {"'DBG=ON", "Mine", "P"});
    st.SharpPictures = true;
    ASSERT_TRUE(readSettings(st));
    EXPECT_FALSE(st.SharpPictures);
    TestFolder empty;
    st.folder = empty.path();
    st.SharpPictures = true;
    EXPECT_FALSE(readSettings(st));
    EXPECT_FALSE(st.SharpPictures);
}

// Quarn.hst is rewritten only as a plain file of the folder's own: a link in its place would
// carry the names into a file elsewhere, which must stay as it was, and so must the link.
TEST_F(Settings, WriteXNeverWritesThroughALink)
{
    TestFolder outside;
    outside.writeBytes("victim", "not the program's\r\n");
    for (const bool hard : {false, true}) {
        SCOPED_TRACE(hard ? "a second hard link" : "a symbolic link");
        std::filesystem::remove(dir.file("Quarn.hst"));
        if (hard) {
            std::filesystem::create_hard_link(outside.file("victim"), dir.file("Quarn.hst"));
        } else {
            std::filesystem::create_symlink(outside.file("victim"), dir.file("Quarn.hst"));
        }
        st.XNameQrn = "Mine";
        st.XNamePrn = "P";
        WriteX(st);
        EXPECT_EQ(outside.readBytes("victim"), "not the program's\r\n");
        EXPECT_EQ(std::filesystem::is_symlink(dir.file("Quarn.hst")), !hard);
        EXPECT_TRUE(ui.messages.empty());
    }
}

// A name with a line break would break the file: its second half would be read back as the
// next line's name (the profile's, for a layout name).
TEST_F(Settings, WriteXRefusesNamesThatHoldALineBreak)
{
    const std::string kept = TestFolder::sjisLines({"'DBG=ON", "Mine", "P"});
    for (const auto& [qrn, prn] :
         {std::pair{"Mine\nOther", "P"}, std::pair{"Mine", "P\r\nQ"}, std::pair{"Mine\r", "P"}}) {
        SCOPED_TRACE(std::string(qrn) + "|" + prn);
        dir.writeBytes("Quarn.hst", kept);
        st.XNameQrn = qrn;
        st.XNamePrn = prn;
        WriteX(st);
        EXPECT_EQ(dir.readBytes("Quarn.hst"), kept);
    }
}
