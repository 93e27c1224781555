#include "gui/print/file_picture.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPicture>
#include <QSvgRenderer>

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

namespace pomelda {

QtFilePicture::QtFilePicture(PictureDrawing drawing) : drawing_(std::move(drawing))
{
    if (drawing_.kind == PictureDrawing::Kind::Svg) {
        // One renderer for every card: it keeps the decoded images the SVG embeds, so each is
        // drawn from one image however often the drawing is.
        svg_ = std::make_unique<QSvgRenderer>(drawing_.svg);
    }
    if (isVectors()) {
        vectorBytes_ = measureVectors();
    }
}

qint64 QtFilePicture::measureVectors() const
{
    if (!svg_) {
        return drawing_.metafile.size();
    }
    // Drawn once into a picture, which records every shape, path and text as the printer is
    // given them.
    try {
        QPicture recorded;
        {
            QPainter p(&recorded);
            svg_->render(&p, QRectF(QPointF(0, 0), QSizeF(svg_->defaultSize()).expandedTo(QSizeF(1, 1))));
        }
        return recorded.size();
    } catch (...) {
        // What cannot be recorded is never drawn: it is beyond any budget.
        return std::numeric_limits<qint64>::max();
    }
}

QtFilePicture::~QtFilePicture() = default;

void QtFilePicture::drawVectors(QPainter& p, const QRectF& box) const
{
    if (!isVectors() || box.isEmpty()) {
        return;
    }
    p.save();
    // The card shows the picture within its box and no further; the bitmaps a drawing holds go
    // out as they are, as a bitmap picture's do.
    p.setClipRect(box, Qt::IntersectClip);
    p.setRenderHint(QPainter::LosslessImageRendering, true);
    if (svg_) {
        svg_->render(&p, box);
    } else if (!drawing_.size.isEmpty() && p.device() != nullptr) {
        // A picture plays itself scaled from the resolution it was recorded at to the device's:
        // that scale is taken out again, so that its frame fills the box exactly.
        const QPicture& picture = drawing_.metafile;
        p.translate(box.topLeft());
        p.scale(box.width() / drawing_.size.width() * picture.logicalDpiX() / p.device()->logicalDpiX(),
                box.height() / drawing_.size.height() * picture.logicalDpiY() / p.device()->logicalDpiY());
        p.drawPicture(QPointF(0, 0), picture);
    }
    p.restore();
}

QImage printedPixels(const QImage& file, QSize box, bool* outOfMemory)
{
    if (outOfMemory != nullptr) {
        *outOfMemory = false;
    }
    const auto failed = [outOfMemory] {
        if (outOfMemory != nullptr) {
            *outOfMemory = true;
        }
        return QImage();
    };
    if (file.isNull()) {
        return QImage();
    }
    const QSize size(std::clamp(box.width(), 1, file.width()), std::clamp(box.height(), 1, file.height()));
    try {
        QImage out = size == file.size() ? file : file.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const bool mayShowThrough = out.hasAlphaChannel();
        out.convertTo(QImage::Format_ARGB32);
        if (out.isNull()) {
            return failed();
        }
        bool anyLeftOut = false;
        bool anyDrawn = false;
        const QRgb grey = qRgb(192, 192, 192);
        for (int y = 0; y < out.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x) {
                const QRgb c = line[x];
                const int a = mayShowThrough ? qAlpha(c) : 255;
                // Over the card's white, as the card shows it.
                const auto over = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
                const QRgb shown = qRgb(over(qRed(c)), over(qGreen(c)), over(qBlue(c)));
                if (a < 128 || shown == grey) {
                    line[x] = 0;
                    anyLeftOut = true;
                } else {
                    line[x] = shown;
                    anyDrawn = true;
                }
            }
        }
        if (!anyDrawn) {
            return QImage();
        }
        // A picture that covers its whole box goes to the printer without a mask.
        if (!anyLeftOut) {
            out.convertTo(QImage::Format_RGB32);
        }
        return out.isNull() ? failed() : out;
    } catch (const std::bad_alloc&) {
        return failed();
    }
}

std::shared_ptr<const FilePicture> FilePictures::get(const QString& path, const QImage& decoded)
{
    if (const auto known = byPath_.find(path); known != byPath_.end()) {
        return known->second;
    }
    PictureDrawing drawing = loadPictureDrawing(path, play_, memory_, decoded);
    std::shared_ptr<const FilePicture> picture;
    if (drawing.status == PictureLoad::Ok) {
        // A drawing whose renderer cannot be made prints as its squares, as a file that cannot
        // be read does.
        try {
            picture = std::make_shared<const QtFilePicture>(std::move(drawing));
        } catch (...) {
            picture = nullptr;
        }
    }
    byPath_.emplace(path, picture);
    return picture;
}

}  // namespace pomelda
