// Hostile files on reading: a file larger than the limit, lines longer than any real one, and
// memory running out part way. The three readers (the layout, Quarn.hst and the printer
// profile) must each take the path of a file that cannot be read, with its message and its
// fallback, and never abort.

#include "core/base/textfile.h"
#include "core/layout/layout_file.h"
#include "core/printer/profile.h"
#include "core/shell/settings.h"
#include "support/core_fixture.h"

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

// This program's allocations all pass through here, so that a test can see the largest block
// asked for and make large ones fail as they would with too little memory.
namespace {

std::atomic<size_t> largestRequest{0};
std::atomic<size_t> failAbove{SIZE_MAX};
std::atomic<size_t> countAbove{SIZE_MAX};
std::atomic<int> counted{0};

}  // namespace

void* operator new(size_t size)
{
    size_t seen = largestRequest.load(std::memory_order_relaxed);
    while (size > seen && !largestRequest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
    if (size > countAbove.load(std::memory_order_relaxed)) {
        counted.fetch_add(1, std::memory_order_relaxed);
    }
    if (size > failAbove.load(std::memory_order_relaxed)) {
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

// Out of line, so that the compiler does not see free() meet a new-expression's pointer.
[[gnu::noinline]] void operator delete(void* p) noexcept
{
    std::free(p);
}

[[gnu::noinline]] void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}

using namespace pomelda;
using pomelda::test::CoreFixture;

namespace {

// Makes allocations of more than `bytes` fail while it lives.
struct ScarceMemory {
    explicit ScarceMemory(size_t bytes) { failAbove = bytes; }
    ~ScarceMemory() { failAbove = SIZE_MAX; }
};

struct ReadingLimits : CoreFixture {
    // A file of `size` bytes that takes no room on the disk.
    void sparse(const std::string& name, off_t size)
    {
        const int fd = ::open(dir.file(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
    }
    // A real layout of `items` strings, about 40 bytes a line.
    static std::vector<std::string> layoutOf(int items)
    {
        std::vector<std::string> lines = {"ラベル幅=91"};
        for (int i = 1; i <= items; ++i) {
            const std::string n = "文字列" + std::to_string(i);
            lines.push_back(n + "上余白=" + std::to_string(i % 50));
            lines.push_back(n + "内容=株式会社サンプル工房 " + std::to_string(i));
        }
        return lines;
    }
};

constexpr off_t JustOverTheLimit = static_cast<off_t>(MaxTextFileBytes) + 1;

}  // namespace

TEST_F(ReadingLimits, TheSizeLimitLetsAFileOfThatSizeInAndNoLarger)
{
    dir.writeBytes("a", "0123456789");
    std::string bytes;
    EXPECT_EQ(readRegularFile(dir.file("a"), bytes, 10), ReadStatus::Ok);
    EXPECT_EQ(bytes, "0123456789");
    EXPECT_EQ(readRegularFile(dir.file("a"), bytes, 9), ReadStatus::Unreadable);
    EXPECT_TRUE(bytes.empty());
    // The largest real layout, 32,767 items of each kind, is under 100 MB.
    static_assert(MaxTextFileBytes >= 2 * 100'000'000);
}

TEST_F(ReadingLimits, ALayoutOverTheLimitFallsBackToSampleWithoutBeingRead)
{
    sparse("Foo.qrn", JustOverTheLimit);
    dir.writeSjis("Sample.qrn", {"ラベル幅=91"});
    st.XNameQrn = "Foo";
    largestRequest = 0;
    ASSERT_TRUE(ReadXX(st));
    EXPECT_LT(largestRequest, size_t{1} << 20);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Foo.qrn がありません(2)"});
    EXPECT_EQ(st.XNameQrn, "Sample");
    EXPECT_FLOAT_EQ(st.WidthLabel, 91);

    // And a Sample over the limit ends the program, as a missing one does.
    ui.messages.clear();
    sparse("Sample.qrn", JustOverTheLimit);
    EXPECT_FALSE(ReadXX(st));
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Sample.qrn がありません(2)"});
    EXPECT_EQ(ui.ended, 1);
}

TEST_F(ReadingLimits, SettingsOverTheLimitAreUnreadable)
{
    sparse("Quarn.hst", JustOverTheLimit);
    largestRequest = 0;
    EXPECT_FALSE(readSettings(st));
    EXPECT_LT(largestRequest, size_t{1} << 20);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Quarn.hstがありません"});
    EXPECT_EQ(st.XNameQrn, "Sample");
    EXPECT_EQ(st.FlgDbg, 0);
}

TEST_F(ReadingLimits, AProfileOverTheLimitFallsBackToTheDefault)
{
    sparse("Foo.Prn", JustOverTheLimit);
    dir.writeSjis(std::string(DefaultPrn) + ".Prn", {"上余白=3", "左余白=4.5"});
    st.XNamePrn = "Foo";
    largestRequest = 0;
    ASSERT_TRUE(loadProfile(st));
    EXPECT_LT(largestRequest, size_t{1} << 20);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Foo.Prn がありません(2)"});
    EXPECT_EQ(st.XNamePrn, DefaultPrn);
    EXPECT_FLOAT_EQ(st.AdjustY, 3);
    EXPECT_FLOAT_EQ(st.AdjustX, 4.5f);
}

TEST_F(ReadingLimits, ALineLongerThanTheLimitIsSkipped)
{
    const std::string mib(size_t{1} << 20, 'x');
    const std::string fits(MaxLineBytes - 12, 'a');  // "文字列2内容=" takes 12 bytes in Shift_JIS
    dir.writeSjis("Foo.qrn", {"ラベル幅=91", "文字列1内容=before", "文字列1内容=" + mib, "文字列1フォント名=" + mib,
                              "文字列2上余白=" + mib, "列数=2", "文字列2内容=" + fits, "画像1ファイル名=" + mib,
                              "画像1幅=5", "文字列3内容=" + fits + "b"});
    st.XNameQrn = "Foo";
    countAbove = size_t{1} << 20;
    counted = 0;
    ASSERT_TRUE(ReadXX(st));
    countAbove = SIZE_MAX;
    EXPECT_TRUE(ui.messages.empty());
    // The lines around the long ones are read; the long ones change nothing.
    EXPECT_FLOAT_EQ(st.WidthLabel, 91);
    EXPECT_EQ(st.ColLabel, 2);
    EXPECT_EQ(st.DataStr[0].Caption, "before");
    EXPECT_EQ(st.DataStr[0].FontName, "");
    EXPECT_EQ(st.DataStr[1].Top, 0);
    EXPECT_EQ(st.DataPic[0].Name, "");
    EXPECT_FLOAT_EQ(st.DataPic[0].Width, 5);
    // A line of exactly the limit is read, one byte more is not.
    EXPECT_EQ(st.DataStr[1].Caption, fits);
    EXPECT_EQ(st.NumStr, 2);
    // No long line was decoded: the only block of a megabyte or more held the file's bytes.
    EXPECT_EQ(counted, 1);
}

TEST_F(ReadingLimits, ALongNameInTheSettingsCountsAsEmpty)
{
    const std::string mib(size_t{1} << 20, 'N');
    dir.writeSjis("Quarn.hst", {"'DBG=ON", mib, "P"});
    ASSERT_TRUE(readSettings(st));
    EXPECT_EQ(st.XNameQrn, "");
    EXPECT_EQ(st.XNamePrn, "P");

    dir.writeSjis("Quarn.hst", {"DBG=ON" + std::string(MaxLineBytes, ' '), "L", mib});
    State s;
    attach(s);
    ASSERT_TRUE(readSettings(s));
    EXPECT_EQ(s.FlgDbg, 0);
    EXPECT_FALSE(dir.exists("Debug.txt"));
    EXPECT_EQ(s.XNameQrn, "L");
    EXPECT_EQ(s.XNamePrn, "");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ReadingLimits, ALongProfileLineIsSkipped)
{
    dir.writeSjis("P.Prn", {"上余白=3", "左余白=" + std::string(size_t{1} << 20, '1'), "左余白=4"});
    st.XNamePrn = "P";
    ASSERT_TRUE(loadProfile(st));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FLOAT_EQ(st.AdjustY, 3);
    EXPECT_FLOAT_EQ(st.AdjustX, 4);
}

TEST_F(ReadingLimits, MemoryRunningOutWhileALayoutIsReadIsAnUnreadableFile)
{
    // Reading: the file's bytes do not fit.
    dir.writeSjis("Big.qrn", layoutOf(40000));  // about 3 MB
    dir.writeSjis("Sample.qrn", {"ラベル高さ=55"});
    st.XNameQrn = "Big";
    {
        ScarceMemory scarce(size_t{1} << 20);
        ASSERT_TRUE(ReadXX(st));
    }
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Big.qrn がありません(2)"});
    EXPECT_EQ(st.XNameQrn, "Sample");
    EXPECT_FLOAT_EQ(st.HeightLabel, 55);
    EXPECT_EQ(st.NumStr, 0);

    // Parsing: a small file whose last item needs a large array. What the file had set before
    // is forgotten, so the fallback starts from the sheet as it was.
    ui.messages.clear();
    st.WidthLabel = 80;
    dir.writeSjis("Far.qrn", {"ラベル幅=91", "文字列1内容=a", "文字列32767内容=b"});
    st.XNameQrn = "Far";
    {
        ScarceMemory scarce(size_t{1} << 20);
        ASSERT_TRUE(ReadXX(st));
    }
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Far.qrn がありません(2)"});
    EXPECT_EQ(st.XNameQrn, "Sample");
    EXPECT_FLOAT_EQ(st.WidthLabel, 80);
    EXPECT_EQ(st.NumStr, 0);
    EXPECT_EQ(st.DataStr.size(), 2u);

    // With Sample unreadable too, the program ends after both messages.
    ui.messages.clear();
    dir.writeSjis("Sample.qrn", layoutOf(40000));
    st.XNameQrn = "Far";
    {
        ScarceMemory scarce(size_t{1} << 20);
        EXPECT_FALSE(ReadXX(st));
    }
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"Far.qrn がありません(2)", "Sample.qrn がありません(2)"}));
    EXPECT_EQ(ui.ended, 1);
}

TEST_F(ReadingLimits, MemoryRunningOutWhileSettingsOrAProfileAreReadIsAnUnreadableFile)
{
    std::vector<std::string> big(200000, "'" + std::string(20, 'x'));  // about 4.6 MB
    big.insert(big.begin(), {"DBG=ON", "Mine", "P"});
    dir.writeSjis("Quarn.hst", big);
    {
        ScarceMemory scarce(size_t{1} << 20);
        EXPECT_FALSE(readSettings(st));
    }
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Quarn.hstがありません"});
    EXPECT_EQ(st.XNameQrn, "Sample");
    EXPECT_EQ(st.FlgDbg, 0);

    ui.messages.clear();
    big.insert(big.begin(), "上余白=9");
    dir.writeSjis("P.Prn", big);
    dir.writeSjis(std::string(DefaultPrn) + ".Prn", {"左余白=2"});
    st.XNamePrn = "P";
    {
        ScarceMemory scarce(size_t{1} << 20);
        ASSERT_TRUE(loadProfile(st));
    }
    EXPECT_EQ(ui.messages, std::vector<std::string>{"P.Prn がありません(2)"});
    EXPECT_EQ(st.XNamePrn, DefaultPrn);
    EXPECT_FLOAT_EQ(st.AdjustY, 0);
    EXPECT_FLOAT_EQ(st.AdjustX, 2);
}
