#include "widgets/print/preview_card_view.h"

#include "gui/pictures/picture_set.h"
#include "gui/pictures/shown_picture.h"
#include "gui/print/picture_pixels.h"
#include "widgets/design/card_preview.h"

#include <QGuiApplication>

#include <algorithm>

namespace pomelda {

PreviewCardView::PreviewCardView(CardPreview& preview, const State* st)
    : card_(preview.cardRect()), screen_(preview.scale())
{
    const int labels = preview.label1Count();
    texts_.reserve(static_cast<size_t>(labels));
    for (int i = 0; i < labels; ++i) {
        texts_.push_back(preview.label1(i).text().toStdString());
    }
    const int pictures = preview.pic1Count();
    pictures_.reserve(static_cast<size_t>(pictures));
    for (int i = 0; i < pictures; ++i) {
        const auto p = preview.pic1(i);
        // The image is shared with the card, not copied: the card's next picture is a new image.
        pictures_.push_back({p.isVisible(), p.twips(), p.picture(), {}});
    }
    if (st != nullptr) {
        // Named as the card's refresh names them: relative to the program's folder.
        const QString folder = QString::fromStdString(st->folder);
        for (int i = 0; i < pictures && i < st->NumPic; ++i) {
            const std::string& name = st->DataPic[static_cast<size_t>(i)].Name;
            if (!name.empty()) {
                pictures_[static_cast<size_t>(i)].file = shownPictureFile(folder, name);
            }
        }
    }
}

PreviewCardView::PreviewCardView(CardPreview& preview, const State& st, Side side)
    : PreviewCardView(preview, side == st.shownSide ? &st : nullptr)
{
    if (side != st.shownSide) {
        takeFromDocument(st, faceOf(st, side));
    }
}

void PreviewCardView::takeFromDocument(const State& st, const Face& face)
{
    const int strings = std::min<int>(face.NumStr, static_cast<int>(face.DataStr.size()));
    texts_.assign(static_cast<size_t>(std::max(0, strings)), std::string());
    for (int i = 0; i < strings; ++i) {
        const StrItem& s = face.DataStr[static_cast<size_t>(i)];
        texts_[static_cast<size_t>(i)] = s.Deleted != 0 ? std::string() : s.Caption;
    }
    const QString folder = QString::fromStdString(st.folder);
    PictureSet read;
    const int pictures = std::min<int>(face.NumPic, static_cast<int>(face.DataPic.size()));
    pictures_.assign(static_cast<size_t>(std::max(0, pictures)), Picture{});
    for (int i = 0; i < pictures; ++i) {
        const PicItem& p = face.DataPic[static_cast<size_t>(i)];
        Picture& shown = pictures_[static_cast<size_t>(i)];
        shown.shown = p.Deleted == 0;
        shown.box = {p.Left, p.Top, p.Width, p.Height};
        if (shown.shown) {
            // Read here, on the window's thread, as the card would read it when shown.
            shown.image = shownPicture(read, folder, p.Name).image;
            if (!p.Name.empty()) {
                shown.file = shownPictureFile(folder, p.Name);
            }
        }
    }
}

const PreviewCardView::Picture* PreviewCardView::picture(int i) const
{
    return i >= 0 && i < static_cast<int>(pictures_.size()) ? &pictures_[static_cast<size_t>(i)] : nullptr;
}

std::string PreviewCardView::shownText(int i) const
{
    // An item without an element shows nothing.
    return i >= 0 && i < static_cast<int>(texts_.size()) ? texts_[static_cast<size_t>(i)] : std::string();
}

bool PreviewCardView::pictureShown(int i) const
{
    const Picture* p = picture(i);
    return p && p->shown;
}

TwipsRect PreviewCardView::pictureBox(int i) const
{
    const Picture* p = picture(i);
    return p ? p->box : TwipsRect{};
}

std::shared_ptr<const PixelGrid> PreviewCardView::picturePixels(int i, int32_t width, int32_t height)
{
    const Picture* p = picture(i);
    const QImage image = p ? p->image : QImage();
    // Known by its image: items showing one file share one image, and so one grid.
    return sampled_.get({image.cacheKey(), width, height},
                        [&] { return pomelda::picturePixels(image, width, height); });
}

std::shared_ptr<const FilePicture> PreviewCardView::pictureFile(int i)
{
    const Picture* p = picture(i);
    if (p == nullptr || p->file.isEmpty()) {
        return nullptr;
    }
    // Read afresh: the card does not keep whether its picture is the file's or the placeholder
    // shown for a file it could not read.
    return files_.get(p->file);
}

WindowProgress::WindowProgress(QLabel* caption)
    : label_(caption), caption_([this](const std::string& text) {
          if (label_) {
              label_->setText(QString::fromStdString(text));
          }
      }),
      busy_([this](bool busy) { showBusy(busy); })
{
}

WindowProgress::~WindowProgress()
{
    caption_.flush();
    busy_.flush();
    showBusy(false);
}

void WindowProgress::showBusy(bool busy)
{
    if (busy == shownBusy_) {
        return;
    }
    shownBusy_ = busy;
    if (busy) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}

}  // namespace pomelda
