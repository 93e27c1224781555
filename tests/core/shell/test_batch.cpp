#include "core/shell/batch.h"
#include "support/core_fixture.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

using namespace pomelda;
using pomelda::test::CoreFixture;

namespace {

struct ArgsCase {
    const char* name;
    std::vector<std::string> args;
    bool requested;
    bool ok;
    std::string pdf;
    int sheets;
    int slot;
    std::string layout;
};

}  // namespace

TEST(BatchArgs, CommandLines)
{
    const ArgsCase cases[] = {
        {"no arguments: the window", {}, false, true, "", 1, -1, ""},
        {"Qt's own options: the window", {"-platform", "xcb", "-style", "Fusion"}, false, true, "", 1, -1, ""},
        {"a file alone: one sheet of the remembered layout", {"--pdf", "a.pdf"}, true, true, "a.pdf", 1, -1, ""},
        {"values after =", {"--pdf=out/a.pdf", "--sheets=3", "名刺"}, true, true, "out/a.pdf", 3, -1, "名刺"},
        {"any order", {"Mine", "--slot", "9", "--pdf", "b.pdf"}, true, true, "b.pdf", 1, 9, "Mine"},
        {"slot 0", {"--pdf", "b.pdf", "--slot", "0"}, true, true, "b.pdf", 1, 0, ""},
        {"the largest sheet count", {"--pdf", "b.pdf", "--sheets", "32767"}, true, true, "b.pdf", 32767, -1, ""},
        {"no file", {"--pdf"}, true, false, "", 1, -1, ""},
        {"an empty file", {"--pdf="}, true, false, "", 1, -1, ""},
        {"an option where the file belongs", {"--pdf", "--sheets", "2"}, true, false, "", 1, -1, ""},
        {"sheets without a file", {"--sheets", "2"}, true, false, "", 1, -1, ""},
        {"two files", {"--pdf", "a", "--pdf", "b"}, true, false, "", 1, -1, ""},
        {"no sheets", {"--pdf", "a", "--sheets", "0"}, true, false, "", 1, -1, ""},
        {"negative sheets", {"--pdf", "a", "--sheets", "-1"}, true, false, "", 1, -1, ""},
        {"sheets not a number", {"--pdf", "a", "--sheets", "x"}, true, false, "", 1, -1, ""},
        {"a fraction of a sheet", {"--pdf", "a", "--sheets", "2.5"}, true, false, "", 1, -1, ""},
        {"sheets with a sign", {"--pdf", "a", "--sheets", "+2"}, true, false, "", 1, -1, ""},
        {"more sheets than a run counts", {"--pdf", "a", "--sheets", "32768"}, true, false, "", 1, -1, ""},
        {"sheets missing their value", {"--pdf", "a", "--sheets"}, true, false, "", 1, -1, ""},
        {"sheets and slot", {"--pdf", "a", "--sheets", "2", "--slot", "1"}, true, false, "", 1, -1, ""},
        {"a negative slot", {"--pdf", "a", "--slot", "-1"}, true, false, "", 1, -1, ""},
        {"a slot beyond 16 bits", {"--pdf", "a", "--slot", "40000"}, true, false, "", 1, -1, ""},
        {"a layout in another folder", {"--pdf", "a", "../Other"}, true, false, "", 1, -1, ""},
        {"two layouts", {"--pdf", "a", "One", "Two"}, true, false, "", 1, -1, ""},
        {"an unknown option", {"--pdf", "a", "--colour"}, true, false, "", 1, -1, ""},
        {"an empty layout name", {"--pdf", "a", ""}, true, false, "", 1, -1, ""},
    };
    for (const ArgsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const BatchArgs a = parseBatchArgs(c.args);
        EXPECT_EQ(a.requested, c.requested);
        EXPECT_EQ(a.ok(), c.ok) << a.error;
        if (c.ok && c.requested) {
            EXPECT_EQ(a.pdf, c.pdf);
            EXPECT_EQ(a.sheets, c.sheets);
            EXPECT_EQ(a.slot, c.slot);
            EXPECT_EQ(a.layout, c.layout);
        }
    }
}

TEST(BatchPlatform, WritesEachMessageAsLinesAndAnswersNo)
{
    std::ostringstream out;
    StreamPlatform p(out);
    p.msgBox("一行目\r\n二行目");
    EXPECT_FALSE(p.askYesNo("保存しますか？"));
    p.endProgram();
    EXPECT_EQ(out.str(), "pomelda: 一行目\n二行目\npomelda: 保存しますか？\n");
}

