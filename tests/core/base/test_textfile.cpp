/*
 * Saves and reads real files in temporary folders to show that a save either replaces the file
 * whole or leaves the old one, and that it respects links, permissions and ownership as a direct
 * write would. Most save cases are rows of a table: runProtectionCase prepares a fresh folder,
 * saves "a.txt", then compares the status, the errno value, the content and any leftovers.
 * FailAtLine makes a write fail at a chosen line. Some tests need root and others need an ordinary
 * user, so each skips itself under the wrong one. The remaining tests cover reading and the debug
 * log, which must both refuse anything but a regular file.
 */
#include "core/base/debuglog.h"
#include "core/base/textfile.h"
#include "support/core_fixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pomelda;
using pomelda::test::FailAtLine;
using pomelda::test::TestFolder;

namespace {

std::vector<std::string> manyLines(size_t n)
{
    std::vector<std::string> v;
    for (size_t i = 0; i < n; ++i) {
        // About 50 bytes with its line end, so 3,000 lines come to some 150 KB.
        v.push_back("line " + std::to_string(i) + std::string(40, 'x'));
    }
    return v;
}

}  // namespace

TEST(AtomicWrite, WritesCrLfLines)
{
    TestFolder dir;
    // An empty string is a line too and leaves a bare CR LF, and the last line gets its line end
    // like the others.
    ASSERT_TRUE(writeLinesAtomic(dir.file("a.txt"), {"x", "", "y"}).ok());
    EXPECT_EQ(dir.readBytes("a.txt"), "x\r\n\r\ny\r\n");
}

