#include "core/shell/program_folder.h"
#include "support/core_fixture.h"
#include "support/test_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pomelda;
using pomelda::test::TestFolder;

namespace {

namespace fs = std::filesystem;

// A home, an executable's folder and an installed share folder holding the shipped files.
struct Scene {
    // Must stay above env, whose initializer reads home.path(); members are initialized in the
    // order they are declared.
    TestFolder home, exe, shipped;
    FolderEnv env{"", home.path()};
    // Holds only while env.xdgDataHome is empty; a test that sets it has to work out the folder
    // itself.
    std::string userFolder() const { return home.file(".local/share/pomelda"); }
    // Reads env and the folders at the time of the call, so a test arranges them first and may
    // call again to imitate another start.
    ProgramFolder choose() const { return chooseProgramFolder(exe.path(), env, shipped.path()); }

    Scene()
    {
        shipped.writeBytes("Sample.qrn", "shipped sample\r\n");
        shipped.writeBytes("BJC-35v.Prn", "shipped profile\r\n");
        // The length is given because the bytes begin with a zero; without it the string would end
        // there and be empty.
        shipped.writeBytes("Msgbox02.ico", std::string("\0\0\1\0", 4));
    }
    static std::string read(const std::string& path)
    {
        std::string b;
        readFileBytes(path, b);
        return b;
    }
};

// Scene is a separate base so that the failure test can also build a new one for each case without
// a fixture.
struct ProgramFolderTest : ::testing::Test, Scene {};

}  // namespace

TEST(UserDataFolder, FromTheEnvironment)
{
    // The XDG value wins when it is absolute, otherwise HOME is used, and a trailing slash is not
    // doubled. With neither usable, as with the relative home "u", the result is empty.
    struct Case {
        const char* xdg;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/x/data", "/home/u", "/x/data/pomelda"},
        {"/x/data/", "/home/u", "/x/data/pomelda"},
        {"", "/home/u", "/home/u/.local/share/pomelda"},
        {"", "/home/u/", "/home/u/.local/share/pomelda"},
        {"relative/data", "/home/u", "/home/u/.local/share/pomelda"},  // relative values are ignored
        {"", "", ""},
        {"", "u", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.xdg) + " | " + c.home);
        EXPECT_EQ(userDataFolder({c.xdg, c.home}), c.folder);
    }
}

TEST_F(ProgramFolderTest, AWritableFolderWithTheProgramsFilesIsPortable)
{
    // Either file alone is enough to mark a portable copy, so each is tried in a new folder that
    // holds nothing else.
    for (const char* marker : {"Sample.qrn", "Quarn.hst"}) {
        SCOPED_TRACE(marker);
        TestFolder portable;
        portable.writeBytes(marker, "x");
        ProgramFolder r = chooseProgramFolder(portable.path(), env, shipped.path());
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.folder, portable.path());
        EXPECT_TRUE(r.portable);
        EXPECT_FALSE(fs::exists(userFolder())) << "a portable copy leaves the home alone";
        EXPECT_FALSE(portable.exists("BJC-35v.Prn")) << "nor does it seed its own folder";
    }
}

