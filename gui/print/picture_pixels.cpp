#include "gui/print/picture_pixels.h"

#include "gui/pictures/picture_set.h"

#include <QDir>
#include <QPainter>

#include <algorithm>

namespace pomelda {
namespace {

// The card preview keeps a picture stretched once when it has up to this many pixels and lets
// the painter stretch a larger one while painting; each path has its own rounding, so the
// sampling follows the same choice.
constexpr qint64 PreviewStretchedPixels = qint64(4) << 20;

PixelGrid grey(int width, int height)
{
    PixelGrid grid;
    grid.width = width;
    grid.height = height;
    grid.colors.assign(static_cast<size_t>(width) * static_cast<size_t>(height), LightGrey);
    return grid;
}

}  // namespace

PixelGrid picturePixels(const QImage& image, int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (image.isNull() || width == 0 || height == 0) {
        return grey(width, height);
    }
    // The card's white, with the picture painted over it the way the preview paints it.
    QImage shown(width, height, QImage::Format_RGB32);
    if (shown.isNull()) {
        return grey(width, height);
    }
    shown.fill(Qt::white);
    {
        QPainter p(&shown);
        if (qint64(width) * height <= PreviewStretchedPixels) {
            QImage scaled = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            if (scaled.hasAlphaChannel()) {
                scaled.convertTo(QImage::Format_ARGB32_Premultiplied);
            }
            p.drawImage(QPointF(0, 0), scaled);
        } else {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRect(0, 0, width, height), image);
        }
    }
    PixelGrid grid;
    grid.width = width;
    grid.height = height;
    grid.colors.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        int32_t* out = grid.colors.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            out[x] = qRed(line[x]) + 256 * qGreen(line[x]) + 65536 * qBlue(line[x]);
        }
    }
    return grid;
}

LoadedPicture printedPicture(PictureSet& pictures, const QString& folder, const std::string& name)
{
    const QDir dir(folder);
    const QString placeholder = dir.filePath(QString::fromUtf8(PlaceholderPicture));
    if (name.empty()) {
        return pictures.load(placeholder);
    }
    LoadedPicture picture = pictures.load(dir.filePath(QString::fromStdString(name)));
    if (picture.status == PictureLoad::Unreadable || picture.status == PictureLoad::OutOfMemory) {
        picture.image = pictures.load(placeholder).image;
    }
    return picture;
}

}  // namespace pomelda
