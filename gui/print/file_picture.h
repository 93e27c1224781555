#pragma once
// A picture item's own file as the Qt surface prints it sharp: a bitmap at its own pixels, a
// metafile or an SVG as lines and shapes, into the box its screen pixels would cover.

#include "core/print/printer_surface.h"
#include "gui/pictures/picture_loader.h"
#include "gui/pictures/picture_set.h"
#include "gui/pictures/wmf.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

#include <map>
#include <memory>

class QPainter;
class QSvgRenderer;

namespace pomelda {

class QtFilePicture : public FilePicture {
public:
    // `drawing` must have been read (status Ok).
    explicit QtFilePicture(PictureDrawing drawing);
    ~QtFilePicture() override;
    QtFilePicture(const QtFilePicture&) = delete;
    QtFilePicture& operator=(const QtFilePicture&) = delete;

    bool isVectors() const { return drawing_.kind != PictureDrawing::Kind::Bitmap; }
    // A bitmap's own pixels; null for vectors.
    const QImage& pixels() const { return drawing_.image; }
    // Draws the vectors stretched to `box`, in the painter's coordinates, and nothing outside it.
    // Leaves the painter as it found it.
    void drawVectors(QPainter& p, const QRectF& box) const;
    // What one drawing of the vectors writes, in bytes as a QPicture records it (the bitmaps a
    // metafile holds included): a printer writes that much again for every card. 0 for a bitmap;
    // beyond any budget for vectors that memory could not record.
    qint64 vectorBytes() const { return vectorBytes_; }

private:
    qint64 measureVectors() const;

    PictureDrawing drawing_;
    std::unique_ptr<QSvgRenderer> svg_;
    qint64 vectorBytes_ = 0;
};

// What a bitmap prints as in a box of `box` printer pixels: its own pixels, scaled down smoothly
// to the box only where it holds more. As on the card, a pixel shows its colour over white; one
// the picture covers less than half of, and one that shows light grey, is transparent (nothing
// prints there). Null when no pixel prints, or when memory for it could not be had; `outOfMemory`
// then tells which.
QImage printedPixels(const QImage& file, QSize box, bool* outOfMemory = nullptr);

// The files of one print, each read once however many items and cards show it, within one
// print's budgets of metafile play time and picture memory.
class FilePictures {
public:
    // `playBudgetMs`: the metafile play time of the whole print.
    explicit FilePictures(int playBudgetMs = kRefreshPlayBudgetMs) : play_(playBudgetMs) {}

    // The picture of the file at `path`; null when it is not there or cannot be read. `decoded`:
    // the file's picture as loadPicture gave it, when the caller has it (loadPictureDrawing).
    std::shared_ptr<const FilePicture> get(const QString& path, const QImage& decoded = QImage());

private:
    PlayBudget play_;
    MemoryBudget memory_{kLayoutPictureBytes};
    std::map<QString, std::shared_ptr<const FilePicture>> byPath_;
};

}  // namespace pomelda
