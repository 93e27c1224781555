#pragma once
// How a sheet held turned a quarter lies on the page the printer takes upright.
//
// A sheet of upright cards is held with its long side across (Document::Landscape), and its
// margins, columns and rows are measured so. The printer still takes the paper upright, so the
// whole sheet is turned a quarter clockwise onto the page: the sheet's top edge runs down the
// page's right edge, and the sheet's left edge along the page's top edge (the edge that goes
// into the printer first). Every mark is placed on the sheet as for any sheet and then turned,
// at one place: the surface is given the page's turn, and applies it to everything it draws.

#include "core/base/units.h"

namespace pomelda {

struct Document;
struct PrinterOffsets;

// A map of points in printer twips from the drawing origin: a point (x, y) as the composer
// places it on the sheet goes to (xx x + xy y + dx, yx x + yy y + dy) on the page. The four
// factors are 1, 0 or -1: none, or a quarter turn either way.
struct PageTurn {
    int xx = 1;
    int xy = 0;
    int yx = 0;
    int yy = 1;
    double dx = 0;
    double dy = 0;

    // Whether the sheet is turned at all: otherwise every point stays where it is.
    bool turned() const { return !(xx == 1 && xy == 0 && yx == 0 && yy == 1 && dx == 0 && dy == 0); }
    TwipsPoint point(TwipsPoint p) const;
    // The box that a box of the sheet covers on the page.
    TwipsRect box(const TwipsRect& r) const;
    // The map from the page back onto the sheet.
    PageTurn inverse() const;
    friend bool operator==(const PageTurn&, const PageTurn&) = default;
};

// The sheet held turned, as the user sees it: its width across (the paper's long side) and its
// height (the short side), in mm. A sheet held upright is the paper as it is.
struct HeldSheet {
    float width = 0;
    float height = 0;
};
HeldSheet heldSheet(const Document& d);

// The turn of the document's sheet onto the page, with the printer's offsets as the composer
// has subtracted them: none for a sheet held upright. For a sheet held turned, a point of the
// sheet at (x, y) from the paper's corner lands at (H - y, x) from the page's corner (H: the
// sheet's height as held), and both are measured net of the offsets, which belong to the page
// as the printer takes it.
PageTurn pageTurn(const Document& d, const PrinterOffsets& offsets);

}  // namespace pomelda
