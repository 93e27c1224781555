/*
 * Checks the two functions that turn a table file's path into the text remembered for it and back,
 * relative to the layouts folder. The first test makes real folders and a link, because links must
 * be resolved on disk, and sends each path there and back; the second compares results for fixed
 * paths it does not create.
 */
#include "core/merge/table_path.h"
#include "support/test_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

using namespace pomelda;
using pomelda::test::TestFolder;

TEST(MergeTablePath, IsRememberedFromTheLayoutsFolderWhenItLiesThere)
{
    TestFolder root;
    namespace fs = std::filesystem;
    // Only folders are made, no table file, so the cases also show that the file itself need not
    // exist.
    fs::create_directories(root.file("data/tables/2027"));
    fs::create_directories(root.file("database"));
    fs::create_directories(root.file("other"));
    fs::create_directory_symlink(root.file("data"), root.file("data-link"));
    const std::string data = root.file("data");
    struct Case {
        std::string table;
        std::string folder;
        std::string stored;
    } cases[] = {
        {root.file("data/staff.csv"), data, "staff.csv"},
        {root.file("data/tables/2027/社員.csv"), data, "tables/2027/社員.csv"},
        {root.file("data/tables/../staff.csv"), data, "staff.csv"},
        {root.file("data/staff.csv"), data + "/", "staff.csv"},
        // Links to the folder, on either side, are the folder.
        {root.file("data-link/tables/staff.csv"), data, "tables/staff.csv"},
        {root.file("data/staff.csv"), root.file("data-link"), "staff.csv"},
        // Outside it: the absolute path, even beside a folder whose name starts the same.
        {root.file("other/staff.csv"), data, root.file("other/staff.csv")},
        {root.file("database/staff.csv"), data, root.file("database/staff.csv")},
        {root.file("staff.csv"), data, root.file("staff.csv")},
        {"", data, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rememberedTablePath(c.table, c.folder), c.stored) << c.table << " in " << c.folder;
        if (!c.table.empty()) {
            // What is remembered leads back to the same file.
            const std::string back = rememberedTableFile(c.stored, c.folder);
            // The texts may differ: data-link/tables/staff.csv comes back as
            // data/tables/staff.csv. Both sides are therefore resolved first, with
            // weakly_canonical because canonical fails on a missing file.
            EXPECT_EQ(fs::weakly_canonical(back), fs::weakly_canonical(c.table)) << c.table;
        }
    }
}

TEST(MergeTablePath, AStoredPathIsTakenFromTheLayoutsFolder)
{
    EXPECT_EQ(rememberedTableFile("staff.csv", "/home/u/.local/share/pomelda"),
              "/home/u/.local/share/pomelda/staff.csv");
    EXPECT_EQ(rememberedTableFile("tables/社員.csv", "/data"), "/data/tables/社員.csv");
    // An absolute path was stored for a table outside the folder, so the folder is not put before
    // it.
    EXPECT_EQ(rememberedTableFile("/srv/office/staff.csv", "/data"), "/srv/office/staff.csv");
    EXPECT_EQ(rememberedTableFile("", "/data"), "");
}
