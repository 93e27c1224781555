/*
 * Converts twip rectangles to pixels, and measures, lays out and draws one-line texts. Horizontal
 * text goes through withInstalledFace both when measured and when laid out, so its advance and its
 * glyphs come from the same face. Nothing is kept here: the caller holds the glyph runs and may
 * draw them again for other areas.
 */
#include "widgets/design/preview_elements.h"

#include "gui/fonts/fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace pomelda {

QRect toPixels(const ScreenScale& scale, const QRectF& r)
{
    const int x = scale.toPixelsX(r.left());
    const int y = scale.toPixelsY(r.top());
    // The width is the distance between the rounded edges. At 15 twips to the pixel, left 20 and
    // width 20 give edges 1 and 3, so 2 pixels, where 20 twips rounded alone would give 1.
    const int w = scale.toPixelsX(double(r.left()) + r.width()) - x;
    const int h = scale.toPixelsY(double(r.top()) + r.height()) - y;
    return {x, y, std::max(w, 0), std::max(h, 0)};
}

QSizeF labelTextSize(const QString& text, const QFont& font, LabelFlow flow, const QPaintDevice* device)
{
    if (flow.vertical) {
        return layOutVertical(text, font, device->logicalDpiY(), flow.uprightNumbers).size;
    }
    const QFontMetricsF fm(withInstalledFace(font), device);
    return {fm.horizontalAdvance(text), fm.height()};
}

QList<QGlyphRun> layOutText(const QString& text, const QFont& font)
{
    QTextLayout layout(text, withInstalledFace(font));
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setPosition({0, 0});
    }
    layout.endLayout();
    return layout.glyphRuns();
}

void drawLaidOutText(QPainter& p, QPointF topLeft, const QList<QGlyphRun>& glyphs, const QRect& area)
{
    for (const QGlyphRun& run : glyphs) {
        const QList<QPointF> at = run.positions();
        if (at.isEmpty()) {
            continue;
        }
        // A glyph's ink stays within an em left of its origin and two right of it, italics and
        // accents included.
        const double em = std::max(1.0, run.rawFont().pixelSize());
        // Bounds for glyph origins, relative to the text's left edge. For an area over pixels 100
        // to 149, a text at 40 and an em of 10, origins from 40 to 120 are kept.
        const double left = area.left() - topLeft.x() - 2 * em;
        const double right = area.right() + 1 - topLeft.x() + em;
        qsizetype first = 0;
        while (first < at.size() && at[first].x() < left) {
            ++first;
        }
        qsizetype last = at.size();
        // Trimming works from the two ends only, so a glyph out of order in the middle is drawn
        // needlessly rather than lost.
        while (last > first && at[last - 1].x() > right) {
            --last;
        }
        if (first == 0 && last == at.size()) {
            p.drawGlyphRun(topLeft, run);
        } else if (first < last) {
            QGlyphRun part(run);
            // Indexes and positions pair up one to one, so both are cut to the same range.
            part.setGlyphIndexes(run.glyphIndexes().mid(first, last - first));
            part.setPositions(at.mid(first, last - first));
            p.drawGlyphRun(topLeft, part);
        }
    }
}

}  // namespace pomelda
