#include "app/batch_view.h"

#include "core/print/model_view.h"
#include "gui/pictures/picture_loader.h"
#include "gui/pictures/picture_set.h"
#include "gui/pictures/shown_picture.h"
#include "gui/print/file_picture.h"
#include "gui/print/picture_pixels.h"

#include <QDir>
#include <QString>

#include <set>
#include <string>

namespace pomelda {
namespace {

// The model as a full refresh shows it, with every picture read once by the card's rule (the
// placeholder where the card would show it) and sampled at its on-screen size.
class BatchCardView : public CardView {
public:
    BatchCardView(const State& st, const BatchSources& sources, ScreenScale screen, Side side)
        : st_(st), face_(faceOf(st, side)), sources_(sources),
          folder_(QString::fromStdString(sources.placeholderFolder(st))),
          view_(
              st, screen,
              [this, &st, sources](const PicItem& item, int32_t width, int32_t height) {
                  const std::string path = item.Name.empty() ? "" : sources.picturePath(st, item.Name);
                  const LoadedPicture picture = shownPicture(pictures_, folder_, path);
                  // A picture that memory cannot hold prints as the card would show it, and is named
                  // once a run, as the window names it once a refresh.
                  if (picture.status == PictureLoad::OutOfMemory && toldOutOfMemory_.insert(item.Name).second) {
                      st.ui->msgBox(pictureOutOfMemoryMessage(item.Name));
                  }
                  return pomelda::picturePixels(picture.image, width, height);
              },
              side)
    {
    }

    TwipsRect card() const override { return view_.card(); }
    ScreenScale screen() const override { return view_.screen(); }
    std::string shownText(int i) const override { return view_.shownText(i); }
    bool pictureShown(int i) const override { return view_.pictureShown(i); }
    TwipsRect pictureBox(int i) const override { return view_.pictureBox(i); }
    std::shared_ptr<const PixelGrid> picturePixels(int i, int32_t width, int32_t height) override
    {
        return view_.picturePixels(i, width, height);
    }
    // The file an item names, where its pixels are looked for; an item of no name shows the
    // placeholder, which prints as its squares.
    std::shared_ptr<const FilePicture> pictureFile(int i) override
    {
        if (!view_.pictureShown(i) || face_.DataPic[static_cast<size_t>(i)].Name.empty()) {
            return nullptr;
        }
        const QString path = QDir(folder_).filePath(
            QString::fromStdString(sources_.picturePath(st_, face_.DataPic[static_cast<size_t>(i)].Name)));
        // The squares have read the file already: one it could not read (one beyond the run's
        // memory too) prints as the card shows it, and a bitmap is not decoded twice.
        const LoadedPicture& read = pictures_.load(path);
        if (read.status != PictureLoad::Ok) {
            return nullptr;
        }
        return files_.get(path, read.image);
    }

private:
    const State& st_;
    const Face& face_;
    BatchSources sources_;
    QString folder_;
    PictureSet pictures_;
    std::set<std::string> toldOutOfMemory_;
    ModelCardView view_;
    FilePictures files_;
};

}  // namespace

std::unique_ptr<CardView> makeBatchCardView(const State& st, const BatchSources& sources, ScreenScale screen, Side side)
{
    return std::make_unique<BatchCardView>(st, sources, screen, side);
}

}  // namespace pomelda
