#pragma once
// The pictures of one refresh of the card preview, or of one print run.

#include "gui/pictures/picture_loader.h"
#include "gui/pictures/wmf.h"

#include <QHash>
#include <QString>

#include <deque>
#include <map>
#include <utility>

namespace pomelda {

// The metafile play time of a whole refresh, however many metafiles it shows.
constexpr int kRefreshPlayBudgetMs = 10'000;

// The pictures of one refresh of the card preview (or one print run): each file is read and
// decoded once however many items name it, metafiles share one play-time budget, and all the
// pictures share one memory budget (kLayoutPictureBytes decoded): a picture that would take more
// than is left is OutOfMemory, however small it is.
class PictureSet {
public:
    explicit PictureSet(int playBudgetMs = kRefreshPlayBudgetMs, double memoryBytes = kLayoutPictureBytes);
    PictureSet(const PictureSet&) = delete;
    PictureSet& operator=(const PictureSet&) = delete;

    // `path` as loadPicture takes it. The same path gives the same result (the QImage is
    // implicitly shared, so a thousand items cost one picture's memory). So do two paths that
    // name one file (a link, or another spelling of the path), when both are given while the
    // file is there.
    const LoadedPicture& load(const QString& path);

private:
    PlayBudget budget_;
    MemoryBudget memory_;
    std::deque<LoadedPicture> pictures_;  // a deque: the references handed out stay valid
    QHash<QString, const LoadedPicture*> byPath_;
    std::map<std::pair<quint64, quint64>, const LoadedPicture*> byFile_;  // device and inode
};

}  // namespace pomelda
