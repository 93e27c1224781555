// The three writers of the program's files (layout, settings, printer profile) under the
// faults a save can meet: the message each gives, the old file kept byte for byte, and the
// layout's flgChange kept.

#include "core/layout/layout_file.h"
#include "core/printer/profile.h"
#include "core/shell/settings.h"
#include "support/core_fixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pomelda;
using pomelda::test::FailAtLine;
using pomelda::test::FakePlatform;
using pomelda::test::TestFolder;

namespace {

struct WriterKind {
    const char* name;
    const char* file;
    std::vector<std::string> old;  // the file before the save
    // Prepares the state and saves it; false when the writer reports a failure.
    std::function<bool(State&)> save;
    const char* failedLine;  // the second line of its failure message; nullptr: silent
    size_t midLine;          // a line part way through its content
    bool keepsFlgChange;
};

const WriterKind Writers[] = {
    {"layout",
     "Foo.qrn",
     {"ラベル幅=50"},
     [](State& st) {
         st.XNameQrn = "Foo";
         st.NumStr = 3;
         ensureElement(st.DataStr, 3);
         return WriteXX(st);
     },
     "設定ファイルの保存に失敗しました。",
     20,
     true},
    {"settings",
     "Quarn.hst",
     {"'DBG=ON", "Old", "P"},
     [](State& st) {
         st.XNameQrn = "New";
         WriteX(st);
         return false;  // the settings writer tells nobody
     },
     nullptr,
     1,
     false},
    {"profile",
     "Foo.Prn",
     {"上余白=9", "左余白=9"},
     [](State& st) {
         st.XNamePrn = "Foo";
         st.AdjustY = 1;
         return writeProfile(st);
     },
     "プリンタ設定ファイルの保存に失敗しました。",
     1,
     false},
};

struct Fault {
    const char* name;
    // Sets the fault up for a save of `file` in `dir`; may point the state elsewhere.
    std::function<void(const TestFolder& dir, const std::string& file, State& st)> make;
    std::string cause;     // what follows "[Foo]" in the message
    bool oldFileThere;     // whether the folder holds the old file to compare
    bool partWay = false;  // the write fails at the writer's midLine
};

void runFault(const WriterKind& w, const Fault& f)
{
    SCOPED_TRACE(std::string(w.name) + ", " + f.name);
    TestFolder dir;
    FakePlatform ui;
    State st;
    st.folder = dir.path();
    st.ui = &ui;
    st.flgChange = 1;
    dir.writeSjis(w.file, w.old);
    const std::string old = dir.readBytes(w.file);
    FailAtLine fault(w.midLine);
    if (f.partWay) {
        st.writeFaults = &fault;
    }
    f.make(dir, w.file, st);
    EXPECT_FALSE(w.save(st));
    if (w.failedLine) {
        EXPECT_EQ(ui.messages, std::vector<std::string>{"[Foo]" + f.cause + "\r\n" + w.failedLine});
    } else {
        EXPECT_TRUE(ui.messages.empty());
    }
    if (f.oldFileThere) {
        ::chmod(dir.path().c_str(), 0700);
        EXPECT_EQ(dir.readBytes(w.file), old);
    }
    if (w.keepsFlgChange) {
        EXPECT_EQ(st.flgChange, 1);
    }
}

}  // namespace

TEST(Writers, AFailedSaveIsReportedAndKeepsTheOldFile)
{
    const Fault faults[] = {
        {"a line fails part way", [](const TestFolder&, const std::string&, State&) {}, "に書込めません。", true, true},
        {"the folder is missing",
         [](const TestFolder& d, const std::string&, State& st) { st.folder = d.file("missing"); },
         "がひらけません。(Err:2)", false},
        {"a folder holds the file's name",
         [](const TestFolder& d, const std::string& file, State&) {
             std::filesystem::remove(d.file(file));
             std::filesystem::create_directory(d.file(file));
         },
         "がひらけません。(Err:21)", false},
    };
    for (const auto& w : Writers) {
        for (const auto& f : faults) {
            runFault(w, f);
        }
    }
}

TEST(Writers, AFileTheUserMayNotWriteIsRefused)
{
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may write whatever the permission bits say";
    }
    const Fault faults[] = {
        {"the file may not be written",
         [](const TestFolder& d, const std::string& file, State&) { ::chmod(d.file(file).c_str(), 0444); },
         "がひらけません。(Err:13)", true},
        {"a new file in a folder that may not be written",
         [](const TestFolder& d, const std::string& file, State&) {
             std::filesystem::remove(d.file(file));
             ::chmod(d.path().c_str(), 0555);
         },
         "がひらけません。(Err:13)", false},
    };
    for (const auto& w : Writers) {
        for (const auto& f : faults) {
            runFault(w, f);
        }
    }
}

TEST(Writers, RewriteTheFileWhateverTheLetterCaseOfItsExtension)
{
    struct Case {
        const char* existing;
        std::function<bool(State&)> save;
    } cases[] = {
        {"X.QRN",
         [](State& st) {
             st.XNameQrn = "X";
             return WriteXX(st);
         }},
        {"Other.PRN",
         [](State& st) {
             st.XNamePrn = "Other";
             st.AdjustY = 2.5f;
             return writeProfile(st);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.existing);
        TestFolder dir;
        FakePlatform ui;
        State st;
        st.folder = dir.path();
        st.ui = &ui;
        dir.writeBytes(c.existing, "old\r\n");
        ASSERT_TRUE(c.save(st));
        EXPECT_NE(dir.readBytes(c.existing), "old\r\n");
        size_t entries = 0;
        for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) {
            ++entries;
        }
        EXPECT_EQ(entries, 1u);
    }
}
