#include "core/print/model_view.h"
#include "core/print/recording_surface.h"
#include "core/shell/batch.h"
#include "support/core_fixture.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace pomelda;
using pomelda::test::CoreFixture;
using pomelda::test::TestFolder;

namespace {

// One command line and what is expected of it. requested says whether it asks for a batch run at
// all, ok whether it can be carried out. A slot of -1 means that none was given.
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
    // Options unknown to the parser are left to Qt as long as nothing asks for a batch run; next
    // to --pdf they are an error. The sheet count runs from 1 to 32767, so 32768 is the first one
    // refused, and it must be plain digits: "+2" and "2.5" fail. A value that is itself an option,
    // as in "--pdf --sheets 2", does not count as the file's name.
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
        {"a layout by its path", {"--pdf", "a", "../cards/mine.qrn"}, true, true, "a", 1, -1, "../cards/mine.qrn"},
        {"two layouts", {"--pdf", "a", "One", "Two"}, true, false, "", 1, -1, ""},
        {"an unknown option", {"--pdf", "a", "--colour"}, true, false, "", 1, -1, ""},
        {"an empty layout name", {"--pdf", "a", ""}, true, false, "", 1, -1, ""},
    };
    for (const ArgsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const BatchArgs a = parseBatchArgs(c.args);
        // None of these lines asks for help or the version, so neither flag may be set by
        // accident.
        EXPECT_FALSE(a.help || a.version);
        EXPECT_EQ(a.requested, c.requested);
        EXPECT_EQ(a.ok(), c.ok) << a.error;
        // The remaining fields have a meaning for a valid batch run alone. In the rows that are
        // refused or open the window they are fillers and are not compared.
        if (c.ok && c.requested) {
            EXPECT_EQ(a.pdf, c.pdf);
            EXPECT_EQ(a.sheets, c.sheets);
            EXPECT_EQ(a.slot, c.slot);
            EXPECT_EQ(a.layout, c.layout);
        }
    }
}

// The mark stands alone: a file to write it to, and nothing about a layout.
TEST(BatchArgs, TheCalibrationMarkStandsAlone)
{
    // The order of the two options does not matter. The mark given twice is refused, and so is the
    // mark standing where the file's name belongs: it is not taken for a file called
    // "--calibration-mark".
    const struct {
        std::vector<std::string> args;
        bool ok;
    } cases[] = {
        {{"--pdf", "m.pdf", "--calibration-mark"}, true},
        {{"--calibration-mark", "--pdf=m.pdf"}, true},
        {{"--calibration-mark"}, false},
        {{"--pdf", "m.pdf", "--calibration-mark", "--calibration-mark"}, false},
        {{"--pdf", "m.pdf", "--calibration-mark", "Sample"}, false},
        {{"--pdf", "m.pdf", "--calibration-mark", "--slot", "1"}, false},
        {{"--pdf", "m.pdf", "--sheets", "2", "--calibration-mark"}, false},
        {{"--pdf", "--calibration-mark"}, false},
    };
    for (const auto& c : cases) {
        const BatchArgs a = parseBatchArgs(c.args);
        // Even a faulty line counts as a batch request, so it leads to an error and not to the
        // window.
        EXPECT_TRUE(a.requested);
        EXPECT_EQ(a.ok(), c.ok) << c.args.back() << ": " << a.error;
        if (c.ok) {
            EXPECT_TRUE(a.calibrationMark);
            EXPECT_EQ(a.pdf, "m.pdf");
        }
    }
    EXPECT_NE(helpText().find("pomelda --pdf FILE --calibration-mark"), std::string::npos);
}

// The outline is one page of a layout's sheet: a layout may be named, but no count of sheets,
// no slot and no calibration mark.
TEST(BatchArgs, TheOutlineTakesALayoutAndNothingElse)
{
    // The outline is a switch, so "--outline=1" is refused just as a repeated one is. The layout
    // may stand before or after the other options. In the refused rows the expected layout is a
    // filler.
    const struct {
        std::vector<std::string> args;
        bool ok;
        std::string layout;
    } cases[] = {
        {{"--pdf", "o.pdf", "--outline"}, true, ""},
        {{"--outline", "Mine", "--pdf=o.pdf"}, true, "Mine"},
        {{"--pdf", "o.pdf", "--outline", "cards/mine.qrn"}, true, "cards/mine.qrn"},
        {{"--outline"}, false, ""},
        {{"--pdf", "o.pdf", "--outline", "--outline"}, false, ""},
        {{"--pdf", "o.pdf", "--outline", "--sheets", "2"}, false, ""},
        {{"--pdf", "o.pdf", "--slot", "1", "--outline"}, false, ""},
        {{"--pdf", "o.pdf", "--outline", "--calibration-mark"}, false, ""},
        {{"--pdf", "--outline"}, false, ""},
        {{"--pdf", "o.pdf", "--outline=1"}, false, ""},
    };
    for (const auto& c : cases) {
        const BatchArgs a = parseBatchArgs(c.args);
        // Several rows end in the same argument, so the whole command line is printed to tell
        // which one failed.
        const std::string line = ::testing::PrintToString(c.args);
        EXPECT_TRUE(a.requested) << line;
        EXPECT_EQ(a.ok(), c.ok) << line << ": " << a.error;
        if (c.ok) {
            EXPECT_TRUE(a.outline) << line;
            EXPECT_FALSE(a.calibrationMark) << line;
            EXPECT_EQ(a.pdf, "o.pdf") << line;
            EXPECT_EQ(a.layout, c.layout) << line;
        }
    }
    EXPECT_NE(helpText().find("pomelda --pdf FILE --outline [LAYOUT]"), std::string::npos);
    EXPECT_NE(std::string(BatchUsage).find("--outline"), std::string::npos);
}