TEST(AtomicWrite, FailureHalfwayLeavesTheOldFileByteForByte)
{
    TestFolder dir;
    const std::string old = "old\r\ncontent\r\n";
    dir.writeBytes("a.txt", old);
    // Fail after enough lines that the first buffer has reached the disk.
    WriteResult r = [&] {
        FailAtLine fault(3000);
        return writeLinesAtomic(dir.file("a.txt"), manyLines(5000), &fault);
    }();
    EXPECT_EQ(r.status, WriteResult::WriteFailed);
    EXPECT_EQ(dir.readBytes("a.txt"), old);
    // No temporary file is left behind.
    size_t entries = 0;
    // Only "a.txt" itself may be in the folder.
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

TEST(AtomicWrite, MissingFolderIsAnOpenFailure)
{
    TestFolder dir;
    // The writer does not create missing folders; the caller gets ENOENT.
    WriteResult r = writeLinesAtomic(dir.file("nope/a.txt"), {"x"});
    EXPECT_EQ(r.status, WriteResult::OpenFailed);
    EXPECT_EQ(r.err, ENOENT);
}

namespace {

// A save of "a.txt" in a folder prepared by `before`, checked as a direct write would behave.
struct ProtectionCase {
    const char* name;
    // Runs before the save and may leave the folder write-protected; runProtectionCase opens it up
    // again.
    std::function<void(const TestFolder&)> before;
    WriteResult::Status status;
    // The errno value expected in the result, 0 for a save that succeeds.
    int err;
    const char* after;  // what "a.txt" holds afterwards; nullptr: it is no regular file
    // Further checks for this case, made while the folder still has the permissions that `before`
    // gave it.
    std::function<void(const TestFolder&)> check = [](const TestFolder&) {};
    // The line at which the write is made to fail; SIZE_MAX means that no fault is passed to the
    // writer.
    size_t failAt = SIZE_MAX;
};

// The case tables keep this string's c_str(), so it must outlive them and stay unchanged. It has
// two lines so that a failure at the second leaves a visible first one.
const std::string NewContent = "new\r\nlines\r\n";

void runProtectionCase(const ProtectionCase& c)
{
    SCOPED_TRACE(c.name);
    TestFolder dir;
    c.before(dir);
    FailAtLine fault(c.failAt);
    const WriteResult r = writeFileAtomic(dir.file("a.txt"), NewContent, c.failAt == SIZE_MAX ? nullptr : &fault);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    if (c.after) {
        // Reading follows a link, so for a linked "a.txt" this compares the content of its target.
        EXPECT_EQ(dir.readBytes("a.txt"), c.after);
    } else {
        EXPECT_FALSE(std::filesystem::is_regular_file(dir.file("a.txt")));
    }
    c.check(dir);
    ::chmod(dir.path().c_str(), 0700);
    // The search goes into subfolders because a save through a link may put its temporary file
    // beside the target.
    for (auto& e : std::filesystem::recursive_directory_iterator(dir.path())) {
        EXPECT_EQ(e.path().filename().string().find(std::string(SaveTempInfix)), std::string::npos) << e.path();
    }
}

// The permission bits with set-user-ID, set-group-ID and sticky, without the file type. stat
// follows links, so a link's path gives the mode of its target.
mode_t modeOf(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

}  // namespace

// Cases that hold for root and ordinary users alike. For the FIFO, ENXIO is what a non-blocking
// open for writing gives when nobody reads; a blocking open would hang the test. /dev/null can be
// written by anyone, so its EINVAL comes from the kind of file and not from its permissions.
TEST(AtomicWrite, KeepsTheProtectionADirectWriteWouldHave)
{
    const ProtectionCase cases[] = {
        {"the permission bits are kept",
         [](const TestFolder& d) {
             d.writeBytes("a.txt", "old");
             ::chmod(d.file("a.txt").c_str(), 0604);
         },
         WriteResult::Ok, 0, NewContent.c_str(),
         [](const TestFolder& d) { EXPECT_EQ(modeOf(d.file("a.txt")), 0604u); }},
        {"a symbolic link is written through and stays a link",
         [](const TestFolder& d) {
             std::filesystem::create_directory(d.file("sub"));
             d.writeBytes("sub/t.txt", "old");
             ::chmod(d.file("sub/t.txt").c_str(), 0640);
             // A relative target is resolved from the folder of the link, not from the current
             // directory.
             std::filesystem::create_symlink("sub/t.txt", d.file("a.txt"));
         },
         WriteResult::Ok, 0, NewContent.c_str(),
         [](const TestFolder& d) {
             // The link's own text must be unchanged, and the mode below is the target's, so both
             // survive the save.
             EXPECT_EQ(std::filesystem::read_symlink(d.file("a.txt")), "sub/t.txt");
             EXPECT_EQ(modeOf(d.file("sub/t.txt")), 0640u);
         }},
        {"a link that leads nowhere is replaced, and nothing is made where it led",
         [](const TestFolder& d) {
             // The folder exists, so writing through the link could really create "t.txt"; only
             // then does its absence prove anything.
             std::filesystem::create_directory(d.file("sub"));
             std::filesystem::create_symlink(d.file("sub/t.txt"), d.file("a.txt"));
         },
         WriteResult::Ok, 0, NewContent.c_str(),
         [](const TestFolder& d) {
             // symlink_status looks at the entry itself, so a link to a regular file would not
             // pass here.
             EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(d.file("a.txt"))));
             EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(d.file("sub/t.txt"))));
         }},
        {"so is a chain of links that ends nowhere",
         [](const TestFolder& d) {
             std::filesystem::create_symlink("b.txt", d.file("a.txt"));
             std::filesystem::create_symlink("nowhere/t.txt", d.file("b.txt"));
         },
         WriteResult::Ok, 0, NewContent.c_str(),
         [](const TestFolder& d) {
             EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(d.file("a.txt"))));
             // Only the first link gives way to a file; the next one in the chain is left alone.
             EXPECT_TRUE(std::filesystem::is_symlink(d.file("b.txt")));
         }},
        {"a folder in the file's place",
         [](const TestFolder& d) { std::filesystem::create_directory(d.file("a.txt")); }, WriteResult::OpenFailed,
         EISDIR, nullptr},
        {"a FIFO in the file's place is refused without waiting for a reader",
         [](const TestFolder& d) { ::mkfifo(d.file("a.txt").c_str(), 0600); }, WriteResult::OpenFailed, ENXIO, nullptr,
         [](const TestFolder& d) { EXPECT_TRUE(std::filesystem::is_fifo(d.file("a.txt"))); }},
        {"a link to a device is refused",
         [](const TestFolder& d) { std::filesystem::create_symlink("/dev/null", d.file("a.txt")); },
         WriteResult::OpenFailed, EINVAL, nullptr,
         [](const TestFolder& d) { EXPECT_TRUE(std::filesystem::is_symlink(d.file("a.txt"))); }},
    };
    for (const auto& c : cases) {
        runProtectionCase(c);
    }
}

TEST(AtomicWrite, PermissionsDecideAsForADirectWrite)
{
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may write whatever the permission bits say";
    }
    // With mode 0555 no entry can be created, renamed or removed, yet a file already inside can
    // still be opened for writing if its own mode allows it.
    const auto lockFolder = [](const TestFolder& d) { ::chmod(d.path().c_str(), 0555); };
    const ProtectionCase cases[] = {
        {"a file the user may not write is refused",
         [](const TestFolder& d) {
             // Renaming a new file over this one needs only the folder's permission, so the file's
             // own mode has to be honoured separately.
             d.writeBytes("a.txt", "old");
             ::chmod(d.file("a.txt").c_str(), 0444);
         },
         WriteResult::OpenFailed, EACCES, "old"},
        {"a link to a file the user may not write is refused",
         [](const TestFolder& d) {
             d.writeBytes("t.txt", "old");
             ::chmod(d.file("t.txt").c_str(), 0444);
             std::filesystem::create_symlink("t.txt", d.file("a.txt"));
         },
         WriteResult::OpenFailed, EACCES, "old"},
        {"a folder without room for a temporary file: the file is rewritten in place",
         [&](const TestFolder& d) {
             // Longer than the new content on purpose: 22 bytes against 12, so a rewrite that did
             // not truncate would leave 10 old bytes at the end.
             d.writeBytes("a.txt", "a longer old content\r\n");
             ::chmod(d.file("a.txt").c_str(), 0640);
             // Locked last, since the file could not be created in a folder that is already
             // locked.
             lockFolder(d);
         },
         WriteResult::Ok, 0, NewContent.c_str(),
         [](const TestFolder& d) { EXPECT_EQ(modeOf(d.file("a.txt")), 0640u); }},
        {"in place, a failure part way is still reported",
         [&](const TestFolder& d) {
             // Writing in place has no old copy to return to: with failAt 1 the first new line is
             // written, the second fails, and "new" is all the file holds.
             d.writeBytes("a.txt", "old\r\n");
             lockFolder(d);
         },
         WriteResult::WriteFailed, EIO, "new\r\n", [](const TestFolder&) {}, 1},
        {"a new file in such a folder cannot be made", lockFolder, WriteResult::OpenFailed, EACCES, nullptr},
    };
    for (const auto& c : cases) {
        runProtectionCase(c);
    }
}

