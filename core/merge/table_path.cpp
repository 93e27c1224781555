/*
 * Turns a table's path into the form a layout stores and back again, matching folders part by part
 * on their resolved forms.
 */
#include "core/merge/table_path.h"

#include <algorithm>
#include <filesystem>

namespace pomelda {
namespace {

namespace fs = std::filesystem;

// A folder as it is on disk: its links resolved when it is there, else its absolute path
// without "." and "..", and without a last "/" either way.
fs::path folderOnDisk(const fs::path& folder)
{
    std::error_code ec;
    fs::path real = fs::canonical(folder, ec);
    if (ec) {
        real = fs::absolute(folder, ec).lexically_normal();
    }
    // A trailing "/" would leave an empty last part that matches nothing in the comparison of
    // folders; a bare root has no relative path and keeps its slash.
    if (!real.has_filename() && real.has_relative_path()) {
        real = real.parent_path();
    }
    return real;
}

}  // namespace

std::string rememberedTablePath(const std::string& path, const std::string& layoutFolder)
{
    if (path.empty()) {
        return {};
    }
    std::error_code ec;
    const fs::path file = fs::absolute(path, ec);
    if (ec || !file.has_filename() || layoutFolder.empty()) {
        return file.string();
    }
    const fs::path folder = folderOnDisk(layoutFolder);
    const fs::path dir = folderOnDisk(file.parent_path());
    // Whole parts are compared, not characters: /a/b is no prefix of /a/bc. For /a/b and /a/b/t, d
    // stops at "t".
    const auto [f, d] = std::mismatch(folder.begin(), folder.end(), dir.begin(), dir.end());
    if (f != folder.end()) {
        return file.string();
    }
    fs::path relative;
    for (auto part = d; part != dir.end(); ++part) {
        relative /= *part;
    }
    // With the table directly in the layout's folder, relative is empty and the file name stands
    // alone.
    return (relative / file.filename()).generic_string();
}

std::string rememberedTableFile(const std::string& stored, const std::string& layoutFolder)
{
    if (stored.empty() || fs::path(stored).is_absolute()) {
        return stored;
    }
    return (fs::path(layoutFolder) / stored).string();
}

}  // namespace pomelda
