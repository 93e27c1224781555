#pragma once
// A string written top to bottom (縦書き), shaped and laid out for drawing: the one place where
// the card preview, the print preview and the printer lay out a vertical string, so that the
// three show the same glyphs at the same places. HarfBuzz shapes its upright runs top to bottom
// with the face's vertical forms (the OpenType features vert and vrt2: ー, 〜, 「」, （）, 、 and 。
// take their vertical shapes and places); where the face has no vertical form, the ordinary glyph
// stands upright. The runs of horizontal scripts are laid across and turned a quarter clockwise,
// and numbers that stand side by side (縦中横) are laid across upright in one character's place;
// which run is which is core/print/vertical_runs.h. The glyphs are drawn with QRawFont and
// QGlyphRun, which keep them text on a PDF page.
//
// A layout holds the font engines of the thread that made it: it is made, drawn and let go on
// one thread.

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace pomelda {

struct VerticalText {
    struct Run {
        QGlyphRun glyphs;     // glyph positions from `origin`, as drawn before a turn
        QPointF origin;       // from the column's top-left corner
        bool turned = false;  // turned a quarter clockwise about `origin`
    };
    QList<Run> runs;
    // The column: its width (the face's ascent and descent, or the widest numbers side by side)
    // and its length, from the top of the first character to the bottom of the last.
    QSizeF size;
};

// `text` in `font` (a Windows face name stands for the installed face, as withInstalledFace has
// it), on a device of `dpi` dots per inch, in that device's pixels.
VerticalText layOutVertical(const QString& text, const QFont& font, double dpi, bool uprightNumbers);

// Draws `text` with its column's top-left corner at `topLeft`, in the painter's pen colour.
void drawVertical(QPainter& p, QPointF topLeft, const VerticalText& text);

// Whether the face `font` stands for has vertical forms (a vert or vrt2 feature).
bool hasVerticalForms(const QFont& font);

}  // namespace pomelda
