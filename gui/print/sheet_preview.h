#pragma once
// One sheet of a print run as it will come out of the printer, drawn on the screen: the paper at
// its size, the composer's cards where that printer puts them, the border it cannot print on
// shaded, and the outlines of the card stock's pre-cut slots over it all, so that whatever lands
// off its slot shows.
//
// The cards are drawn by the print run itself onto the Qt printer surface, painting into a
// picture of the page while a device of the printer's resolution measures the text, so that the
// preview and the print place every string alike. When every slot prints the same card moved
// (slotsPrintAlike), the card is drawn once and stamped into each slot.

#include "core/base/units.h"
#include "core/layout/model.h"
#include "core/print/composer.h"
#include "core/print/merge_print.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>

#include <memory>
#include <vector>

class QPdfWriter;

namespace pomelda {

// What the preview needs of the printer, taken from it once.
struct PreviewPrinter {
    // The page: its size and minimum margins (the printable area), turned as `upright` says
    // whatever the layout says: a print run turns it so.
    QPageLayout layout;
    QPageLayout::Orientation upright = QPageLayout::Portrait;  // the paper's own orientation
    int resolution = 1200;                                     // dpi, of the device that measures text
    bool monochrome = false;
    // The printer prints to the page's edges (a PDF file): no border.
    bool wholePage = false;
};

// Where everything lies on the paper, in twips from its top-left corner.
struct SheetLayout {
    TwipsRect paper;
    // The printer's drawing origin: the profile's offsets from the paper's corner.
    TwipsPoint origin;
    // What the printer can print: its printable size, from the drawing origin.
    TwipsRect printable;
    // How the printer stretches what it is sent: the inverse of the profile's scale correction,
    // so that a corrected print lands as designed.
    float stretchX = 1;
    float stretchY = 1;
    // The pre-cut slots, slot i at index i: the gross margins from the paper's edge, one pitch a
    // column and a row, the card's size.
    std::vector<TwipsRect> slotRects;
};

// The layout of the page of `side`: the back page has the back offsets for its origin (the
// front's when the profile has none) and the slots of the sheet as seen from its back.
SheetLayout sheetLayout(const State& st, const PreviewPrinter& printer, Side side = Side::Front);

class QtPrinterSurface;

// Draws the sheets of one preview on `st`, the preview's own copy of the state, and `view`, both
// kept by the caller for the painter's life. Every sheet of a run prints alike (each from slot
// 0), so one picture serves them all. The text is measured on one device for all the pictures it
// draws, and each face and text is measured once.
class SheetPainter {
public:
    // A crowded card's strings are drawn on `threads` threads; by default as many as the
    // machine has cores, at most four (none on one core). The sheet's page of `side` is drawn:
    // `st` must show that face (showSide), and `view` show it too.
    SheetPainter(State& st, CardView& view, const PreviewPrinter& printer, int threads = -1, Side side = Side::Front);
    ~SheetPainter();
    SheetPainter(const SheetPainter&) = delete;
    SheetPainter& operator=(const SheetPainter&) = delete;

    const SheetLayout& layout() const { return layout_; }

    // The sheet's picture at `dpi` (the paper's corner at pixel (0, 0), white paper): one sheet
    // of the run, printed alone as the run prints each (every slot from 0, the page ended). With
    // `guides`, the border the printer cannot print on is shaded and the slots are outlined.
    QImage draw(double dpi, bool guides);

    // The sheets are those of the merged run `merge` (null for none, every sheet alike), kept
    // by the caller for the painter's life: each sheet shows the rows of its own slots, each
    // card drawn in its slot.
    void setMerge(const MergePrint* merge) { merge_ = merge; }
    // Which sheet of a merged run the next picture shows, from 0.
    void setSheet(int sheet) { sheet_ = sheet; }

    // How the last picture was drawn: its cards stamped from one (or each drawn), and that one's
    // strings in blocks on the threads.
    bool stamped() const { return stamped_; }
    bool threaded() const { return threaded_; }

private:
    class Threads;

    // Draws the card of slot 0 once and stamps it into every slot; false, with nothing drawn,
    // when the picture that needs would hold too many pixels.
    bool stampCards(QImage& image, const QTransform& toPixels, const QRectF& printable, double perTwip);
    // Draws the card of slot 0 on `card`, through `onCard`: a crowded card's strings in blocks
    // on the threads, each block on a picture of its own, laid over each other in the order of
    // the strings with the lines and pictures last, so that the stacking is the one a single
    // pass gives.
    void drawCard(QImage& card, const QTransform& onCard);

    State& st_;
    CardView& view_;
    Side side_;
    PreviewPrinter printer_;
    SheetLayout layout_;
    QBuffer nowhere_;
    std::unique_ptr<QPdfWriter> measure_;
    std::unique_ptr<QtPrinterSurface> surface_;
    std::unique_ptr<Threads> threads_;
    const MergePrint* merge_ = nullptr;
    int sheet_ = 0;
    bool stamped_ = false;
    bool threaded_ = false;
    int threadCount_ = 0;
};

// One picture of a sheet by a painter of its own (see SheetPainter::draw).
QImage drawSheet(State& st, CardView& view, const PreviewPrinter& printer, double dpi, bool guides);

// The colour of the slot outlines.
inline constexpr QRgb SlotOutlineColor = 0xFF0078D7;

}  // namespace pomelda
