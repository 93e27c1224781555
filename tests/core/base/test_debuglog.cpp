// The debug log's size bound: a run that traces more than the bound keeps the head of its trace,
// ends it with one line that says so, and writes nothing more, while the switch stays on.

#include "core/base/debuglog.h"
#include "core/base/sjis.h"
#include "core/shell/settings.h"
#include "support/core_fixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace pomelda;
using pomelda::test::CoreFixture;
using pomelda::test::TestFolder;

namespace {

size_t lineBytes(std::string_view text)
{
    std::string line;
    utf8ToCp932(text, line);
    return line.size() + 4;  // the two quotes and CR LF
}

}  // namespace

TEST(DebugLogBound, TheLastLineThatFitsIsFollowedByTheCutLine)
{
    const std::string cut(kDebugLogCutLine);
    const size_t fits = lineBytes("DBG0") + 3 * lineBytes("abc") + lineBytes(cut);
    struct Case {
        const char* name;
        size_t bound;
        std::vector<std::string> lines;
    } cases[] = {
        {"three lines and the cut line fill it exactly",
         fits,
         {"\"DBG0\"", "\"abc\"", "\"abc\"", "\"abc\"", "\"" + cut + "\""}},
        {"one byte less leaves the third line out", fits - 1, {"\"DBG0\"", "\"abc\"", "\"abc\"", "\"" + cut + "\""}},
        {"a bound below the cut line writes nothing", 5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder dir;
        DebugLog log;
        log.start(dir.file("Debug.txt"), c.bound);
        for (int i = 0; i < 10; ++i) {
            log.put("abc");
        }
        EXPECT_FALSE(log.on());
        EXPECT_EQ(dir.readSjis("Debug.txt"), c.lines);
        EXPECT_LE(std::filesystem::file_size(dir.file("Debug.txt")), c.bound);
    }

    // The next run starts a fresh trace with a bound of its own.
    TestFolder dir;
    DebugLog log;
    log.start(dir.file("Debug.txt"), fits);
    for (int i = 0; i < 10; ++i) {
        log.put("abc");
    }
    log.start(dir.file("Debug.txt"), fits);
    log.put("next run");
    EXPECT_TRUE(log.on());
    EXPECT_EQ(dir.readSjis("Debug.txt"), (std::vector<std::string>{"\"DBG0\"", "\"next run\""}));
}

// A print traces from a thread of its own, through a copy of the document: the copies write one
// trace, every line whole, under one bound; a log started afresh is a trace of its own.
TEST(DebugLogBound, CopiesOnTwoThreadsShareOneTraceAndOneBound)
{
    TestFolder dir;
    DebugLog log;
    const size_t line = lineBytes("thread 1 line");
    const size_t bound = lineBytes("DBG0") + 1500 * line + lineBytes(std::string(kDebugLogCutLine));
    log.start(dir.file("Debug.txt"), bound);
    const DebugLog copy = log;
    const auto write = [](const DebugLog& l, const char* text) {
        for (int i = 0; i < 1000; ++i) {
            l.put(text);
        }
    };
    std::thread other(write, std::cref(copy), "thread 2 line");
    write(log, "thread 1 line");
    other.join();
    EXPECT_FALSE(log.on());
    EXPECT_FALSE(copy.on());
    const std::vector<std::string> lines = dir.readSjis("Debug.txt");
    ASSERT_EQ(lines.size(), 1502u);
    EXPECT_EQ(lines.back(), "\"" + std::string(kDebugLogCutLine) + "\"");
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        ASSERT_TRUE(lines[i] == "\"thread 1 line\"" || lines[i] == "\"thread 2 line\"") << lines[i];
    }

    DebugLog fresh = copy;
    fresh.start(dir.file("Other.txt"), bound);
    EXPECT_TRUE(fresh.on());
    EXPECT_FALSE(copy.on());
}

struct DebugLogRun : CoreFixture {};

// What a test print of a large picture traces: three lines a pixel, far more than the bound.
TEST_F(DebugLogRun, APixelTraceStopsAtTheBoundAndTheSwitchStaysOn)
{
    setDbg(st, "DBG=ON");
    ASSERT_TRUE(st.dbg.on());
    long pixels = 0;
    for (; pixels < 200'000 && st.dbg.on(); ++pixels) {
        putDbg(st, "I& = " + std::to_string(pixels / 1000) + ", J& = " + std::to_string(pixels % 1000));
        putDbg(st, "RGBColor& = 16777215");
        putDbg(st, "J& * STX& = " + std::to_string(pixels % 1000 * 24) + ", I& * STY& = 0");
    }
    EXPECT_LT(pixels, 200'000);
    const auto size = std::filesystem::file_size(dir.file("Debug.txt"));
    EXPECT_LE(size, kDebugLogMaxBytes);
    EXPECT_GT(size, kDebugLogMaxBytes - 100);
    const std::vector<std::string> log = dir.readSjis("Debug.txt");
    EXPECT_EQ(log.front(), "\"DBG0\"");
    EXPECT_EQ(log.back(), "\"" + std::string(kDebugLogCutLine) + "\"");

    // Tracing has stopped for the run, but the user's switch has not: the settings file still
    // says the log is on, and the next start traces again.
    putDbg(st, "one more");
    EXPECT_EQ(std::filesystem::file_size(dir.file("Debug.txt")), size);
    EXPECT_EQ(st.FlgDbg, 1);
    WriteX(st);
    EXPECT_EQ(dir.readSjis("Quarn.hst").front(), "DBG=ON");
    EXPECT_EQ(std::filesystem::file_size(dir.file("Debug.txt")), size);
}
