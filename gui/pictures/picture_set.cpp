#include "gui/pictures/picture_set.h"

namespace pomelda {

PictureSet::PictureSet(int /*playBudgetMs*/) {}

const LoadedPicture& PictureSet::load(const QString& path)
{
    auto it = loaded_.find(path);
    if (it == loaded_.end()) {
        it = loaded_.emplace(path, loadPicture(path)).first;
    }
    return it->second;
}

}  // namespace pomelda
