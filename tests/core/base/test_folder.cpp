/*
 * Exercises the folder helpers on real files in temporary folders: finding a file whose extension
 * differs in letter case, listing names by extension, and recognising and removing leftovers of
 * interrupted saves. Removal depends on the name, the age and the kind of entry together, so its
 * test varies these and then looks at what is left on the disk.
 */
#include "support/test_folder.h"

#include "core/base/folder.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace pomelda;
using pomelda::test::TestFolder;

TEST(Folder, FindsAFileByItsExtensionInAnyLetterCase)
{
    TestFolder dir;
    // Two.prn and Two.PRN differ only in case, as do the two Both files, so the folder must lie on
    // a case-sensitive file system for these to be eight files.
    for (const char* f :
         {"Other.PRN", "x.prn", "Both.Prn", "Both.PRN", "Two.prn", "Two.PRN", "名刺.QRN", "Longer.PRN"}) {
        dir.writeBytes(f, "");
    }
    struct Case {
        const char* name;
        const char* ext;
        const char* found;
    } cases[] = {
        {"Other", ".Prn", "Other.PRN"}, {"x", ".Prn", "x.prn"},
        {"Both", ".Prn", "Both.Prn"},                                    // the exact name first
        {"Two", ".Prn", "Two.PRN"},                                      // of several, the first in byte order
        {"名刺", ".qrn", "名刺.QRN"},   {"OTHER", ".Prn", "OTHER.Prn"},  // the name itself keeps its case
        {"Long", ".Prn", "Long.Prn"},   {"New", ".Prn", "New.Prn"},      // no file yet: the name a new file gets
        {"../x", ".Prn", "../x.Prn"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(programFileName(dir.path(), c.name, c.ext), c.found) << c.name;
    }
}

TEST(Folder, ListsNamesByTheirExtensionInAnyLetterCase)
{
    TestFolder dir;
    for (const char* f : {"A.qrn", "B.QRN", "c.Qrn", ".qrn", "d.qrn.bak", "qrn", "e.Prn"}) {
        dir.writeBytes(f, "");
    }
    auto names = namesWithExtension(dir.path(), ".qrn");
    std::sort(names.begin(), names.end());
    // The bare ".qrn" gives an empty name, while "qrn" has no dot and "d.qrn.bak" ends in another
    // extension, so neither is listed.
    EXPECT_EQ(names, (std::vector<std::string>{"", "A", "B", "c"}));
}

TEST(Folder, KnowsTheNamesOfItsOwnTemporaryFiles)
{
    for (const char* yes : {"Foo.qrn.tmp-Ab12Cd", "Quarn.hst.tmp-000000", "P.PRN.tmp-abcdef", ".qrn.tmp-zzzzzz"}) {
        EXPECT_TRUE(isSaveTempName(yes)) << yes;
    }
    // The suffix needs exactly six letters or digits: five, seven or an underscore fail, and so
    // does a name without a known extension before ".tmp-".
    for (const char* no : {"Foo.qrn", "Foo.qrn.tmp-abcde", "Foo.qrn.tmp-abcdefg", "Foo.qrn.tmp-abc_ef",
                           "Foo.txt.tmp-abcdef", "notes.tmp-abcdef", "Foo.qrn.bak-abcdef"}) {
        EXPECT_FALSE(isSaveTempName(no)) << no;
    }
}

namespace {

// Sets the time of a link itself, not of its target; otherwise the link would look new and survive
// for its age instead of its kind.
void ageBy(const std::string& path, int seconds)
{
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = ::time(nullptr) - seconds;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

}  // namespace

TEST(Folder, RemovesOnlyItsOwnStaleTemporaryFiles)
{
    TestFolder dir, outside;
    outside.writeBytes("victim.qrn", "precious");
    // The clock runs on between ageing and removal, so the ages keep some distance from the limit:
    // 5 seconds above it and 60 below.
    struct Entry {
        const char* name;
        int age;  // seconds since it was last modified
        bool removed;
    } entries[] = {
        {"Foo.qrn.tmp-Ab12Cd", 3600, true},
        {"Quarn.hst.tmp-x1y2z3", StaleTempSeconds + 5, true},
        {"Bar.qrn.tmp-Ab12Cd", StaleTempSeconds - 60, false},  // a save in a second copy may still be under way
        {"Baz.Prn.tmp-Ab12Cd", 0, false},
        {"Foo.qrn", 3600, false},
        {"Foo.txt.tmp-Ab12Cd", 3600, false},  // not a name of ours
        {"link.qrn.tmp-Ab12Cd", 3600, false},
        {"dir.qrn.tmp-Ab12Cd", 3600, false},
    };
    for (const auto& e : entries) {
        const std::string name = e.name;
        if (name.starts_with("link")) {
            std::filesystem::create_symlink(outside.file("victim.qrn"), dir.file(name));
        } else if (name.starts_with("dir")) {
            std::filesystem::create_directory(dir.file(name));
        } else {
            dir.writeBytes(name, "x");
        }
        ageBy(dir.file(name), e.age);
    }
    // The target is old as well, so a check that followed the link would find it stale.
    ageBy(outside.file("victim.qrn"), 3600);
    EXPECT_EQ(removeStaleTempFiles(dir.path()), 2);
    for (const auto& e : entries) {
        // Looks at the entry itself, so a link counts as present whatever its target is.
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(dir.file(e.name))), !e.removed) << e.name;
    }
    EXPECT_EQ(outside.readBytes("victim.qrn"), "precious");
    EXPECT_EQ(removeStaleTempFiles(dir.file("missing")), 0);
}
