#pragma once
// Loads the picture file a picture item names, for the card preview and for printing.

#include <QByteArray>
#include <QImage>
#include <QPicture>
#include <QSize>
#include <QString>

#include <string>

namespace pomelda {

class PlayBudget;

// OutOfMemory: a picture that is there and readable, but that the memory left for the layout's
// pictures cannot hold, or whose memory could not be had.
enum class PictureLoad { Ok, NotFound, Unreadable, OutOfMemory };

// The error numbers logged on "Enter ERROR5 Err = ": 53 for "file not found", 481 for
// "invalid picture", 7 for "out of memory".
constexpr int kPictureErrNotFound = 53;
constexpr int kPictureErrInvalid = 481;
constexpr int kPictureErrOutOfMemory = 7;

// The most one picture may take decoded, and the most all the pictures of one layout may take
// together (one refresh of the card, or one print run).
constexpr double kMaxPictureBytes = 256.0 * 1024 * 1024;
constexpr double kLayoutPictureBytes = 512.0 * 1024 * 1024;

// What the user is told of a picture that memory could not hold, `name` as the item names it.
std::string pictureOutOfMemoryMessage(const std::string& name);

// The decoded memory that pictures may take, shared by every load it is handed to: each
// picture read takes its size, and one that would take more than is left is not decoded.
class MemoryBudget {
public:
    explicit MemoryBudget(double bytes) : remaining_(bytes) {}
    double remaining() const { return remaining_; }
    void spend(double bytes) { remaining_ -= bytes; }

private:
    double remaining_;
};

// The longest SVG text we read, plain or once inflated.
constexpr qsizetype kMaxSvgBytes = 64 * 1024 * 1024;
// The most elements an SVG may have, counted as drawn: each <use> counts what it shows and each
// entity the elements it holds. Qt's SVG renderer cannot be stopped once it draws, and a few
// tens of kilobytes of compressed SVG can hold a million large shapes that take minutes to draw;
// no logo or illustration for a card comes near this many.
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
// more than 64 MB of text, plain or once inflated (a compressed SVG is inflated only that far),
// or whose work passes the limits of checkSvg (entities, <use>, embedded images). SVG and
// metafiles are rendered at their natural size, scaled down to fit those limits. An SVG's
// <image> is drawn only from a regular file in the SVG's own folder or below it, or from data
// inside the SVG.
//
// OutOfMemory when the picture, its embedded images included, would decode to more than is left
// of the memory budget (a budget of its own, 256 MB, unless one is given), or when its memory
// could not be allocated. The size a picture takes is spent from the budget.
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

// The same, with the decoded memory taken from `memory` as well.
LoadedPicture loadPicture(const QString& path, PlayBudget& budget, MemoryBudget& memory);

// A picture file as a printer draws it at its own resolution: a bitmap at its own pixels, a
// metafile or an SVG as lines and shapes.
struct PictureDrawing {
    enum class Kind { Bitmap, Metafile, Svg };
    PictureLoad status = PictureLoad::Unreadable;
    Kind kind = Kind::Bitmap;
    QImage image;       // Bitmap: the picture as loadPicture gives it
    QPicture metafile;  // Metafile: what it draws (recordWmf), within (0, 0) to `size`
    QSize size;         // Metafile
    QByteArray svg;     // Svg: the text as checkSvg writes it out, for Qt's SVG renderer
};

// Reads the file at `path` as loadPicture does, with the same checks, limits and budgets, for a
// print that draws it at the printer's resolution. A metafile is played into a drawing rather
// than an image; an SVG is checked and kept as text, to be drawn at whatever size the print asks.
// `decoded`, when not null, is the file's picture as loadPicture read it (status Ok) a moment
// before: a bitmap takes it rather than being decoded once more.
PictureDrawing loadPictureDrawing(const QString& path, PlayBudget& budget, MemoryBudget& memory,
                                  const QImage& decoded = QImage());

}  // namespace pomelda