// --sharp-pictures is a switch of its own: it takes no value, and goes with any print.
TEST(BatchArgs, SharpPictures)
{
    // Here the flag is compared for refused lines too. Given twice, the switch is an error but
    // stays set from its first appearance; with "=yes" it is not recognised as the switch at all
    // and stays off.
    const struct {
        std::vector<std::string> args;
        bool ok, sharp;
    } cases[] = {
        {{"--pdf", "a.pdf"}, true, false},
        {{"--pdf", "a.pdf", "--sharp-pictures"}, true, true},
        {{"--sharp-pictures", "--pdf", "a.pdf", "--sheets", "3", "Mine"}, true, true},
        {{"--pdf", "a.pdf", "--slot", "2", "--sharp-pictures"}, true, true},
        {{"--pdf", "a.pdf", "--sharp-pictures", "--sharp-pictures"}, false, true},
        {{"--pdf", "a.pdf", "--sharp-pictures=yes"}, false, false},
        {{"--sharp-pictures"}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const BatchArgs a = parseBatchArgs(c.args);
        EXPECT_TRUE(a.requested);
        EXPECT_EQ(a.ok(), c.ok) << a.error;
        EXPECT_EQ(a.sharpPictures, c.sharp);
        if (c.ok) {
            // One row names a layout, and there it is the last argument; all others expect the
            // empty name.
            EXPECT_EQ(a.layout, c.args.back() == "Mine" ? "Mine" : "");
        }
    }
    EXPECT_NE(helpText().find("--sharp-pictures"), std::string::npos);
}

// --help and --version answer whatever else the command line holds, even a wrong one.
TEST(BatchArgs, HelpAndVersionWin)
{
    const struct {
        std::vector<std::string> args;
        bool help, version;
    } cases[] = {
        {{"--help"}, true, false},
        {{"-h"}, true, false},
        {{"--version"}, false, true},
        {{"--pdf", "a.pdf", "--sheets", "0", "--help"}, true, false},
        {{"--version", "--help"}, false, true},
        {{"--colour", "--version"}, false, true},
        {{"--helpful"}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const BatchArgs a = parseBatchArgs(c.args);
        EXPECT_EQ(a.help, c.help);
        EXPECT_EQ(a.version, c.version);
    }
    EXPECT_NE(helpText().find("pomelda --pdf FILE [--sheets N | --slot K] [--side front|back|both] [--sharp-pictures]\n"
                              "              [--merge CSV] [--rows A-B] [--copies-each N] [--start-slot K] [LAYOUT]"),
              std::string::npos);
}

// A merged run's options: the table, the range of rows in its three forms, the cards of each row
// and the start slot; a range that is not one is refused with the usage.
TEST(BatchArgs, TheMergeOptions)
{
    const BatchArgs a = parseBatchArgs(
        {"--pdf", "x.pdf", "--merge", "staff.csv", "--rows=3-5", "--copies-each", "2", "--start-slot", "7", "Card"});
    ASSERT_TRUE(a.ok()) << a.error;
    EXPECT_EQ(a.merge, "staff.csv");
    EXPECT_EQ(a.firstRow, 3u);
    EXPECT_EQ(a.lastRow, 5u);
    EXPECT_EQ(a.copiesEach, 2);
    EXPECT_EQ(a.startSlot, 7);
    EXPECT_TRUE(a.mergeOptions);
    const struct {
        const char* rows;
        size_t first, last;  // 0, 0: refused
    } ranges[] = {{"3-", 3, 0},  {"4", 4, 4},   {"1-12", 1, 12}, {"5-3", 0, 0},
                  {"0-2", 0, 0}, {"a-b", 0, 0}, {"-3", 0, 0}};
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.rows);
        const BatchArgs b = parseBatchArgs({"--pdf", "x.pdf", "--merge", "t.csv", "--rows", r.rows});
        EXPECT_EQ(b.ok(), r.first != 0) << b.error;
        if (b.ok()) {
            EXPECT_EQ(b.firstRow, r.first);
            EXPECT_EQ(b.lastRow, r.last);
        }
    }
    EXPECT_EQ(parseBatchArgs({"--pdf", "x.pdf", "--merge", "t.csv", "--copies-each", "0"}).error,
              "--copies-each の N は 1 から 32767 までの整数です: 0");
    EXPECT_FALSE(parseBatchArgs({"--pdf", "x.pdf", "--merge", "t.csv", "--outline"}).ok());
}

