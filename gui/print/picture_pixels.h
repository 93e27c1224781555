#pragma once
// The pixels of a picture item as the card shows it: the rasteriser's sampling surface. The
// printed picture is exactly what the screen shows, pixel for pixel at its on-screen size.

#include "core/print/composer.h"

#include <QImage>

namespace pomelda {

// `image` stretched to `width` x `height` screen pixels as the card preview paints it (smoothly,
// over the white of the card), as colour values red + 256 x green + 65536 x blue. Where the
// picture covers less than half of a pixel the card shows what lies below it, and the pixel is
// marked clear: it does not print. A null image (nothing to show) gives light grey everywhere,
// so that nothing is printed. The image to pass is the one shownPicture gives.
// A box too large to sample gives its top-left part only (at most 10,000 pixels a side and 8 M
// in all), or nothing when even that cannot be had, and is marked cut.
PixelGrid picturePixels(const QImage& image, int width, int height);

}  // namespace pomelda
