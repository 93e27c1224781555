#include "core/shell/settings.h"
#include "support/core_fixture.h"

#include <gtest/gtest.h>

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
