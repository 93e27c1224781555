/*
 * Drives start-up, the sheet panel and the exit through their core functions, with no window
 * involved. The fixture puts one layout and one profile in a folder; a test adds or removes files
 * there, calls start(), and checks the State, the messages collected in ui and what is left on
 * disk. A second launch is played by fresh(): the State is replaced while the folder stays, so
 * what the exit wrote to Quarn.hst decides what the next start() loads.
 */
#include "core/layout/layout_file.h"
#include "core/layout/sheet_panel.h"
#include "core/printer/profile.h"
#include "core/shell/app_flow.h"
#include "core/shell/settings.h"
#include "support/core_fixture.h"

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace pomelda;
using pomelda::test::CoreFixture;

namespace {

struct Flow : CoreFixture {
    // No Quarn.hst is written here, so a test that adds none gets the first-run path. Later checks
    // depend on these numbers.
    Flow()
    {
        dir.writeSjis("Sample.qrn", {"上余白=11", "左余白=14", "ラベル幅=91", "ラベル高さ=55", "列数=2", "行数=5",
                                     "文字列1内容=見本"});
        dir.writeSjis("BJC-35v.Prn", {"上余白=3", "左余白=3.4"});
        fresh();
    }
    void fresh()
    {
        // attach() has to follow the reset, because assigning a new State overwrites whatever was
        // set in st before.
        st = State();
        attach(st);
        ui.messages.clear();
    }
    // Start-up as far as it needs no window.
    bool start()
    {
        // The settings come first: they give st the layout and profile names that startupLoad then
        // looks for.
        readSettings(st);
        return startupLoad(st);
    }
};

}  // namespace

TEST_F(Flow, FirstStartWithoutSettingsThenASilentSecondStart)
{
    ASSERT_TRUE(start());
    // With no settings file the profile name is empty, hence the bare ".Prn"; the layout falls
    // back to Sample without a message.
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"Quarn.hstがありません", ".Prn がありません(2)"}));
    EXPECT_EQ(st.XNameQrn, "Sample");
    EXPECT_EQ(st.XNamePrn, "BJC-35v");
    EXPECT_FLOAT_EQ(st.yy0, 8);  // 11 less the profile's 3
    EXPECT_EQ(st.DataStr[0].Caption, "見本");

    EXPECT_EQ(exitRequested(st), ExitOutcome::Ended);
    EXPECT_EQ(ui.ended, 1);
    EXPECT_EQ(dir.readSjis("Quarn.hst"), (std::vector<std::string>{"'DBG=ON", "Sample", "BJC-35v"}));

    fresh();
    ASSERT_TRUE(start());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Flow, OneLineSettingsFileFallsBackTwice)
{
    dir.writeSjis("Quarn.hst", {"'DBG=ON"});
    ASSERT_TRUE(start());
    // The file exists but stops before both names, so here the layout is reported too, after the
    // profile.
    EXPECT_EQ(ui.messages, (std::vector<std::string>{".Prn がありません(2)", ".qrn がありません(2)"}));
    EXPECT_EQ(st.XNameQrn, "Sample");
}

TEST_F(Flow, StartUpEndsWithoutEitherProfile)
{
    std::filesystem::remove(dir.file("BJC-35v.Prn"));
    dir.writeSjis("Quarn.hst", {"'DBG=ON", "Sample", "Gone"});
    // Sample.qrn is present, so the profiles alone end the start: the remembered Gone is tried,
    // then the default BJC-35v.
    EXPECT_FALSE(start());
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"Gone.Prn がありません(2)", "BJC-35v.Prn がありません(2)"}));
    EXPECT_EQ(ui.ended, 1);
    EXPECT_FALSE(dir.exists("Quarn.hst.tmp"));
}

TEST_F(Flow, FilesWhoseExtensionIsInCapitalsLoadAtTheNextStart)
{
    dir.writeSjis("Other.PRN", {"上余白=1.5", "左余白=2"});
    dir.writeSjis("X.QRN", {"上余白=20", "文字列1内容=大文字"});
    dir.writeSjis("Quarn.hst", {"'DBG=ON", "X", "BJC-35v"});
    ASSERT_TRUE(start());
    EXPECT_EQ(st.XNameQrn, "X");
    EXPECT_EQ(st.DataStr[0].Caption, "大文字");

    // The profile chosen from the list is the one loaded next time.
    const auto names = cboPrnDropDown(st);
    const auto other = std::find(names.begin(), names.end(), "Other");
    ASSERT_NE(other, names.end());
    // The click takes a position in the list just returned, so the name is turned into its index.
    cboPrnClick(st, static_cast<int>(other - names.begin()));
    EXPECT_EQ(exitRequested(st), ExitOutcome::Ended);

    fresh();
    ASSERT_TRUE(start());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(st.XNamePrn, "Other");
    EXPECT_FLOAT_EQ(st.AdjustY, 1.5f);
    // 18.5, net of Other's offset; BJC-35v would have given 17.
    EXPECT_FLOAT_EQ(st.yy0, 20 - 1.5f);
}

