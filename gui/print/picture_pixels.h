#pragma once
// The pixels of a picture item as the card shows it: the rasteriser's sampling surface. The
// printed picture is exactly what the screen shows, pixel for pixel at its on-screen size.

#include "core/print/composer.h"
#include "gui/pictures/picture_loader.h"

#include <QImage>
#include <QString>

#include <string>

namespace pomelda {

class PictureSet;

// The picture the card shows for a file that is there but is no picture.
inline constexpr const char* PlaceholderPicture = "Msgbox02.ico";

// `image` stretched to `width` x `height` screen pixels as the card preview paints it (smoothly,
// over the white of the card), as colour values red + 256 x green + 65536 x blue. Where the
// picture covers less than half of a pixel the card shows what lies below it, and the pixel is
// marked clear: it does not print. A null image (nothing to show) gives light grey everywhere,
// so that nothing is printed; where the card shows the placeholder, pass the placeholder's image.
// A box too large to sample gives its top-left part only (at most 10,000 pixels a side and 8 M
// in all), or nothing when even that cannot be had, and is marked cut.
PixelGrid picturePixels(const QImage& image, int width, int height);

// The picture item `name` prints, read through `pictures` from the program's folder `folder` by
// the card's rule: no name, a file that is there but is no picture, or one that memory could not
// hold (OutOfMemory, which the caller names with pictureOutOfMemoryMessage), gives the placeholder
// (Msgbox02.ico of the folder); a missing file gives no image (the card shows only its empty
// frame). The status and error number are those of the item's own file, for the caller's
// message and trace.
LoadedPicture printedPicture(PictureSet& pictures, const QString& folder, const std::string& name);

}  // namespace pomelda
