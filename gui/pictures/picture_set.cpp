/*
 * Looks a picture up by its path, then by the device and inode behind it, and decodes only when
 * both miss, so a repeated picture takes nothing more from the shared budgets.
 */
#include "gui/pictures/picture_set.h"

#include <QFile>

#include <optional>
#include <sys/stat.h>

namespace pomelda {
namespace {

// The device and inode of the file a path names, following links as the reader does.
std::optional<std::pair<quint64, quint64>> fileIdentity(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // A missing file or a folder gets no identity, so its result is remembered under its path
    // alone.
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    return std::make_pair(static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino));
}

}  // namespace

PictureSet::PictureSet(int playBudgetMs, double memoryBytes) : budget_(playBudgetMs), memory_(memoryBytes) {}

const LoadedPicture& PictureSet::load(const QString& path)
{
    if (const auto known = byPath_.constFind(path); known != byPath_.constEnd()) {
        return **known;
    }
    const auto identity = fileIdentity(path);
    if (identity) {
        if (const auto same = byFile_.find(*identity); same != byFile_.end()) {
            byPath_.insert(path, same->second);
            return *same->second;
        }
    }
    // Failures are kept too: a picture refused for memory stays refused in this set.
    const LoadedPicture& picture = pictures_.emplace_back(loadPicture(path, budget_, memory_));
    byPath_.insert(path, &picture);
    if (identity) {
        byFile_.emplace(*identity, &picture);
    }
    return picture;
}

}  // namespace pomelda
