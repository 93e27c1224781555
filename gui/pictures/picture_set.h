#pragma once
// The pictures of one full refresh: a file named by many items is decoded once.

#include "gui/pictures/picture_loader.h"

#include <QString>

#include <map>

namespace pomelda {

// The play time one refresh may spend on metafiles, all of them together.
inline constexpr int kRefreshPlayBudgetMs = 10000;

class PictureSet {
public:
    explicit PictureSet(int playBudgetMs = kRefreshPlayBudgetMs);
    // The picture at `path`, read on the first request; the same path gives the same
    // (implicitly shared) result.
    const LoadedPicture& load(const QString& path);

private:
    std::map<QString, LoadedPicture> loaded_;
};

}  // namespace pomelda