// --side names the faces printed: front, back or both, both when it is not given; it goes with
// sheets and a slot, and not with the mark or the outline, which print no card.
TEST(BatchArgs, TheFacesToPrint)
{
    const struct {
        std::vector<std::string> args;
        std::string error;  // empty when the command line is right
        PrintSides side;
    } cases[] = {
        {{"--pdf", "a.pdf"}, "", PrintSides::Both},
        {{"--pdf", "a.pdf", "--side", "front"}, "", PrintSides::Front},
        {{"--pdf", "a.pdf", "--side=back", "--sheets", "2"}, "", PrintSides::Back},
        {{"--side", "both", "--pdf", "a.pdf", "--slot", "3", "Mine"}, "", PrintSides::Both},
        {{"--pdf", "a.pdf", "--side", "Back"}, "--side は front、back、both のどれかです: Back", PrintSides::Both},
        {{"--pdf", "a.pdf", "--side="}, "--side は front、back、both のどれかです: ", PrintSides::Both},
        {{"--pdf", "a.pdf", "--side", "front", "--side", "back"}, "--side は一度だけです", PrintSides::Front},
        {{"--pdf", "a.pdf", "--side"}, "--side の値がありません", PrintSides::Both},
        {{"--pdf", "a.pdf", "--outline", "--side", "back"},
         "--side は --calibration-mark、--outline と一緒に使えません",
         PrintSides::Back},
        {{"--pdf", "a.pdf", "--side", "front", "--calibration-mark"},
         "--side は --calibration-mark、--outline と一緒に使えません",
         PrintSides::Front},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const BatchArgs a = parseBatchArgs(c.args);
        EXPECT_TRUE(a.requested);
        EXPECT_EQ(a.error, c.error);
        EXPECT_EQ(a.side, c.side);
    }
    EXPECT_NE(std::string(BatchUsage).find("[--side front|back|both]"), std::string::npos);
    EXPECT_NE(helpText().find("  --side front|back|both\n"), std::string::npos);
}

TEST(BatchArgs, ALayoutIsAPathWhenItHoldsASlashOrEndsInQrn)
{
    // Either sign is enough: a slash anywhere, or .qrn at the very end in any letter case.
    // "mine.qrn.bak" fails because the extension is not last, and "qrn" because it has no dot.
    // Names that fail both are looked up as layout names.
    const std::pair<const char*, bool> cases[] = {
        {"Sample", false},  {"名刺", false},         {"mine.qrn", true},  {"mine.QRN", true},
        {"mine.Qrn", true}, {"./mine", true},        {"/tmp/x", true},    {"~/cards/mine.qrn", true},
        {".qrn", true},     {"mine.qrn.bak", false}, {"mine.prn", false}, {"qrn", false},
    };
    for (const auto& [arg, path] : cases) {
        SCOPED_TRACE(arg);
        EXPECT_EQ(isLayoutPath(arg), path);
        // The parser has to come to the same answer, since its flag is what the loading step is
        // given.
        EXPECT_EQ(parseBatchArgs({"--pdf", "a.pdf", arg}).layoutIsPath, path);
    }
}

TEST(BatchArgs, TheWindowNeedsADisplay)
{
    // Any one of the first three values is enough when it is not empty; an empty string counts
    // like an unset one. A platform among the arguments serves as well, with one dash or two, but
    // the option needs its value after it.
    const std::vector<std::string> none;
    EXPECT_FALSE(haveDisplay(nullptr, nullptr, nullptr, none));
    EXPECT_FALSE(haveDisplay("", "", "", none));
    EXPECT_TRUE(haveDisplay(":0", nullptr, nullptr, none));
    EXPECT_TRUE(haveDisplay(nullptr, "wayland-0", nullptr, none));
    EXPECT_TRUE(haveDisplay(nullptr, nullptr, "offscreen", none));
    EXPECT_TRUE(haveDisplay(nullptr, nullptr, nullptr, {"-platform", "offscreen"}));
    EXPECT_TRUE(haveDisplay(nullptr, nullptr, nullptr, {"--platform", "offscreen"}));
    EXPECT_FALSE(haveDisplay(nullptr, nullptr, nullptr, {"-platform"}));
    // The message names what is missing and what works without it.
    const std::string said = NoDisplayMessage;
    EXPECT_NE(said.find("DISPLAY"), std::string::npos);
    EXPECT_NE(said.find("--pdf"), std::string::npos);
    // The message is kept to a single line.
    EXPECT_EQ(said.find('\n'), std::string::npos);
}

