#include "core/base/textfile.h"

#include "support/core_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace pomelda;
using pomelda::test::FailAtLine;
using pomelda::test::TestFolder;

namespace {

std::vector<std::string> manyLines(size_t n)
{
    std::vector<std::string> v;
    for (size_t i = 0; i < n; ++i) {
        v.push_back("line " + std::to_string(i) + std::string(40, 'x'));
    }
    return v;
}

}  // namespace

TEST(AtomicWrite, WritesCrLfLines)
{
    TestFolder dir;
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
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

TEST(AtomicWrite, MissingFolderIsAnOpenFailure)
{
    TestFolder dir;
    WriteResult r = writeLinesAtomic(dir.file("nope/a.txt"), {"x"});
    EXPECT_EQ(r.status, WriteResult::OpenFailed);
    EXPECT_EQ(r.err, ENOENT);
}

TEST(AtomicWrite, KeepsThePermissionsOfTheFileItReplaces)
{
    TestFolder dir;
    dir.writeBytes("a.txt", "old");
    ::chmod(dir.file("a.txt").c_str(), 0640);
    ASSERT_TRUE(writeLinesAtomic(dir.file("a.txt"), {"new"}).ok());
    struct stat st {};
    ::stat(dir.file("a.txt").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(ReadText, OnlyRegularFiles)
{
    TestFolder dir;
    std::filesystem::create_directory(dir.file("folder.qrn"));
    std::vector<std::string> lines;
    EXPECT_FALSE(readTextLines(dir.file("folder.qrn"), lines));
    EXPECT_FALSE(readTextLines(dir.file("missing.qrn"), lines));
    EXPECT_FALSE(readTextLines("/dev/null", lines));
}
