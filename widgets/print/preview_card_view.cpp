#include "widgets/print/preview_card_view.h"

#include "widgets/design/card_preview.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>

namespace pomelda {
namespace {

// To be replaced by picturePixels of gui/print/picture_pixels.h, the sampling the printed
// picture is defined by, once it is part of the tree. Until then: the picture stretched as the
// preview draws it (smoothly, over the white card), a null picture all light grey, which
// prints nothing.
PixelGrid picturePixels(const QImage& image, int w, int h)
{
    PixelGrid g;
    if (w <= 0 || h <= 0) {
        return g;
    }
    g.width = w;
    g.height = h;
    g.colors.assign(static_cast<size_t>(w) * static_cast<size_t>(h), LightGrey);
    if (image.isNull()) {
        return g;
    }
    QImage canvas(w, h, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        p.drawImage(QRect(0, 0, w, h), image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            g.colors[static_cast<size_t>(y) * w + x] = qRed(line[x]) + 256 * qGreen(line[x]) + 65536 * qBlue(line[x]);
        }
    }
    return g;
}

}  // namespace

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

PixelGrid PreviewCardView::picturePixels(int i, int32_t width, int32_t height)
{
    if (i < 0 || i >= preview_.pic1Count()) {
        return pomelda::picturePixels(QImage(), width, height);
    }
    return pomelda::picturePixels(preview_.pic1(i).picture(), width, height);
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
    QCoreApplication::processEvents();
}

}  // namespace pomelda