TEST(BatchArgs, OnlyARegularFileOrANewNameTakesThePdf)
{
    // The kinds of target are set up side by side. Links are followed: one to a regular file is
    // accepted, and so is one whose target does not exist yet, while one to a pipe is refused like
    // the pipe itself.
    TestFolder d;
    d.writeBytes("old.pdf", "x");
    std::filesystem::create_symlink(d.file("old.pdf"), d.file("link.pdf"));
    std::filesystem::create_symlink(d.file("nowhere.pdf"), d.file("dangling.pdf"));
    // A pipe has to be recognised without being opened for writing, since such an open normally
    // waits until somebody reads from it.
    ASSERT_EQ(::mkfifo(d.file("fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(d.file("folder"));
    std::filesystem::create_symlink(d.file("fifo"), d.file("link-to-fifo"));
    for (const char* ok : {"old.pdf", "new.pdf", "link.pdf", "dangling.pdf"}) {
        EXPECT_EQ(pdfTargetProblem(d.file(ok)), "") << ok;
    }
    for (const char* bad : {"fifo", "folder", "link-to-fifo"}) {
        // The message must name the refused path, so that the user sees which target is meant.
        EXPECT_NE(pdfTargetProblem(d.file(bad)).find(d.file(bad)), std::string::npos) << bad;
    }
    EXPECT_NE(pdfTargetProblem("/dev/null"), "");
}

// A rename could replace a file the user may not write; the file is kept instead.
TEST(BatchArgs, AFileTheUserMayNotWriteKeepsItsPdf)
{
    // The write permission does not bind root, so under root the check would find nothing to
    // refuse.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may write any file";
    }
    TestFolder d;
    d.writeBytes("kept.pdf", "x");
    ASSERT_EQ(::chmod(d.file("kept.pdf").c_str(), 0444), 0);
    EXPECT_NE(pdfTargetProblem(d.file("kept.pdf")).find("書き込みが許されていない"), std::string::npos);
}

// The carriage return is dropped, and the program's name stands once before each message, not
// before its second line. A question is written out like a message and answered with no, since
// nobody is there to reply. endProgram writes nothing and returns to its caller.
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
// layout "Mine" and the profile "Near"; their own Sample.qrn and default profile beside them.
// The installed shipped files differ from theirs, to tell which was read.
struct BatchLoad : CoreFixture {
    TestFolder shipped;
    BatchSources sources;

    BatchLoad()
    {
        dir.writeSjis("Quarn.hst", {"DBG=ON", "Mine", "Near"});
        dir.writeSjis("Mine.qrn", {"上余白=20", "左余白=20", "ラベル幅=91", "ラベル高さ=55", "列数=2", "行数=2",
                                   "文字列1内容=山田"});
        dir.writeSjis("Sample.qrn", {"上余白=11", "左余白=14", "ラベル幅=91", "ラベル高さ=55", "列数=2", "行数=5"});
        dir.writeSjis("Near.Prn", {"上余白=1", "左余白=2"});
        dir.writeSjis("BJC-35v.Prn", {"上余白=3", "左余白=3.4"});
        // The differences that the tests look for: the shipped Sample has 3 rows where the user's
        // has 5, and the shipped default profile has a left offset of 7 where the user's has 3.4.
        shipped.writeSjis("Sample.qrn", {"上余白=11", "左余白=14", "ラベル幅=91", "ラベル高さ=55", "列数=2", "行数=3"});
        shipped.writeSjis("BJC-35v.Prn", {"上余白=3", "左余白=7"});
        // The icon exists in the shipped folder alone, so placeholderFolder has to point there in
        // these tests.
        shipped.writeBytes("Msgbox02.ico", "icon");
        sources.shippedFolder = shipped.path();
    }
    // Runs the loading step as a new process would: the State is replaced, and nothing but the
    // folder is carried over, so a test that wants another folder sets st.folder before the call.
    // Other fields set in st beforehand are lost. The file option is put in front of the caller's
    // arguments.
    BatchExit load(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--pdf", "out.pdf"});
        const BatchArgs a = parseBatchArgs(args);
        // The function returns a value, and the fatal ASSERT macros of GoogleTest can be used in
        // void functions alone.
        EXPECT_TRUE(a.ok()) << a.error;
        State fresh;
        attach(fresh);
        // Put back after attach, so that the folder chosen by the test is the one that holds.
        fresh.folder = st.folder;
        st = fresh;
        return loadForBatch(st, a, sources);
    }
    // Every entry of the folder with its bytes.
    static std::map<std::string, std::string> snapshot(const TestFolder& folder)
    {
        std::map<std::string, std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(folder.path())) {
            const std::string name = e.path().filename().string();
            files[name] = folder.readBytes(name);
        }
        return files;
    }
};

}  // namespace

