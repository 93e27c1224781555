#pragma once
// The one seam between the program and the printer. Every coordinate is in printer twips from
// the drawing origin, the top-left corner of the printer's printable area, x to the right and y
// downwards. A document starts with the first drawing and ends with endDoc().
//
// The program draws on a QPainter over a QPrinter (the system's print service, or a PDF file);
// tests draw on RecordingSurface, which keeps every call.

#include "core/base/units.h"
#include "core/print/page_turn.h"
#include "core/print/pixel_grid.h"

#include <cstdint>
#include <memory>
#include <string>

namespace pomelda {

// A picture as the squares it prints as: `width` x `height` squares of `squareWidth` x
// `squareHeight` twips, the first with its top-left corner at `origin`, row by row, square
// (column, row) showing pixel (column, row) of `pixels`. A square that is not drawn (light grey
// on the screen, or where the card shows through the picture) is left out; the others are filled
// with their colour value (red + 256 x green + 65536 x blue). Every card of a run that shows the
// same picture at the same size shares one grid, so a surface may keep what it made of it.
struct SquarePicture {
    TwipsPoint origin;
    int32_t squareWidth = 0;
    int32_t squareHeight = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::shared_ptr<const PixelGrid> pixels;  // at least width x height

    int32_t colorAt(int32_t column, int32_t row) const { return pixels->at(column, row); }
    bool drawnAt(int32_t column, int32_t row) const { return pixels->drawnAt(column, row); }
    // The square of a column and row, in printer twips.
    TwipsRect square(int32_t column, int32_t row) const
    {
        return {origin.x + static_cast<float>(column) * squareWidth, origin.y + static_cast<float>(row) * squareHeight,
                static_cast<float>(squareWidth), static_cast<float>(squareHeight)};
    }
};

// A picture's own file, as a surface that can draw it at its own resolution holds it: the
// file's pixels, or its vectors. The core passes it on without looking inside; the surface that
// understands it (the Qt surface) draws it, any other falls back to the squares.
class FilePicture {
public:
    virtual ~FilePicture() = default;
};

// A picture to be printed from its file, into the box its squares cover: the same origin and
// the same width x height squares of squareWidth x squareHeight twips. The squares are what
// prints on a surface that cannot draw the file.
struct SharpPicture {
    SquarePicture squares;
    std::shared_ptr<const FilePicture> file;  // never null

    TwipsRect box() const
    {
        return {squares.origin.x, squares.origin.y, static_cast<float>(squares.width) * squares.squareWidth,
                static_cast<float>(squares.height) * squares.squareHeight};
    }
};

class PrinterSurface {
public:
    virtual ~PrinterSurface() = default;

    // The job's settings.
    // The title of the documents begun from now on: the print service names each job by it.
    virtual void setTitle(const std::string&) {}
    virtual void setPortrait() = 0;
    virtual void setHighQuality() = 0;
    virtual void setScaleTwips() = 0;

    // The current font (size in points) and text colour; later text and text widths use them.
    virtual void setFont(const std::string& name, float size, bool bold, bool italic) = 0;
    virtual void setTextColor(int32_t color) = 0;
    // Whether the printer prints in monochrome (then text is printed black).
    virtual bool isMonochrome() const = 0;

    // The current position: the next text's top-left corner.
    virtual void setCurrentX(float x) = 0;
    virtual void setCurrentY(float y) = 0;
    virtual float currentX() const = 0;
    virtual float currentY() const = 0;
    // Prints one line of text at the current position in the current font and colour.
    virtual void print(const std::string& text) = 0;
    // The width of `text` in the current font, in twips, as the printer draws it.
    virtual float textWidth(const std::string& text) = 0;
    // Prints `text` written top to bottom (縦書き), its column's top-left corner at the current
    // position, in the current font and colour: upright in the face's vertical forms, the runs of
    // horizontal scripts turned a quarter clockwise, and with `uprightNumbers` numbers of one or
    // two digits upright side by side (core/print/vertical_runs.h). A surface that cannot shape
    // vertical text keeps this one, which prints the characters one below the other, each a line
    // of its own through print(): a vertical string is never printed across.
    virtual void printVertical(const std::string& text, bool uprightNumbers);
    // The width of that column in the current font, in twips: what an aligned vertical string is
    // placed by. This one answers the widest of the characters as print() lays them across.
    virtual float verticalWidth(const std::string& text, bool uprightNumbers);

    // The pen width in printer pixels for the lines that follow (1 unless set).
    virtual void setPenWidth(int pixels) = 0;
    // A straight line between two points, in a colour, with the current pen width.
    virtual void line(TwipsPoint from, TwipsPoint to, int32_t color) = 0;
    // A rectangle filled with a colour, border and inside alike.
    virtual void fillRect(const TwipsRect& r, int32_t color) = 0;
    // Every drawn square of a picture; exactly what fillRect would draw square by square.
    virtual void squares(const SquarePicture& picture) = 0;
    // A picture from its own file into its squares' box, at the printer's resolution; a surface
    // that cannot draw files prints the squares. False when the surface would not draw this file
    // (it is beyond what the surface writes of files in a run) and printed the squares instead.
    virtual bool sharpPicture(const SharpPicture& picture)
    {
        squares(picture.squares);
        return true;
    }

    // How the sheet lies on the page drawn on, from the next mark on: every position given from
    // then on is a point of the sheet, which lands where `turn` maps it, and text and pictures
    // stand turned with it. The composer gives it for every card; it stays the same on a page.
    // A surface that draws applies it to every mark; none turns nothing.
    virtual void setPageTurn(const PageTurn& turn) { static_cast<void>(turn); }

    // The printable area in twips from the drawing origin: (0, 0) and the size of what the
    // printer can print on the page it prints next.
    virtual TwipsRect printableArea() = 0;

    // Ends the document: what was drawn goes to the printer as one job (one page).
    virtual void endDoc() = 0;

    // Ends the page and goes on with the next page of the same document: the back of a sheet
    // printed on both faces, which must reach the printer in one job with its front. A surface
    // that cannot hold pages of one document ends the document.
    virtual void newPage() { endDoc(); }
    // Whether the documents begun from now on are asked of the printer as two-sided, the paper
    // turned about its long edge; false gives back what the printer had before.
    virtual void setTwoSided(bool) {}
};

}  // namespace pomelda
