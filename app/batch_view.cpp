#include "app/batch_view.h"

#include "core/print/model_view.h"
#include "gui/pictures/picture_loader.h"
#include "gui/pictures/picture_set.h"
#include "gui/pictures/shown_picture.h"
#include "gui/print/picture_pixels.h"

#include <QString>

#include <set>
#include <string>

namespace pomelda {
namespace {

// The model as a full refresh shows it, with every picture read once by the card's rule (the
// placeholder where the card would show it) and sampled at its on-screen size.
class BatchCardView : public CardView {
public:
    BatchCardView(const State& st, const BatchSources& sources, ScreenScale screen)
        : folder_(QString::fromStdString(sources.placeholderFolder(st))),
          view_(st, screen, [this, &st, sources](const PicItem& item, int32_t width, int32_t height) {
              const std::string path = item.Name.empty() ? "" : sources.picturePath(st, item.Name);
              const LoadedPicture picture = shownPicture(pictures_, folder_, path);
              // A picture that memory cannot hold prints as the card would show it, and is named
              // once a run, as the window names it once a refresh.
              if (picture.status == PictureLoad::OutOfMemory && toldOutOfMemory_.insert(item.Name).second) {
                  st.ui->msgBox(pictureOutOfMemoryMessage(item.Name));
              }
              return pomelda::picturePixels(picture.image, width, height);
          })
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

private:
    QString folder_;
    PictureSet pictures_;
    std::set<std::string> toldOutOfMemory_;
    ModelCardView view_;
};

}  // namespace

std::unique_ptr<CardView> makeBatchCardView(const State& st, const BatchSources& sources, ScreenScale screen)
{
    return std::make_unique<BatchCardView>(st, sources, screen);
}

}  // namespace pomelda
