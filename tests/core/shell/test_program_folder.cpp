/*
 * Checks which folder the program works in and how that folder gets its first files. A writable
 * executable's folder that already holds Sample.qrn or Quarn.hst is used as it is; otherwise a
 * folder under the user's data directory is created and filled with the shipped files it lacks.
 * chooseProgramFolder does this work, while findProgramFolder makes the same choice without
 * touching the disk. Failures come back as an error text with an empty folder. The tests arrange
 * temporary folders and an environment, then inspect the result and the disk.
 */
#include "core/shell/program_folder.h"
#include "support/test_folder.h"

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