TEST_F(BatchLoad, RememberedLayoutAndProfileWithoutLogOrWrites)
{
    // A stale temporary file of an interrupted save, which a window start would sweep away.
    dir.writeBytes("Mine.qrn.tmp-a1b2c3", "half");
    // Two hours back is older than the hour at which a window start already sweeps such a file
    // away, so its survival shows that the batch does not sweep.
    std::filesystem::last_write_time(dir.file("Mine.qrn.tmp-a1b2c3"),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
    const auto before = snapshot(dir);

    // BatchWritten from the loading step means that nothing stands in the way of printing; no PDF
    // has been made at this point.
    ASSERT_EQ(load({}), BatchWritten);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(st.XNameQrn, "Mine");
    EXPECT_EQ(st.XNamePrn, "Near");
    EXPECT_FLOAT_EQ(st.AdjustX, 2);
    EXPECT_EQ(st.DataStr[0].Caption, "山田");
    // The composer reads the margins from the panel's texts, as a refresh fills them.
    EXPECT_EQ(st.panel[PanelField::TopMargin], "20");
    EXPECT_EQ(st.panel[PanelField::LeftMargin], "20");
    // The layout's top margin 20 less the 1 of the profile "Near".
    EXPECT_FLOAT_EQ(st.yy0, 19);
    // The settings file says DBG=ON, yet the log stays off for the run, as a log would write into
    // the user's folder.
    EXPECT_EQ(st.FlgDbg, 0);
    EXPECT_FALSE(st.dbg.on());
    EXPECT_EQ(snapshot(dir), before);  // no Debug.txt, nothing written, nothing removed
    EXPECT_EQ(sources.layoutFolder, dir.path());
}

// The command line alone turns sharp pictures on: what the window last chose does not change a
// run.
TEST_F(BatchLoad, SharpPicturesOnlyFromTheCommandLine)
{
    // The settings ask for sharp pictures, so the first load proves that they are ignored and the
    // second that the switch alone is enough.
    dir.writeSjis("Quarn.hst", {"'DBG=ON", "Mine", "Near", "SHARP=ON"});
    ASSERT_EQ(load({}), BatchWritten);
    EXPECT_FALSE(st.SharpPictures);
    ASSERT_EQ(load({"--sharp-pictures"}), BatchWritten);
    EXPECT_TRUE(st.SharpPictures);
    EXPECT_EQ(st.XNameQrn, "Mine");
}

TEST_F(BatchLoad, LayoutNamedOnTheCommandLine)
{
    ASSERT_EQ(load({"Sample"}), BatchWritten);
    EXPECT_EQ(st.XNameQrn, "Sample");
    // Five rows mark the user's own Sample; the shipped one has three.
    EXPECT_EQ(st.RowLabel, 5);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(BatchLoad, NamedLayoutThatIsMissingPrintsNothing)
{
    // The window falls back to Sample; a run that asked for another layout must not print it.
    EXPECT_EQ(load({"Gone"}), BatchFailed);
    // The usual message about the missing file comes first, followed by one that says what this
    // means for the run.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0], "Gone.qrn がありません(2)");
    EXPECT_NE(ui.messages[1].find("Gone"), std::string::npos);
}

TEST_F(BatchLoad, RememberedLayoutThatIsMissingFallsBackToSample)
{
    // Nobody asked for this layout by name, so Sample may take its place, but the message still
    // tells of the change.
    std::filesystem::remove(dir.file("Mine.qrn"));
    ASSERT_EQ(load({}), BatchWritten);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Mine.qrn がありません(2)"});
    EXPECT_EQ(st.XNameQrn, "Sample");
}

// A first run, before the window ever started: there is no data folder, and the batch neither
// makes one nor says a word; the layout and profile are the installed shipped ones.
TEST_F(BatchLoad, AFirstRunReadsTheShippedFilesQuietlyAndCreatesNothing)
{
    // None of the folders in this path exists. Looking for the topmost, "home", at the end is
    // therefore enough to show that no part of the path was made.
    st.folder = dir.file("home/.local/share/pomelda");
    ASSERT_EQ(load({}), BatchWritten);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0];
    EXPECT_EQ(st.XNameQrn, "Sample");
    EXPECT_EQ(st.XNamePrn, "BJC-35v");
    // Three rows and an offset of 7 are the marks of the shipped layout and profile.
    EXPECT_EQ(st.RowLabel, 3);
    EXPECT_FLOAT_EQ(st.AdjustX, 7);
    EXPECT_EQ(sources.layoutFolder, shipped.path());
    EXPECT_EQ(sources.placeholderFolder(st), shipped.path());
    EXPECT_FALSE(dir.exists("home"));
}

// Each of the user's own files wins over the shipped one; only what the folder lacks comes from
// the install, and only for the shipped files.
TEST_F(BatchLoad, TheUsersFilesBeforeTheShippedOnes)
{
    // Each row removes some of the user's files and says what is then read. The choice is made
    // file by file: with Sample.qrn gone, the shipped layout's 3 rows go together with the user's
    // own offset of 3.4. A remembered profile that is gone gives way to the default with a
    // message, whereas a missing settings file is passed over in silence.
    const struct {
        const char* name;
        std::vector<const char*> removed;
        std::vector<std::string> args;
        BatchExit exit;
        int rows;
        float adjustX;
        std::vector<std::string> messages;
    } cases[] = {
        {"no settings file: Sample and BJC-35v without a word", {"Quarn.hst"}, {}, BatchWritten, 5, 3.4f, {}},
        {"the user's Sample is gone", {"Quarn.hst", "Sample.qrn"}, {}, BatchWritten, 3, 3.4f, {}},
        {"the user's default profile is gone", {"Quarn.hst", "BJC-35v.Prn"}, {}, BatchWritten, 5, 7, {}},
        {"a remembered profile that is gone",
         {"Near.Prn", "BJC-35v.Prn"},
         {},
         BatchWritten,
         2,
         7,
         {"Near.Prn がありません(2)"}},
        {"a named layout comes only from the user's folder",
         {"Mine.qrn"},
         {"Mine"},
         BatchFailed,
         0,
         2,
         {"Mine.qrn がありません(2)", "レイアウト Mine を読めないので、何も印刷しません"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row works on its own copy of the folder, so the files removed for one are there
        // again for the next.
        TestFolder own;
        for (const char* f : {"Quarn.hst", "Mine.qrn", "Sample.qrn", "Near.Prn", "BJC-35v.Prn"}) {
            std::filesystem::copy_file(dir.file(f), own.file(f));
        }
        for (const char* f : c.removed) {
            std::filesystem::remove(own.file(f));
        }
        // load carries this folder over into the new State.
        st.folder = own.path();
        ui.messages.clear();
        ASSERT_EQ(load(c.args), c.exit);
        EXPECT_EQ(ui.messages, c.messages);
        // A failed load promises nothing about the layout, so the rows are not compared. The
        // offset is, since the profile has been read by then: the last row expects the 2 of
        // "Near".
        if (c.exit == BatchWritten) {
            EXPECT_EQ(st.RowLabel, c.rows);
        }
        EXPECT_FLOAT_EQ(st.AdjustX, c.adjustX);
        EXPECT_EQ(sources.placeholderFolder(st), shipped.path()) << "the user's folder has no Msgbox02.ico";
    }
}

TEST_F(BatchLoad, ALayoutByItsPathAndItsPictures)
{
    TestFolder cards;
    cards.writeSjis("mine.QRN", {"列数=1", "行数=1", "画像1ファイル名=logo.png", "画像2ファイル名=shared.png",
                                 "画像3ファイル名=" + cards.file("abs.png")});
    // logo.png exists both beside the layout and in the program's folder, which shows the order of
    // the search; shared.png exists in the program's folder alone.
    cards.writeBytes("logo.png", "");
    dir.writeBytes("shared.png", "");
    dir.writeBytes("logo.png", "");
    ASSERT_EQ(load({cards.file("mine.QRN")}), BatchWritten);
    EXPECT_TRUE(ui.messages.empty());
    // The layout's name is the file's name without its folder and extension, whatever the case of
    // the extension. The profile still comes from the settings.
    EXPECT_EQ(st.XNameQrn, "mine");
    EXPECT_EQ(st.XNamePrn, "Near");
    EXPECT_EQ(st.ColLabel, 1);
    EXPECT_EQ(sources.layoutFolder, cards.path());
    // Beside the layout first, then in the program's folder; an absolute name as it stands.
    EXPECT_EQ(sources.picturePath(st, "logo.png"), cards.file("logo.png"));
    EXPECT_EQ(sources.picturePath(st, "shared.png"), dir.file("shared.png"));
    // A picture found in neither place gets the path it would have in the program's folder.
    EXPECT_EQ(sources.picturePath(st, "gone.png"), dir.file("gone.png"));
    EXPECT_EQ(sources.picturePath(st, cards.file("abs.png")), cards.file("abs.png"));

    // A path that leads nowhere is not replaced by Sample, and the message gives the path in full.
    ui.messages.clear();
    EXPECT_EQ(load({cards.file("missing.qrn")}), BatchFailed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find(cards.file("missing.qrn")), std::string::npos);
}

TEST_F(BatchLoad, MissingPicturesAreNamedOnceWithTheirItems)
{
    std::vector<std::string> lines = {"列数=1", "行数=1"};
    // Adds the line that gives picture n its file; n counts from 1, as the keys in the layout file
    // do.
    auto picture = [&](int n, const std::string& name) {
        lines.push_back("画像" + std::to_string(n) + "ファイル名=" + name);
    };
    picture(1, "gone.png");
    picture(2, "here.png");
    picture(3, "gone.png");
    picture(4, "");  // the placeholder
    picture(5, "lost.bmp");
    // Twelve pictures, 6 to 17, share one missing file. The message lists the first ten numbers
    // and counts the other 2.
    for (int n = 6; n <= 17; ++n) {
        picture(n, "many.png");
    }
    dir.writeSjis("Pics.qrn", lines);
    dir.writeBytes("here.png", "");
    ASSERT_EQ(load({"Pics"}), BatchWritten);
    // Index 4 is picture 5, the one with lost.bmp, because the items count from 0. It has to be
    // marked after load, which starts from a new State.
    st.DataPic[4].Deleted = 1;  // a deleted item shows nothing, so nothing of it is missing

    const ModelCardView view(st);
    reportMissingPictures(st, sources, view);
    // Pictures that lack the same file share a message, so gone.png is reported once for 1 and 3.
    // The picture with an empty name is not missing anything, and here.png exists.
    EXPECT_EQ(
        ui.messages,
        (std::vector<std::string>{
            "画像1,3のファイルがみつかりません(gone.png)。その画像は印刷されません",
            "画像6,7,8,9,10,11,12,13,14,15 ほか 2 件のファイルがみつかりません(many.png)。その画像は印刷されません",
        }));
}

// The print run's rule for every command: a sheet has columns x rows slots when both are
// above 0, and none otherwise, whatever the product of two negative counts.
TEST_F(BatchLoad, SlotsOfTheSheet)
{
    // Slots count from 0, so a 2 x 2 sheet has 0 to 3 and slot 4 is the first beyond it. With -2 x
    // -17 the product is 34, which would let slot 0 through if the product alone were tested. The
    // exit code tells the cases apart: asking for a slot the sheet lacks is a bad argument, while
    // a sheet without slots fails the run when no slot was named.
    const struct {
        const char* cols;
        const char* rows;
        std::vector<std::string> args;
        BatchExit exit;
    } cases[] = {
        {"2", "2", {"--slot", "3"}, BatchWritten},
        {"2", "2", {"--slot", "4"}, BatchBadArguments},
        {"-2", "-17", {"--slot", "34"}, BatchBadArguments},
        {"-2", "-17", {"--slot", "0"}, BatchBadArguments},
        {"-2", "-17", {}, BatchFailed},
        {"0", "5", {"--slot", "0"}, BatchBadArguments},
        {"3", "-1", {"--sheets", "2"}, BatchFailed},
        {"3", "1", {"--sheets", "2"}, BatchWritten},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cols) + " x " + c.rows);
        dir.writeSjis("Odd.qrn",
                      {"ラベル幅=91", "ラベル高さ=55", std::string("列数=") + c.cols, std::string("行数=") + c.rows});
        std::vector<std::string> args = c.args;
        args.push_back("Odd");
        ui.messages.clear();
        EXPECT_EQ(load(args), c.exit);
        // Each refusal is explained by exactly one message, and a load that succeeds is silent.
        EXPECT_EQ(ui.messages.size(), c.exit == BatchWritten ? 0u : 1u);
    }
}

// The mark needs the profile alone: a remembered layout that is gone does not keep it from
// printing, and the profile's scales apply to it.
TEST_F(BatchLoad, TheCalibrationMarkReadsTheProfileAlone)
{
    dir.writeSjis("Near.Prn", {"上余白=1", "左余白=2", "横倍率=1.01"});
    std::filesystem::remove(dir.file("Mine.qrn"));
    ASSERT_EQ(load({"--calibration-mark"}), BatchWritten);
    EXPECT_TRUE(ui.messages.empty());
    // No text item was loaded, as the layout was left alone.
    EXPECT_EQ(st.NumStr, 0);
    EXPECT_FLOAT_EQ(st.ScaleX, 1.01f);

    RecordingSurface printer;
    printer.printable = {0, 0, 11000, 16000};
    ModelCardView view(st);
    BatchArgs args = parseBatchArgs({"--pdf", "m.pdf", "--calibration-mark"});
    printForBatch(st, args, printer, view);
    const auto lines = printer.of(RecordedCall::Kind::Line);
    ASSERT_EQ(lines.size(), 4u);
    // The third line starts 567 twips in from the right edge of a printable width of 11000, and
    // the scale applies to that position: 10433 * 1.01 = 10537.33. The profile's left offset of 2
    // has no part in it.
    EXPECT_FLOAT_EQ(lines[2].from.x, (11000 - 567) * 1.01f);
    // The surface begins a new, empty document when one is ended, so two documents with the last
    // one empty mean that one was completed.
    EXPECT_EQ(printer.documents().size(), 2u);  // one page, ended
    EXPECT_TRUE(printer.documents().back().empty());
}

// The outline of the layout named, with the remembered profile's offsets and scales: one
// rectangle a slot of its 2 x 2 sheet, on one page, and nothing of the card.
TEST_F(BatchLoad, TheOutlineOfTheLayoutsSlots)
{
    dir.writeSjis("Near.Prn", {"上余白=1", "左余白=2", "縦倍率=0.99"});
    ASSERT_EQ(load({"--outline", "Mine"}), BatchWritten);
    EXPECT_TRUE(ui.messages.empty());

    RecordingSurface printer;
    ModelCardView view(st);
    printForBatch(st, parseBatchArgs({"--pdf", "o.pdf", "--outline"}), printer, view);
    const auto lines = printer.of(RecordedCall::Kind::Line);
    // Four slots with four lines each. The lines come slot by slot, so index 3 * 4 = 12 is the
    // first line of slot 3, the right-hand slot of the second row.
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_TRUE(printer.of(RecordedCall::Kind::Print).empty());
    // Slot 3's top-left corner: margins 20 less the offsets, one card of 91 x 55 further on.
    EXPECT_NEAR(lines[12].from.x, (20 - 2 + 91) * TwipPerMm, 0.01f);
    // Down the page the corner lies at 20 - 1 + 55 = 74 mm, and the vertical scale brings it to
    // 73.26 mm. Across, at 109 mm, the horizontal scale is 1 and changes nothing.
    EXPECT_NEAR(lines[12].from.y, (20 - 1 + 55) * TwipPerMm * 0.99f, 0.01f);
    EXPECT_EQ(printer.documents().size(), 2u);
    EXPECT_TRUE(printer.documents().back().empty());
}

TEST_F(BatchLoad, NoProfileAtAllEndsTheRun)
{
    std::filesystem::remove(dir.file("Near.Prn"));
    std::filesystem::remove(dir.file("BJC-35v.Prn"));
    // Without this the shipped default profile would step in for the two removed ones, and the run
    // would succeed.
    sources.shippedFolder.clear();
    EXPECT_EQ(load({}), BatchFailed);
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"Near.Prn がありません(2)", "BJC-35v.Prn がありません(2)"}));
}

