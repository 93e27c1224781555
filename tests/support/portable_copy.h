#pragma once
// A portable copy of the program in a folder of a test's own: the executable (a hard link where
// the file system allows one) beside the files it ships with, so that the folder is the
// program's folder and the user's own files are never touched.

#include "support/test_folder.h"

#include <filesystem>
#include <system_error>

namespace pomelda::test {

// Fills `prog` with the executable at `exe` and the shipped files of `dataDir`; false when a
// file could not be put there.
inline bool makePortableCopy(TestFolder& prog, const std::filesystem::path& exe, const std::filesystem::path& dataDir)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_hard_link(exe, prog.file("pomelda"), ec);
    if (ec && !fs::copy_file(exe, prog.file("pomelda"), ec)) {
        return false;
    }
    for (const char* name : {"Sample.qrn", "BJC-35v.Prn", "Msgbox02.ico"}) {
        if (!fs::copy_file(dataDir / name, prog.file(name), ec)) {
            return false;
        }
    }
    return true;
}

}  // namespace pomelda::test
