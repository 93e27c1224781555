#pragma once
// Loads the picture file a picture item names, for the card preview and for printing.

#include <QImage>
#include <QString>

namespace pomelda {

class PlayBudget;

enum class PictureLoad { Ok, NotFound, Unreadable };

// The error numbers logged on "Enter ERROR5 Err = ": 53 for "file not found", 481 for
// "invalid picture".
constexpr int kPictureErrNotFound = 53;
constexpr int kPictureErrInvalid = 481;

// The longest SVG text we read, plain or once inflated.
constexpr qsizetype kMaxSvgBytes = 64 * 1024 * 1024;
// The most elements an SVG may have. Qt's SVG renderer cannot be stopped once it draws, and a
// few tens of kilobytes of compressed SVG can hold a million large shapes that take minutes to
// draw; no logo or illustration for a card comes near this many.
constexpr qsizetype kMaxSvgElements = 50'000;

struct LoadedPicture {
    PictureLoad status = PictureLoad::Unreadable;
    QImage image;       // null unless status is Ok
    int errorCode = 0;  // 0, kPictureErrNotFound or kPictureErrInvalid
};

// Reads a bitmap (BMP), JPEG, PNG, GIF (first frame), icon (ICO or CUR, the largest image),
// SVG, TIFF or WebP picture, or a Windows metafile (.wmf, placeable or plain). The format is
// told by the content, not by the name. `path` is used as given (relative names are taken
// from the current folder, which is the program's folder).
//
// NotFound when no file of that name exists; Unreadable for anything else that gives no
// picture: a folder, a device or a FIFO (only regular files are opened), a file that is not a
// picture or is damaged, a picture above 10000 pixels a side or 256 MB decoded, or an SVG of
// more than 64 MB of text, plain or once inflated (a compressed SVG is inflated only that far).
// SVG and metafiles are rendered at their natural size, scaled down to fit those limits.
//
// The image is Format_ARGB32 when the picture has transparency, Format_RGB32 otherwise. Needs
// a QGuiApplication (fonts for SVG and metafile text). Raises Qt's own image allocation limit
// (QImageReader::allocationLimit, 128 MB by default) to 256 MB when it is lower.
//
// A metafile plays for at most kPlayBudgetMs; one that would take longer is Unreadable.
LoadedPicture loadPicture(const QString& path);

// The same, with the play time of a metafile taken from `budget`, which the caller shares
// between pictures: a metafile is Unreadable when the budget runs out during its play or was
// spent before it.
LoadedPicture loadPicture(const QString& path, PlayBudget& budget);

}  // namespace pomelda
