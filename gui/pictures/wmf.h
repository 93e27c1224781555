#pragma once
// Windows metafiles (.wmf), which Qt cannot read. libwmflite parses and plays the records; we
// paint what it reports through a QPainter, and draw the text ourselves so that Japanese strings
// (code page 932 bytes) come out in a Japanese face. Three units do the work: wmf_records (the
// checks every record passes before it is played), wmf_bitmaps (the bitmaps inside records) and
// wmf_player.cpp (libwmflite with our QPainter callbacks, and the functions below).

#include <QByteArray>
#include <QImage>
#include <QPicture>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace pomelda {

// The play time of a metafile played on its own.
constexpr int kPlayBudgetMs = 10'000;

// The time metafiles may take to play, shared by every play it is handed to: each play takes
// the time it used, a play that would run past what is left is stopped, and once it is spent
// nothing more is played.
class PlayBudget {
public:
    explicit PlayBudget(int ms) : remainingNs_(qint64(ms) * 1'000'000) {}
    qint64 remainingNs() const { return remainingNs_; }
    bool spent() const { return remainingNs_ <= 0; }
    void spend(qint64 ns) { remainingNs_ -= ns; }

private:
    qint64 remainingNs_;
};

// The reason renderWmf gives when the picture's memory could not be had.
inline constexpr const char* kWmfOutOfMemory = "out of memory for the picture";

// True when the bytes begin like a metafile: the placeable ("Aldus") key, or a plain
// metafile header. Only the first 18 bytes are looked at.
bool looksLikeWmf(const QByteArray& head);

// Renders a metafile onto a transparent image at its natural size: a placeable metafile at
// 96 pixels per inch of its bounding box, a plain one (which carries no size) at libwmf's
// estimate, kept between 256 and 1024 pixels on the longer side. The picture's frame is the
// window the metafile sets up (else the placeable box, else the drawing's extent), stretched to
// the image. The size is capped at 10000 pixels a side and 256 MB. The image is Format_ARGB32.
//
// Returns a null image and sets *error when the bytes are not a metafile we can play safely:
// a damaged header, a record that runs past the end, counts that do not fit their record,
// object numbers outside the object table, or too many records; and when the play would take
// more than is left of `budget` (it is stopped there), or nothing is left of it (it is not
// started). The time used, the record checks included, is taken from `budget`.
// Text needs a QGuiApplication (fonts); without one, strings are skipped. When `texts` is given,
// every string drawn is appended to it, decoded.
QImage renderWmf(const QByteArray& bytes, PlayBudget& budget, QString* error = nullptr, QStringList* texts = nullptr);

// The same with a budget of its own, kPlayBudgetMs.
QImage renderWmf(const QByteArray& bytes, QString* error = nullptr, QStringList* texts = nullptr);

// A metafile as lines and shapes, for a printer that draws it at its own resolution: what
// renderWmf paints, recorded in `picture` within (0, 0) to `size`, the image renderWmf would make.
// Light grey is left out (pens, brushes, text and the pixels of its bitmaps of that colour draw
// nothing), as it is of a picture's pixels on paper, and a line of the thinnest pen is one pixel
// of that size wide.
struct WmfDrawing {
    QPicture picture;
    QSize size;
};

// Plays the metafile as renderWmf does, into a drawing. Nothing, with *error set, where
// renderWmf would give a null image.
std::optional<WmfDrawing> recordWmf(const QByteArray& bytes, PlayBudget& budget, QString* error = nullptr);

}  // namespace pomelda
