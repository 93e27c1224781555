#pragma once
// The elements of the card preview: light objects the preview paints in one pass, not widgets.
// Each keeps its place in twips as floats and is drawn at the nearest pixels, so that reading a
// place back gives exactly what was set: a refresh or a click never moves an item.

#include "core/base/units.h"
#include "core/design/hit_test.h"
#include "gui/fonts/vertical_text.h"

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <cstdint>

class QPainter;

namespace pomelda {

// The screen's scale for a widget: 1440 / its logical DPI twips to the pixel.
inline ScreenScale scaleOf(const QWidget& w)
{
    return {1440.0 / w.logicalDpiX(), 1440.0 / w.logicalDpiY()};
}

// The pixels of a rectangle in twips of the client area. Both edges are rounded, so that
// neighbouring elements meet without gaps.
QRect toPixels(const ScreenScale& scale, const QRectF& twips);

// How a label's text runs: across, as a string does, or top to bottom (縦書き), with numbers of
// one or two digits upright side by side (縦中横).
struct LabelFlow {
    bool vertical = false;
    bool uprightNumbers = false;
    friend bool operator==(const LabelFlow&, const LabelFlow&) = default;
};

// The advance and height of a label's text, in pixels of `device`: across, the text's advance and
// the font's height; top to bottom, its column's width and length.
QSizeF labelTextSize(const QString& text, const QFont& font, LabelFlow flow, const QPaintDevice* device);

// How Label1(i) looks: a one-line text with a transparent background. Its place and size are
// in the preview's hit boxes.
struct LabelLook {
    QString text;
    QFont font;
    QColor color;
    LabelFlow flow;
    // The device resolution it is measured and laid out at: a vertical text is laid out for it.
    double dpi = 96;
    QSizeF textSize;  // the text's advance and height, in pixels
    // The same in twips as measured, which a refresh of the same text in the same font takes
    // over instead of measuring again.
    float advanceTwips = 0;
    float heightTwips = 0;
    bool measured = false;
    // The point size the font is realised at, when the measurement gave it; 0 otherwise.
    qreal realised = 0;
    QRect pixels;  // the label at the nearest pixels
    QRect ink;     // what its painting may cover, a little more than `pixels`
    // The text laid out for drawing, made at the first paint that needs it and kept until the
    // text or the font changes.
    QList<QGlyphRun> layout;
    VerticalText vertical;  // the same for a text written top to bottom
    bool laidOut = false;
};

// The glyphs of a one-line text in `font`, placed from the text's top-left corner. Drawn with
// drawLaidOutText, they paint what QPainter::drawText would, without looking the font up again
// at every paint.
QList<QGlyphRun> layOutText(const QString& text, const QFont& font);
// Draws the glyphs that may reach `area` (in the painter's coordinates): a paint of a narrow
// strip through a long text draws only the few glyphs in it.
void drawLaidOutText(QPainter& p, QPointF topLeft, const QList<QGlyphRun>& glyphs, const QRect& area);

// How pic1(i) looks: a picture stretched to its box; a box with no picture yet shows a grey
// dashed frame.
struct PictureLook {
    QImage image;
    QRect pixels;
};

// Lin1(i): a straight line, geometry in twips.
struct LineElement {
    TwipsPoint p1;
    TwipsPoint p2;
    int width = 1;      // screen pixels
    int32_t color = 0;  // red + 256 x green + 65536 x blue
    bool visible = false;
    QRect ink;  // what its painting may cover
};

}  // namespace pomelda
