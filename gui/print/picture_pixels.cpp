#include "gui/print/picture_pixels.h"

#include "gui/pictures/shown_picture.h"

#include <QPainter>

#include <algorithm>

namespace pomelda {
namespace {

// The most that is sampled of one picture box: 10,000 pixels a side (more than any sheet of
// card stock at the screen's scale) and 8 M pixels in all. A larger box samples its top-left
// part only, so that a box of wild size costs a bounded amount of memory and time.
constexpr int MaxSampledSide = 10000;
constexpr qint64 MaxSampledPixels = qint64(8) << 20;

PixelGrid grey(int width, int height)
{
    PixelGrid grid(width, height, {});
    grid.colors.assign(static_cast<size_t>(width) * static_cast<size_t>(height), LightGrey);
    return grid;
}

// A picture that cannot be sampled at all: nothing of it prints, and the user is told.
PixelGrid tooLarge()
{
    PixelGrid grid;
    grid.cut = true;
    return grid;
}

}  // namespace

PixelGrid picturePixels(const QImage& image, int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    const int columns = std::min(width, MaxSampledSide);
    const int rows =
        columns == 0 ? 0 : static_cast<int>(std::min<qint64>({height, MaxSampledSide, MaxSampledPixels / columns}));
    const bool cut = columns < width || rows < height;
    if (image.isNull() || columns == 0 || rows == 0) {
        // Nothing to show prints nothing, however large its box.
        return grey(columns, rows);
    }

    // The picture as the card paints it, on a transparent ground: what it covers and with what.
    // The card stretches a small box once and a large one while painting; each path has its own
    // rounding, so the sampling takes the same path.
    QImage layer;
    if (!cut && qint64(width) * height <= MaxStretchedPixels) {
        layer = stretchedPicture(image, QSize(width, height)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    } else {
        // Painted stretched to the whole box, of which only the sampled part is kept.
        layer = QImage(columns, rows, QImage::Format_ARGB32_Premultiplied);
        if (!layer.isNull()) {
            layer.fill(Qt::transparent);
            QPainter p(&layer);
            paintStretched(p, QRectF(0, 0, width, height), image);
        }
    }
    // Over the card's white: the colours the card shows.
    QImage shown(columns, rows, QImage::Format_RGB32);
    if (layer.isNull() || shown.isNull()) {
        return tooLarge();
    }
    shown.fill(Qt::white);
    {
        QPainter p(&shown);
        p.drawImage(QPointF(0, 0), layer);
    }

    PixelGrid grid(columns, rows, {});
    grid.cut = cut;
    grid.colors.resize(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    const bool mayShowThrough = image.hasAlphaChannel();
    if (mayShowThrough) {
        grid.clear.resize(grid.colors.size());
    }
    bool anyClear = false;
    for (int y = 0; y < rows; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* cover = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(columns);
        int32_t* out = grid.colors.data() + row;
        for (int x = 0; x < columns; ++x) {
            out[x] = qRed(line[x]) + 256 * qGreen(line[x]) + 65536 * qBlue(line[x]);
            // Where the picture covers less than half, the card shows mostly what lies below
            // it: that pixel is left out of the print, so that a string or line below prints.
            if (mayShowThrough && qAlpha(cover[x]) < 128) {
                grid.clear[row + static_cast<size_t>(x)] = true;
                anyClear = true;
            }
        }
    }
    if (!anyClear) {
        grid.clear.clear();
    }
    return grid;
}

}  // namespace pomelda
