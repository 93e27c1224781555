#pragma once
// The picture a picture item shows, and how it is stretched to its box. The card preview, the
// printed card and the batch output all take it from here, so that paper shows what the screen
// shows.

#include "gui/pictures/picture_loader.h"

#include <QImage>
#include <QString>
#include <QtGlobal>

#include <string>

class QPainter;
class QRectF;
class QSize;

namespace pomelda {

class PictureSet;

// The file an item naming `name` shows, in `folder` (a relative name from there, an absolute one
// as it stands): the one it names, or the placeholder when it names none.
QString shownPictureFile(const QString& folder, const std::string& name);

// The picture of an item naming `name` (pictureFileOf: the placeholder when it names none), read
// through `pictures` from `folder` (a relative name from there, an absolute one as it stands):
// - the file's picture when it can be read;
// - the placeholder of `folder` when the file is there but is no picture, or memory could not
//   hold it (OutOfMemory, which the caller names with pictureOutOfMemoryMessage); the image is
//   null when the placeholder itself cannot be read, and the box shows its empty frame;
// - `before` when the file is missing: a box on the card keeps what it showed, and one that never
//   showed a picture (or a printed card read from the files) shows its empty frame.
// The status and error number are those of the item's own file, for the caller's message and
// trace.
LoadedPicture shownPicture(PictureSet& pictures, const QString& folder, const std::string& name,
                           const QImage& before = QImage());

// A box of up to this many device pixels shows its picture stretched once, into an image of the
// box's size; a larger box is stretched while it is painted, which needs no image of its size.
inline constexpr qint64 MaxStretchedPixels = qint64(4) << 20;

// `image` stretched to `size` as a box shows it: smoothly, to the box's own proportions.
QImage stretchedPicture(const QImage& image, QSize size);

// `image` painted stretched to `box`, as a box larger than MaxStretchedPixels shows it.
void paintStretched(QPainter& p, const QRectF& box, const QImage& image);

}  // namespace pomelda