TEST_F(ProgramFolderTest, AnInstalledCopyUsesTheSeededUserFolder)
{
    // The executable's folder holds only the program, as bin/ does.
    exe.writeBytes("pomelda", "ELF");
    TestFolder data;
    // Neither deeper nor data exists yet, so the missing parents have to be created too.
    env.xdgDataHome = data.file("deeper/data");
    ProgramFolder r = choose();
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_FALSE(r.portable);
    EXPECT_EQ(r.folder, data.file("deeper/data/pomelda"));
    for (const char* name : ShippedFiles) {
        EXPECT_EQ(read(r.folder + "/" + name), shipped.readBytes(name)) << name;
    }
    struct stat st {};
    ASSERT_EQ(::stat(r.folder.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions to
    // compare.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "a new data folder is the user's alone";
    // Three entries are the three files Scene ships; a leftover from copying would make it four.
    EXPECT_EQ(std::distance(fs::directory_iterator(r.folder), fs::directory_iterator()), 3)
        << "no staging file is left behind";
    EXPECT_FALSE(exe.exists("Sample.qrn"));
}

TEST_F(ProgramFolderTest, SeedingNeverReplacesWhatTheUserHas)
{
    fs::create_directories(userFolder());
    const std::string mine = userFolder() + "/Sample.qrn";
    const std::string link = userFolder() + "/BJC-35v.Prn";
    // The temporary stream is closed at the end of the statement, so the content is on disk before
    // choose() runs.
    std::ofstream(mine, std::ios::binary) << "the user's own sample\r\n";
    // A test for existence that follows links reports a dangling one as missing, so the seeding
    // has to look at the link itself to leave it alone.
    ASSERT_EQ(::symlink("/nonexistent/profile.Prn", link.c_str()), 0);

    // Every start copies what is missing and keeps what is there: the user's changed sample,
    // even a dangling link, and the Quarn.hst of an earlier run.
    std::ofstream(userFolder() + "/Quarn.hst", std::ios::binary) << "'DBG=ON\r\nMine\r\nP\r\n";
    // The first start has only the icon to copy; the second finds everything in place and must
    // change nothing.
    for (int start = 0; start < 2; ++start) {
        ProgramFolder r = choose();
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(read(mine), "the user's own sample\r\n");
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(read(userFolder() + "/Msgbox02.ico"), shipped.readBytes("Msgbox02.ico"));
        EXPECT_EQ(read(userFolder() + "/Quarn.hst"), "'DBG=ON\r\nMine\r\nP\r\n");
    }
    // A shipped file the user deleted comes back at the next start.
    fs::remove(userFolder() + "/Msgbox02.ico");
    ASSERT_TRUE(choose().ok());
    EXPECT_EQ(read(userFolder() + "/Msgbox02.ico"), shipped.readBytes("Msgbox02.ico"));
}

TEST_F(ProgramFolderTest, AShippedFileMissingAtTheSourceIsSkipped)
{
    // A gap in the shipped files is no error: the others are still copied and the start succeeds.
    fs::remove(shipped.file("BJC-35v.Prn"));
    ProgramFolder r = choose();
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(fs::exists(userFolder() + "/Sample.qrn"));
    EXPECT_FALSE(fs::exists(userFolder() + "/BJC-35v.Prn"));
}

// The batch output only reads: it is given the folder the window would use, with the shipped
// files to read from, and nothing is made or copied.
TEST_F(ProgramFolderTest, FindingTheFolderCreatesNothing)
{
    ProgramFolder r = findProgramFolder(exe.path(), env, shipped.path());
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_FALSE(r.portable);
    EXPECT_EQ(r.folder, userFolder());
    EXPECT_EQ(r.shipped, shipped.path());
    EXPECT_FALSE(fs::exists(home.file(".local")));

    // The same call now finds a marker beside the executable, so that folder becomes both the
    // working folder and the source of shipped files. The count of 1 below shows that nothing was
    // added to it.
    exe.writeBytes("Sample.qrn", "portable");
    r = findProgramFolder(exe.path(), env, shipped.path());
    EXPECT_TRUE(r.portable);
    EXPECT_EQ(r.folder, exe.path());
    EXPECT_EQ(r.shipped, exe.path());
    EXPECT_EQ(std::distance(fs::directory_iterator(exe.path()), fs::directory_iterator()), 1);

    // The home folder stands in for the executable's because exe now holds a marker. With no
    // marker and no environment there is nothing left to choose.
    EXPECT_FALSE(findProgramFolder(home.path(), {"", ""}, shipped.path()).ok());
}

TEST(ProgramFolderFailures, AreClearMessages)
{
    // Each case spoils a new Scene through arrange before choosing. Only a fragment of the message
    // is compared, since the temporary paths differ from run to run.
    struct Case {
        const char* what;
        std::function<void(Scene&)> arrange;
        const char* says;
    } cases[] = {
        {"no home at all",
         [](Scene& t) {
             t.env = {"", ""};
         },
         "環境変数 HOME"},
        {"a file where the folder should be",
         [](Scene& t) {
             // A path that runs through a regular file cannot be created, whatever the user's
             // rights.
             t.home.writeBytes("file", "x");
             t.env.xdgDataHome = t.home.file("file/data");
         },
         "を作れません"},
        {"a copy that cannot be written",
         [](Scene& t) {
             // A folder in the way of the staging file makes the copy fail even for root.
             fs::create_directories(t.userFolder() + "/Sample.qrn.tmp-seed/x");
         },
         "Sample.qrn をフォルダ "},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene t;
        c.arrange(t);
        ProgramFolder r = t.choose();
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.folder.empty());
        EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
    }
}

TEST_F(ProgramFolderTest, AReadOnlyFolderWithTheFilesSeedsTheUserFolderFromItself)
{
    // Root passes the permission check, so the folder would count as writable and be taken for a
    // portable copy.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may write any folder";
    }
    exe.writeBytes("Sample.qrn", "beside the program\r\n");
    // Read and search rights remain, so the files can still be found and copied from, but nothing
    // can be created there.
    fs::permissions(exe.path(), fs::perms::owner_read | fs::perms::owner_exec);
    ProgramFolder r = choose();
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_FALSE(r.portable);
    EXPECT_EQ(r.folder, userFolder());
    // The text tells the sources apart: the shipped folder's copy reads "shipped sample", so the
    // file beside the program was preferred.
    EXPECT_EQ(read(userFolder() + "/Sample.qrn"), "beside the program\r\n");
}