TEST_F(Flow, StartUpSweepsAwayWhatAKilledSaveLeft)
{
    dir.writeBytes("Sample.qrn.tmp-Ab12Cd", "half a layout");
    dir.writeBytes("Quarn.hst.tmp-Zz9Yy8", "half");
    // Access and modification time both go back an hour, for the layout's leftover only. Age
    // decides what is swept.
    struct timespec old[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ::utimensat(AT_FDCWD, dir.file("Sample.qrn.tmp-Ab12Cd").c_str(), old, 0);
    ASSERT_TRUE(start());
    EXPECT_FALSE(dir.exists("Sample.qrn.tmp-Ab12Cd"));
    EXPECT_TRUE(dir.exists("Quarn.hst.tmp-Zz9Yy8"));  // just written: perhaps a save under way
}

TEST_F(Flow, StartUpEndsOnUnusableBarcodes)
{
    dir.writeSjis("Bad.qrn", {"バーコード1高さ=3"});
    dir.writeSjis("Quarn.hst", {"'DBG=ON", "Bad", "BJC-35v"});
    EXPECT_FALSE(start());
    // Bad.qrn gives a height but no output column. The file was found, so nothing falls back to
    // Sample.
    EXPECT_EQ(ui.messages, std::vector<std::string>{"バーコード1の出力列が不正です"});
    EXPECT_EQ(ui.ended, 1);
}

TEST_F(Flow, LeavingWithUnsavedChanges)
{
    // No leading apostrophe here: the debug log is on, which the Debug.txt check at the end needs.
    dir.writeSjis("Quarn.hst", {"DBG=ON", "Sample", "BJC-35v"});
    ASSERT_TRUE(start());
    const std::string layout = dir.readBytes("Sample.qrn");

    // Yes: the name dialog is to open; nothing is written and the program goes on.
    st.flgChange = 1;
    ui.answers = {true};
    EXPECT_EQ(exitRequested(st), ExitOutcome::OpenNameDialog);
    EXPECT_EQ(ui.questions, std::vector<std::string>{"データが変更されています。現在のデータを保存しますか？"});
    EXPECT_EQ(st.flgFin, 1);
    EXPECT_EQ(st.ModeInpStr, 1);
    EXPECT_EQ(ui.ended, 0);

    // Esc: the question withdrawn, the exit is over; nothing is written and the program goes on.
    const std::string settings = dir.readBytes("Quarn.hst");
    ui.answers = {Platform::Answer::Cancel};
    EXPECT_EQ(exitRequested(st), ExitOutcome::Cancelled);
    EXPECT_EQ(ui.questions.size(), 2u);
    // Cancel clears the pending exit that Yes had left at 1, but flgChange stays set, so the next
    // exitRequested asks again. The three answers build on each other and must keep this order.
    EXPECT_EQ(st.flgFin, 0);
    EXPECT_EQ(st.flgChange, 1);
    EXPECT_EQ(ui.ended, 0);
    EXPECT_EQ(dir.readBytes("Quarn.hst"), settings);
    EXPECT_EQ(dir.readBytes("Sample.qrn"), layout);

    // No: the settings file is written, the layout file is not, and the program ends.
    std::filesystem::remove(dir.file("Quarn.hst"));
    ui.answers = {false};
    EXPECT_EQ(exitRequested(st), ExitOutcome::Ended);
    EXPECT_EQ(ui.ended, 1);
    // The file was removed just before this exit, so its presence proves the exit wrote it.
    EXPECT_EQ(dir.readSjis("Quarn.hst"), (std::vector<std::string>{"DBG=ON", "Sample", "BJC-35v"}));
    EXPECT_EQ(dir.readBytes("Sample.qrn"), layout);
    auto log = dir.readSjis("Debug.txt");
    EXPECT_NE(std::find(log.begin(), log.end(), "\"flgFin = 1\""), log.end());
}

TEST_F(Flow, PanelChangesStoreIntoTheModel)
{
    ASSERT_TRUE(start());
    st.flgChange = 0;
    // Margins are stored net of the profile's offsets: 12 becomes 9, and "mm", holding no number,
    // counts as 0 and gives -3.4. Column counts round halves to the even number, 2.5 to 2 and 3.5
    // to 4. A row count of 99999 is not taken, leaving the layout's 5.
    struct Case {
        PanelField f;
        const char* text;
        std::function<bool(const State&)> check;
    } cases[] = {
        {PanelField::TopMargin, "12mm", [](const State& s) { return s.yy0 == 12 - 3.0f; }},
        {PanelField::LeftMargin, "mm", [](const State& s) { return s.xx0 == -3.4f; }},
        {PanelField::Width, "91.5", [](const State& s) { return s.WidthLabel == 91.5f; }},
        {PanelField::Col, "2.5", [](const State& s) { return s.ColLabel == 2; }},
        {PanelField::Col, "3.5", [](const State& s) { return s.ColLabel == 4; }},
        {PanelField::Row, "99999", [](const State& s) { return s.RowLabel == 5; }},
        {PanelField::GapY, "1.25", [](const State& s) { return s.GapY == 1.25f; }},
    };
    for (const auto& c : cases) {
        st.flgChange = 0;
        panelChanged(st, c.f, c.text);
        EXPECT_TRUE(c.check(st)) << c.text;
        // The panel keeps the text as typed even when the model holds something else, such as
        // "99999" beside 5 rows.
        EXPECT_EQ(st.panel[c.f], c.text);
        EXPECT_EQ(st.flgChange, 1);
    }
}

TEST_F(Flow, FillingThePanelShowsTheMarginsWithTheOffsets)
{
    dir.writeSjis("Quarn.hst", {"'DBG=ON", "Sample", "BJC-35v"});
    ASSERT_TRUE(start());
    // The reverse of storing: the offsets are added back, so 8 + 3 shows as 11 and 10.6 + 3.4 as
    // 14.
    fillPanel(st);
    EXPECT_EQ(st.panel[PanelField::TopMargin], "11");
    EXPECT_EQ(st.panel[PanelField::LeftMargin], "14");
    EXPECT_EQ(st.panel[PanelField::Width], "91");
    EXPECT_EQ(st.panel[PanelField::Col], "2");
    EXPECT_EQ(st.panel[PanelField::GapX], "0");
    // The model's own margin must stay net after the fill, or the offset would be counted twice.
    EXPECT_FLOAT_EQ(st.yy0, 8);
    EXPECT_EQ(st.flgChange, 1);
}
