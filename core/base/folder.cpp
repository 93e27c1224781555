/*
 * Finds, lists and sweeps files of one folder by name, using POSIX directory calls. The lookup,
 * the listing and the sweep share one directory walk, which hands each entry's name to a callback,
 * and one suffix test that folds ASCII letters only. Nothing is remembered between calls, so an
 * answer holds only for the moment the folder was read. A folder that cannot be opened counts as
 * empty.
 */
#include "core/base/folder.h"

#include "core/base/textfile.h"

#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pomelda {
namespace {

// Independent of the process locale; the bytes of multi-byte UTF-8 characters pass through
// unchanged.
char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Calls `f(name)` for every entry of `folder` but "." and "..", in the directory's order.
template <class F>
void eachEntry(const std::string& folder, F f)
{
    DIR* d = ::opendir(folder.c_str());
    if (!d) {
        return;
    }
    while (dirent* e = ::readdir(d)) {
        // The view points into the entry that the next readdir may overwrite, so a callback must
        // copy whatever it keeps.
        const std::string_view name = e->d_name;
        if (name != "." && name != "..") {
            f(name);
        }
    }
    ::closedir(d);
}

}  // namespace

bool endsWithAnyCase(std::string_view s, std::string_view tail)
{
    if (s.size() < tail.size()) {
        return false;
    }
    s.remove_prefix(s.size() - tail.size());
    for (size_t i = 0; i < tail.size(); ++i) {
        if (lowerAscii(s[i]) != lowerAscii(tail[i])) {
            return false;
        }
    }
    return true;
}

std::string programFileName(const std::string& folder, std::string_view name, std::string_view ext)
{
    std::string exact = std::string(name) + std::string(ext);
    struct stat st {};
    // No directory entry contains a slash, so the walk could never match such a name. lstat does
    // not follow links, so even a dangling link counts as existing.
    if (name.find('/') != std::string_view::npos || ::lstat((folder + "/" + exact).c_str(), &st) == 0) {
        return exact;
    }
    std::string found;
    eachEntry(folder, [&](std::string_view entry) {
        // Equal length makes name and extension cover the whole entry: for "card" and ".qrn",
        // "card.QRN" matches but "card.x.qrn" is too long.
        if (entry.size() == exact.size() && entry.substr(0, name.size()) == name && endsWithAnyCase(entry, ext) &&
            (found.empty() || entry < found)) {
            found = entry;
        }
    });
    return found.empty() ? exact : found;
}

std::vector<std::string> namesWithExtension(const std::string& folder, std::string_view ext)
{
    std::vector<std::string> names;
    eachEntry(folder, [&](std::string_view entry) {
        if (endsWithAnyCase(entry, ext)) {
            names.emplace_back(entry.substr(0, entry.size() - ext.size()));
        }
    });
    return names;
}

bool isSaveTempName(std::string_view name)
{
    constexpr size_t randomChars = 6;
    const size_t infix = SaveTempInfix.size();
    if (name.size() < infix + randomChars) {
        return false;
    }
    const std::string_view random = name.substr(name.size() - randomChars);
    for (char c : random) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    // The length check above keeps this subtraction from wrapping: "card.qrn.tmp-Ab12Z9" has 19
    // characters, and 19 - 6 - 5 leaves the 8 of "card.qrn".
    const std::string_view target = name.substr(0, name.size() - randomChars - infix);
    if (name.substr(target.size(), infix) != SaveTempInfix) {
        return false;
    }
    return endsWithAnyCase(target, ".qrn") || endsWithAnyCase(target, ".prn") || endsWithAnyCase(target, ".hst");
}

int removeStaleTempFiles(const std::string& folder)
{
    int removed = 0;
    // The age check and the removal both resolve names against this descriptor, so they act on the
    // same folder even if its path is renamed meanwhile.
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) {
        return 0;
    }
    // Read once for the whole sweep: at 1000, a file modified at 700 goes and one modified at 701
    // stays.
    const time_t now = std::time(nullptr);
    eachEntry(folder, [&](std::string_view entry) {
        if (!isSaveTempName(entry)) {
            return;
        }
        const std::string name(entry);
        struct stat st {};
        // A file modified "in the future" (a clock set back, a network folder's own clock) is
        // not known to be old, so it stays.
        if (::fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_mtime <= now - StaleTempSeconds && ::unlinkat(dfd, name.c_str(), 0) == 0) {
            ++removed;
        }
    });
    ::close(dfd);
    return removed;
}

}  // namespace pomelda