namespace {

// The program's folder (the fixture's) and a folder elsewhere that holds the layout to open.
struct BringIn : pomelda::test::CoreFixture {
    TestFolder elsewhere;
    std::string bring(const std::string& file, const std::string& bytes)
    {
        elsewhere.writeBytes(file, bytes);
        return bringLayoutIn(st, elsewhere.file(file)).value_or("(nothing)");
    }
    std::string inFolder(const std::string& file) const { return Scene::read(dir.file(file)); }
};

}  // namespace

// A layout of another folder is copied in under its name, byte for byte; opened again unchanged
// it asks nothing; a different file of that name is replaced only after Yes.
TEST_F(BringIn, CopiesALayoutFromElsewhereUnderItsName)
{
    EXPECT_EQ(bring("名刺 2027.qrn", "ラベル幅=91\r\n' a comment the writer would not keep\r\n"), "名刺 2027");
    EXPECT_EQ(inFolder("名刺 2027.qrn"), "ラベル幅=91\r\n' a comment the writer would not keep\r\n");
    EXPECT_EQ(bring("名刺 2027.qrn", "ラベル幅=91\r\n' a comment the writer would not keep\r\n"), "名刺 2027");
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_TRUE(ui.messages.empty());

    ui.answers = {false};
    EXPECT_EQ(bring("名刺 2027.qrn", "ラベル幅=50\r\n"), "(nothing)");
    EXPECT_EQ(ui.questions, std::vector<std::string>{"同名のファイルがあります。上書きしてよろしいですか？"});
    EXPECT_EQ(inFolder("名刺 2027.qrn"), "ラベル幅=91\r\n' a comment the writer would not keep\r\n");
    ui.answers = {true};
    EXPECT_EQ(bring("名刺 2027.qrn", "ラベル幅=50\r\n"), "名刺 2027");
    EXPECT_EQ(inFolder("名刺 2027.qrn"), "ラベル幅=50\r\n");

    // The extension in other letter case; a file of the folder whose extension differs in case
    // is the one replaced.
    dir.writeBytes("Mine.QRN", "ラベル幅=1\r\n");
    ui.answers = {true};
    EXPECT_EQ(bring("Mine.Qrn", "ラベル幅=2\r\n"), "Mine");
    EXPECT_EQ(inFolder("Mine.QRN"), "ラベル幅=2\r\n");
    EXPECT_FALSE(fs::exists(dir.file("Mine.Qrn")));
    EXPECT_TRUE(ui.messages.empty());
}

