/*
 * Resolves an item's name to a file, loads it through the shared set and substitutes another image
 * on failure; separate helpers stretch an image to its box.
 */
#include "gui/pictures/shown_picture.h"

#include "core/layout/picture_file.h"
#include "gui/pictures/picture_set.h"

#include <QDir>
#include <QPainter>

namespace pomelda {

QString shownPictureFile(const QString& folder, const std::string& name)
{
    return QDir(folder).filePath(QString::fromStdString(pictureFileOf(name)));
}

LoadedPicture shownPicture(PictureSet& pictures, const QString& folder, const std::string& name, const QImage& before)
{
    const QDir dir(folder);
    // A copy, so replacing the image below leaves the set's own entry untouched.
    LoadedPicture picture = pictures.load(shownPictureFile(folder, name));
    switch (picture.status) {
    case PictureLoad::Ok: break;
    case PictureLoad::NotFound: picture.image = before; break;
    case PictureLoad::Unreadable:
    case PictureLoad::OutOfMemory:
        // The placeholder draws on the same memory budget, so its image can be null too.
        picture.image = pictures.load(dir.filePath(QString::fromUtf8(PlaceholderPicture))).image;
        break;
    }
    return picture;
}

QImage stretchedPicture(const QImage& image, QSize size)
{
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void paintStretched(QPainter& p, const QRectF& box, const QImage& image)
{
    // Keeps the smoothing hint out of the caller's later painting.
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(box, image);
    p.restore();
}

}  // namespace pomelda
