#include "widgets/print/preview_card_view.h"

#include "gui/print/picture_pixels.h"
#include "widgets/design/card_preview.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>

namespace pomelda {

TwipsRect PreviewCardView::card() const
{
    return preview_.cardRect();
}

ScreenScale PreviewCardView::screen() const
{
    return preview_.scale();
}

std::string PreviewCardView::shownText(int i) const
{
    // An item without an element shows nothing.
    if (i < 0 || i >= preview_.label1Count()) {
        return {};
    }
    return preview_.label1(i).text().toStdString();
}

bool PreviewCardView::pictureShown(int i) const
{
    return i >= 0 && i < preview_.pic1Count() && preview_.pic1(i).isVisible();
}

TwipsRect PreviewCardView::pictureBox(int i) const
{
    if (i < 0 || i >= preview_.pic1Count()) {
        return {};
    }
    return preview_.pic1(i).twips();
}

std::shared_ptr<const PixelGrid> PreviewCardView::picturePixels(int i, int32_t width, int32_t height)
{
    const QImage image = i >= 0 && i < preview_.pic1Count() ? preview_.pic1(i).picture() : QImage();
    return sampled_.get({image.cacheKey(), width, height},
                        [&] { return pomelda::picturePixels(image, width, height); });
}

WindowProgress::WindowProgress(QLabel* caption, int turnMs) : caption_(caption), turnMs_(turnMs)
{
    sinceTurn_.start();
}

WindowProgress::~WindowProgress()
{
    setBusy(false);
}

void WindowProgress::setCaption(const std::string& text)
{
    if (caption_) {
        caption_->setText(QString::fromStdString(text));
        // Shown at once: the print does not return to the event loop until it ends.
        caption_->repaint();
    }
}

void WindowProgress::setBusy(bool busy)
{
    if (busy == busy_) {
        return;
    }
    busy_ = busy;
    if (busy) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}

void WindowProgress::processEvents()
{
    if (sinceTurn_.elapsed() < turnMs_) {
        return;
    }
    ++turns_;
    QCoreApplication::processEvents();
    // Counted from the end of the turn: a turn that ran long (a message box) is no reason to
    // take the next one at once.
    sinceTurn_.restart();
}

}  // namespace pomelda