// A file of the program's folder is opened where it is: nothing is copied or asked.
TEST_F(BringIn, AFileOfTheFolderIsOpenedWhereItIs)
{
    dir.writeBytes("Here.qrn", "ラベル幅=91\r\n");
    EXPECT_EQ(bringLayoutIn(st, dir.file("Here.qrn")), std::optional<std::string>("Here"));
    EXPECT_EQ(bringLayoutIn(st, dir.file("sub/../Here.qrn")), std::nullopt);  // no folder "sub"
    fs::create_directory(dir.file("sub"));
    EXPECT_EQ(bringLayoutIn(st, dir.file("sub/../Here.qrn")), std::optional<std::string>("Here"));
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(ui.messages.size(), 1u);
}

// What cannot be opened says why and leaves the program's folder as it was.
TEST_F(BringIn, RefusalsSayWhy)
{
    const std::string e = elsewhere.path();
    fs::create_directory(elsewhere.file("folder.qrn"));
    elsewhere.writeBytes("notes.txt", "x\r\n");
    elsewhere.writeBytes("Sample.qrn", "ラベル幅=1\r\n");
    elsewhere.writeBytes("a;b.qrn", "ラベル幅=1\r\n");
    elsewhere.writeBytes("...qrn", "ラベル幅=1\r\n");
    elsewhere.writeBytes("caf\xc3\xa9.qrn", "ラベル幅=1\r\n");
    elsewhere.writeBytes("tab\t.qrn", "ラベル幅=1\r\n");
    elsewhere.writeBytes("Linked.qrn", "ラベル幅=1\r\n");
    dir.writeBytes("Sample.qrn", "the user's sample\r\n");
    // A link in the folder that leads nowhere: a copy through it would land outside the folder.
    ASSERT_EQ(::symlink(elsewhere.file("gone/Linked.qrn").c_str(), dir.file("Linked.qrn").c_str()), 0);
    struct Case {
        std::string path, message;
    } cases[] = {
        {e + "/notes.txt", e + "/notes.txt はレイアウトファイル（.qrn）ではありません。"},
        {e + "/.qrn", e + "/.qrn はレイアウトファイル（.qrn）ではありません。"},
        {e + "/none.qrn", e + "/none.qrn がありません。"},
        {e + "/folder.qrn", e + "/folder.qrn を読めません。"},
        {e + "/Sample.qrn", "[Sample]は変更できません。\r\nファイルの名前を変えてから開いてください。"},
        {e + "/a;b.qrn", "[a;b]はレイアウトの名前に使えません。\r\nファイルの名前を変えてから開いてください。"},
        {e + "/...qrn", "[..]はレイアウトの名前に使えません。\r\nファイルの名前を変えてから開いてください。"},
        {e + "/caf\xc3\xa9.qrn",
         "[caf\xc3\xa9]はレイアウトの名前に使えません。\r\nファイルの名前を変えてから開いてください。"},
        {e + "/tab\t.qrn", "[tab\t]はレイアウトの名前に使えません。\r\nファイルの名前を変えてから開いてください。"},
        {e + "/Linked.qrn", "[Linked]に書込めません。\r\nレイアウトファイルを開けませんでした。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ui.messages.clear();
        EXPECT_EQ(bringLayoutIn(st, c.path), std::nullopt);
        EXPECT_EQ(ui.messages, std::vector<std::string>{c.message});
    }
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(inFolder("Sample.qrn"), "the user's sample\r\n");
    EXPECT_FALSE(fs::exists(elsewhere.file("gone")));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Linked.qrn", "Sample.qrn"}));
}

// A copy that cannot be written whole (a full disk) says so and leaves the old file as it was.
TEST_F(BringIn, AFailedCopyKeepsTheOldFile)
{
    dir.writeBytes("Card.qrn", "old\r\n");
    pomelda::test::FailAtLine full(0);
    st.writeFaults = &full;
    ui.answers = {true};
    EXPECT_EQ(bring("Card.qrn", "new\r\n"), "(nothing)");
    EXPECT_EQ(ui.messages,
              std::vector<std::string>{"[Card]に書込めません。\r\nレイアウトファイルを開けませんでした。"});
    EXPECT_EQ(inFolder("Card.qrn"), "old\r\n");
}