TEST(AtomicWrite, KeepsOwnerAndGroup)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may give a file to another user";
    }
    TestFolder dir;
    dir.writeBytes("a.txt", "old");
    // Any id but root's own 0 would do: a replacement file created by root and not handed over
    // would belong to 0.
    ASSERT_EQ(::chown(dir.file("a.txt").c_str(), 65534, 65534), 0);
    ASSERT_TRUE(writeFileAtomic(dir.file("a.txt"), "new").ok());
    struct stat st {};
    ::stat(dir.file("a.txt").c_str(), &st);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
}

TEST(ReadText, OnlyRegularFiles)
{
    TestFolder dir;
    // The name has a layout's extension, so only the type of the entry can rule it out.
    std::filesystem::create_directory(dir.file("folder.qrn"));
    std::vector<std::string> lines;
    EXPECT_FALSE(readTextLines(dir.file("folder.qrn"), lines));
    EXPECT_FALSE(readTextLines(dir.file("missing.qrn"), lines));
    // The device opens and reads as empty without an error, so a refusal must come from checking
    // the file type.
    EXPECT_FALSE(readTextLines("/dev/null", lines));
}

TEST(DebugLog, WritesOnlyIntoAPlainFileOfItsOwn)
{
    struct Case {
        const char* name;
        // Puts the obstacle in the log's place in `dir`; `outside` holds the file that must not be
        // touched.
        std::function<void(const TestFolder& dir, const TestFolder& outside)> make;
    } cases[] = {
        {"a link to a file outside",
         [](const TestFolder& d, const TestFolder& o) {
             std::filesystem::create_symlink(o.file("victim.txt"), d.file("Debug.txt"));
         }},
        {"a dangling link",
         [](const TestFolder& d, const TestFolder& o) {
             // With the target gone, a log that followed the link would create it anew, which the
             // existence check below notices.
             std::filesystem::remove(o.file("victim.txt"));
             std::filesystem::create_symlink(o.file("victim.txt"), d.file("Debug.txt"));
         }},
        {"a second hard link",
         [](const TestFolder& d, const TestFolder& o) {
             // A hard link looks like any regular file; only its link count shows that the content
             // has another name.
             std::filesystem::create_hard_link(o.file("victim.txt"), d.file("Debug.txt"));
         }},
        // Opened for writing without O_NONBLOCK, a FIFO with no reader would wait for ever.
        {"a FIFO", [](const TestFolder& d, const TestFolder&) { ::mkfifo(d.file("Debug.txt").c_str(), 0600); }},
        {"a folder",
         [](const TestFolder& d, const TestFolder&) { std::filesystem::create_directory(d.file("Debug.txt")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder dir, outside;
        outside.writeBytes("victim.txt", "precious");
        c.make(dir, outside);
        // Taken after `make`, because the dangling link's case removes the file itself.
        const bool victimThere = outside.exists("victim.txt");
        DebugLog log;
        log.start(dir.file("Debug.txt"));
        // A log that refused its file must also take later lines without writing them anywhere.
        log.put("line");
        EXPECT_EQ(outside.exists("victim.txt"), victimThere);
        if (victimThere) {
            EXPECT_EQ(outside.readBytes("victim.txt"), "precious");
        }
    }

    TestFolder dir;
    dir.writeBytes("Debug.txt", "an earlier run\r\n");
    DebugLog log;
    log.start(dir.file("Debug.txt"));
    log.put("名刺");
    // A plain file is started afresh, so the earlier run is gone. The first line comes from
    // start(), and each text stands in double quotes, in Shift_JIS. The log is still open here, so
    // put() must not hold its line back.
    EXPECT_EQ(dir.readSjis("Debug.txt"), (std::vector<std::string>{"\"DBG0\"", "\"名刺\""}));
}