TEST_F(BatchLoad, UnusableBarcodesPrintNothing)
{
    // The layout itself can be read, but "x" is no output column. The barcode's message is the
    // only one, and the run stops before anything is printed.
    dir.writeSjis("Bad.qrn", {"列数=2", "行数=2", "バーコード1出力列=x"});
    EXPECT_EQ(load({"Bad"}), BatchFailed);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"バーコード1の出力列が不正です"});
}

// --profile NAME, or --profile=NAME, goes with any of the batch's prints; it takes one name.
TEST(BatchArgs, AProfileByName)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string profile;  // empty: refused, with `error`
        std::string error;
    } cases[] = {
        {"a name", {"--pdf", "a.pdf", "--profile", "Duplex", "Mine"}, "Duplex", ""},
        {"after =", {"--pdf", "a.pdf", "--profile=両面機"}, "両面機", ""},
        {"with the mark", {"--calibration-mark", "--profile", "Duplex", "--pdf", "m.pdf"}, "Duplex", ""},
        {"with the outline", {"--pdf", "o.pdf", "--outline", "--profile", "Duplex"}, "Duplex", ""},
        {"no name", {"--pdf", "a.pdf", "--profile"}, "", "--profile の値がありません"},
        {"an option where the name belongs",
         {"--pdf", "a.pdf", "--profile", "--sheets", "2"},
         "",
         "--profile の値がありません"},
        {"an empty name", {"--pdf", "a.pdf", "--profile="}, "", "--profile の NAME が空です"},
        {"two names", {"--pdf", "a.pdf", "--profile", "A", "--profile", "B"}, "", "--profile は一度だけです"},
        {"no file", {"--profile", "A"}, "", "--pdf FILE がありません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BatchArgs a = parseBatchArgs(c.args);
        EXPECT_TRUE(a.requested);
        EXPECT_EQ(a.error, c.error);
        if (a.ok()) {
            EXPECT_EQ(a.profile, c.profile);
        }
    }
    EXPECT_TRUE(parseBatchArgs({"--pdf", "a.pdf"}).profile.empty());
    EXPECT_NE(helpText().find("  --profile NAME\n"), std::string::npos);
}