namespace {

// The program's folder of a returning user: a settings file with the debug log on, naming the
// layout "Mine" and the profile "Near"; the shipped files beside them.
struct BatchLoad : CoreFixture {
    BatchLoad()
    {
        dir.writeSjis("Quarn.hst", {"DBG=ON", "Mine", "Near"});
        dir.writeSjis("Mine.qrn", {"上余白=20", "左余白=20", "ラベル幅=91", "ラベル高さ=55", "列数=2", "行数=2",
                                   "文字列1内容=山田"});
        dir.writeSjis("Sample.qrn", {"上余白=11", "左余白=14", "ラベル幅=91", "ラベル高さ=55", "列数=2", "行数=5"});
        dir.writeSjis("Near.Prn", {"上余白=1", "左余白=2"});
        dir.writeSjis("BJC-35v.Prn", {"上余白=3", "左余白=3.4"});
    }
    BatchExit load(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--pdf", "out.pdf"});
        const BatchArgs a = parseBatchArgs(args);
        EXPECT_TRUE(a.ok()) << a.error;
        return loadForBatch(st, a);
    }
    // Every entry of the folder with its bytes.
    std::map<std::string, std::string> snapshot() const
    {
        std::map<std::string, std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            const std::string name = e.path().filename().string();
            files[name] = dir.readBytes(name);
        }
        return files;
    }
};

}  // namespace

TEST_F(BatchLoad, RememberedLayoutAndProfileWithoutLogOrWrites)
{
    // A stale temporary file of an interrupted save, which a window start would sweep away.
    dir.writeBytes("Mine.qrn.tmp-a1b2c3", "half");
    std::filesystem::last_write_time(dir.file("Mine.qrn.tmp-a1b2c3"),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
    const auto before = snapshot();

    ASSERT_EQ(load({}), BatchWritten);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(st.XNameQrn, "Mine");
    EXPECT_EQ(st.XNamePrn, "Near");
    EXPECT_FLOAT_EQ(st.AdjustX, 2);
    EXPECT_EQ(st.DataStr[0].Caption, "山田");
    // The composer reads the margins from the panel's texts, as a refresh fills them.
    EXPECT_EQ(st.panel[PanelField::TopMargin], "20");
    EXPECT_EQ(st.panel[PanelField::LeftMargin], "20");
    EXPECT_FLOAT_EQ(st.yy0, 19);
    EXPECT_EQ(st.FlgDbg, 0);
    EXPECT_FALSE(st.dbg.on());
    EXPECT_EQ(snapshot(), before);  // no Debug.txt, nothing written, nothing removed
}

TEST_F(BatchLoad, LayoutNamedOnTheCommandLine)
{
    ASSERT_EQ(load({"Sample"}), BatchWritten);
    EXPECT_EQ(st.XNameQrn, "Sample");
    EXPECT_EQ(st.RowLabel, 5);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(BatchLoad, NamedLayoutThatIsMissingPrintsNothing)
{
    // The window falls back to Sample; a run that asked for another layout must not print it.
    EXPECT_EQ(load({"Gone"}), BatchFailed);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0], "Gone.qrn がありません(2)");
    EXPECT_NE(ui.messages[1].find("Gone"), std::string::npos);
}

TEST_F(BatchLoad, RememberedLayoutThatIsMissingFallsBackToSample)
{
    std::filesystem::remove(dir.file("Mine.qrn"));
    ASSERT_EQ(load({}), BatchWritten);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Mine.qrn がありません(2)"});
    EXPECT_EQ(st.XNameQrn, "Sample");
}

TEST_F(BatchLoad, WithoutSettingsFileTheUsualDefaults)
{
    std::filesystem::remove(dir.file("Quarn.hst"));
    ASSERT_EQ(load({}), BatchWritten);
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"Quarn.hstがありません", ".Prn がありません(2)"}));
    EXPECT_EQ(st.XNameQrn, "Sample");
    EXPECT_EQ(st.XNamePrn, "BJC-35v");
    EXPECT_FALSE(dir.exists("Quarn.hst"));
}

TEST_F(BatchLoad, NoProfileAtAllEndsTheRun)
{
    std::filesystem::remove(dir.file("Near.Prn"));
    std::filesystem::remove(dir.file("BJC-35v.Prn"));
    EXPECT_EQ(load({}), BatchFailed);
    EXPECT_TRUE(st.programEnded);
}

TEST_F(BatchLoad, UnusableBarcodesPrintNothing)
{
    dir.writeSjis("Bad.qrn", {"列数=2", "行数=2", "バーコード1出力列=x"});
    EXPECT_EQ(load({"Bad"}), BatchFailed);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"バーコード1の出力列が不正です"});
}

TEST_F(BatchLoad, SlotMustLieOnTheSheet)
{
    ASSERT_EQ(load({"--slot", "3"}), BatchWritten);  // the last of 2 x 2

    ui.messages.clear();
    EXPECT_EQ(load({"--slot", "4"}), BatchBadArguments);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("0 から 3"), std::string::npos) << ui.messages[0];

    // A sheet without columns has no slot at all, and nothing divides by its zero.
    dir.writeSjis("Empty.qrn", {"ラベル幅=91", "ラベル高さ=55", "列数=0", "行数=5"});
    ui.messages.clear();
    EXPECT_EQ(load({"--slot", "0", "Empty"}), BatchBadArguments);
    EXPECT_EQ(ui.messages.size(), 1u);
}