// The profile named on the command line instead of the remembered one, by the names the profile
// chooser takes (any letter case of ".Prn", the shipped default where the folder lacks it); one
// that is not there, or a name no profile may have, prints nothing, with no fallback.
TEST_F(BatchLoad, AProfileChosenByName)
{
    dir.writeSjis("Duplex.PRN", {"上余白=4", "左余白=6", "裏上余白=5", "裏左余白=7.5"});
    ASSERT_EQ(load({"--profile", "Duplex"}), BatchWritten);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(st.XNamePrn, "Duplex");
    EXPECT_EQ(st.XNameQrn, "Mine");
    EXPECT_FLOAT_EQ(st.AdjustY, 4);
    EXPECT_FLOAT_EQ(st.AdjustX, 6);
    EXPECT_EQ(st.BackAdjustY, 5.0f);
    EXPECT_EQ(st.BackAdjustX, 7.5f);
    EXPECT_FLOAT_EQ(st.yy0, 20 - 4);  // the layout's margins net of the chosen printer's offsets

    std::filesystem::remove(dir.file("BJC-35v.Prn"));
    ASSERT_EQ(load({"--profile", "BJC-35v"}), BatchWritten);
    EXPECT_FLOAT_EQ(st.AdjustX, 7);  // the shipped copy's
    EXPECT_EQ(st.BackAdjustY, std::nullopt);

    struct Case {
        const char* name;
        std::vector<std::string> messages;
    } refused[] = {
        {"Gone", {"Gone.Prn がありません(2)", "プリンタ設定 Gone を読めないので、何も印刷しません"}},
        {"../Near", {"[../Near]は「/」を含むので、プリンタ設定ファイルの名前に使えません。何も印刷しません。"}},
        {"two\nlines", {"[two↵lines]は改行を含むので、プリンタ設定ファイルの名前に使えません。何も印刷しません。"}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        EXPECT_EQ(load({"--profile", c.name}), BatchFailed);
        EXPECT_EQ(ui.messages, c.messages);
    }
}
