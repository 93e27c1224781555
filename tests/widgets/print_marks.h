#pragma once
// Printed pages as the tests look at them: poppler's pdfinfo counts the pages of a PDF file and
// pdftoppm renders one in grey, in which the marks (pixels darker than the paper) are found.
// At 144 dpi a rendered pixel is 10 twips, so a mark's place in twips reads off directly.
//
// The marks layout: a 2 x 2 sheet whose card holds one vertical and one horizontal black line,
// with a printer profile of its own offsets, so that every term of the composer's placement
// shows on the page; and the check that a rendered page shows those lines where the composer
// puts them, and nothing else. Likewise for the outline of the sheet's slots, which is measured
// at the printer's own resolution.

#include "core/base/units.h"
#include "gui/print/qt_surface.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPdfWriter>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace pomelda::test {

inline constexpr int RenderDpi = 144;
inline constexpr double TwipsPerRenderedPixel = 1440.0 / RenderDpi;

// Whether poppler's tools are there (scripts/deps test installs them).
inline bool havePopplerTools()
{
    return !QStandardPaths::findExecutable("pdfinfo").isEmpty() &&
           !QStandardPaths::findExecutable("pdftoppm").isEmpty();
}

// The number of pages of `pdf`, or -1 when pdfinfo cannot read it.
inline int pdfPageCount(const QString& pdf)
{
    QProcess p;
    p.start("pdfinfo", {pdf});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        return -1;
    }
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)\\s*$"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The size of every page of `pdf` in points, as pdfinfo gives them; empty when it cannot read it.
inline QList<QSizeF> pdfPageSizes(const QString& pdf)
{
    QProcess p;
    p.start("pdfinfo", {"-f", "1", "-l", "100000", pdf});
    QList<QSizeF> sizes;
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        return sizes;
    }
    QRegularExpressionMatchIterator m =
        QRegularExpression(QStringLiteral("^Page\\s+\\d+\\s+size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                           QRegularExpression::MultilineOption)
            .globalMatch(QString::fromUtf8(p.readAllStandardOutput()));
    while (m.hasNext()) {
        const QRegularExpressionMatch page = m.next();
        sizes << QSizeF(page.captured(1).toDouble(), page.captured(2).toDouble());
    }
    return sizes;
}

// Page `page` (from 1) of `pdf` rendered in grey at RenderDpi, the paper's corner at pixel
// (0, 0); a null image when it cannot be rendered.
inline QImage renderPdfPage(const QString& pdf, int page = 1)
{
    QTemporaryDir out;
    if (!out.isValid()) {
        return {};
    }
    const QString prefix = out.filePath("page");
    QProcess p;
    p.start("pdftoppm", {"-r", QString::number(RenderDpi), "-gray", "-f", QString::number(page), "-l",
                         QString::number(page), "-singlefile", pdf, prefix});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        return {};
    }
    QImage img(prefix + ".pgm");
    return img.convertToFormat(QImage::Format_Grayscale8);
}

// The bounding box of the marks (pixels darker than `threshold`) within `area` of the page;
// empty when there is none.
inline QRect marksWithin(const QImage& page, QRect area, int threshold = 160)
{
    area = area.intersected(page.rect());
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar* row = page.constScanLine(y);
        for (int x = area.left(); x <= area.right(); ++x) {
            if (row[x] < threshold) {
                box = box.united(QRect(x, y, 1, 1));
            }
        }
    }
    return box;
}

inline QRect marksOf(const QImage& page)
{
    return marksWithin(page, page.rect());
}

// Twips to rendered pixels.
inline double px(double twips)
{
    return twips / TwipsPerRenderedPixel;
}

// The pixels around a stretch from (x1, y1) to (x2, y2) twips, `margin` pixels either side.
inline QRect around(double x1, double y1, double x2, double y2, int margin)
{
    const QRect r(QPoint(static_cast<int>(px(std::min(x1, x2))), static_cast<int>(px(std::min(y1, y2)))),
                  QPoint(static_cast<int>(px(std::max(x1, x2))), static_cast<int>(px(std::max(y1, y2)))));
    return r.adjusted(-margin, -margin, margin, margin);
}

// ---- The marks layout ----------------------------------------------------------------------

inline constexpr float MarksTopMargin = 20, MarksLeftMargin = 20, MarksAdjustY = 1, MarksAdjustX = 2;
inline constexpr float MarksWidth = 91, MarksHeight = 55, MarksGapX = 5, MarksGapY = 3;
inline constexpr int MarksColumns = 2, MarksRows = 2;

struct Segment {
    float x1, y1, x2, y2;  // twips
};
// The two line items, in twips of the main window.
inline constexpr Segment MarksVertical{1200, 700, 1200, 1900};
inline constexpr Segment MarksHorizontal{800, 2500, 3800, 2500};

// The layout file's lines (UTF-8, for TestFolder::writeSjis) and the profile's.
inline std::vector<std::string> marksLayoutLines()
{
    return {"上余白=20",    "左余白=20",          "ラベル幅=91",        "ラベル高さ=55", "列数=2",
            "行数=2",       "横方向ﾗﾍﾞﾙ間余白=5", "縦方向ﾗﾍﾞﾙ間余白=3", "直線1X1=1200",  "直線1Y1=700",
            "直線1X2=1200", "直線1Y2=1900",       "直線1太さ=3",        "直線1色=0",     "直線2X1=800",
            "直線2Y1=2500", "直線2X2=3800",       "直線2Y2=2500",       "直線2太さ=3",   "直線2色=0"};
}
inline std::vector<std::string> marksProfileLines()
{
    return {"上余白=1", "左余白=2"};
}

// Where the composer draws the line items of slot `slot`, in printer twips from the drawing
// origin: the sheet origin with its fixed 1.5 mm and 0.5 mm, the slot's column and row, the
// line ends moved by 200 and 90 twips, and a horizontal line shortened 4 % at its right end.
inline std::vector<Segment> composedLines(int slot)
{
    const float OX = (MarksLeftMargin - MarksAdjustX + 1.5f) * TwipPerMm;
    const float OY = (MarksTopMargin - MarksAdjustY + 0.5f) * TwipPerMm;
    const float x0 = OX + static_cast<float>(slot % MarksColumns) * (MarksWidth + MarksGapX) * TwipPerMm;
    const float y0 = OY + static_cast<float>(slot / MarksColumns) * (MarksHeight + MarksGapY) * TwipPerMm;
    std::vector<Segment> lines;
    for (const Segment& s : {MarksVertical, MarksHorizontal}) {
        Segment p{x0 + s.x1 - 200, y0 + s.y1 - 90, x0 + s.x2 - 200, y0 + s.y2 - 90};
        if (p.y1 == p.y2) {
            p.x2 -= std::abs(p.x2 - p.x1) * 0.04f;
        }
        lines.push_back(p);
    }
    return lines;
}

// Checks that `page` shows exactly `lines` (twips from the drawing origin, which lies `origin`
// twips from the paper's corner): each horizontal or vertical line where it belongs, within
// about a pixel, and no mark elsewhere.
inline void checkLines(const QImage& page, const std::vector<Segment>& lines, TwipsPoint origin = {})
{
    std::vector<QRect> areas;
    const auto near = [](double got, double want) { return std::abs(got - want) <= 1.5; };
    for (Segment s : lines) {
        s = {s.x1 + origin.x, s.y1 + origin.y, s.x2 + origin.x, s.y2 + origin.y};
        const QRect area = around(s.x1, s.y1, s.x2, s.y2, 6);
        areas.push_back(area);
        const QRect m = marksWithin(page, area);
        const QString where = QString("line (%1, %2)-(%3, %4) twips on the paper, drawn at pixels (%5, %6)-(%7, %8)")
                                  .arg(s.x1)
                                  .arg(s.y1)
                                  .arg(s.x2)
                                  .arg(s.y2)
                                  .arg(m.left())
                                  .arg(m.top())
                                  .arg(m.right() + 1)
                                  .arg(m.bottom() + 1);
        QVERIFY2(!m.isEmpty(), qPrintable("nothing drawn near the " + where));
        const QRectF mark(m);
        if (s.x1 == s.x2) {
            QVERIFY2(near(mark.center().x(), px(s.x1)), qPrintable(where));
            QVERIFY2(near(mark.top(), px(s.y1)) && near(mark.bottom(), px(s.y2)), qPrintable(where));
        } else {
            QVERIFY2(near(mark.center().y(), px(s.y1)), qPrintable(where));
            QVERIFY2(near(mark.left(), px(s.x1)) && near(mark.right(), px(s.x2)), qPrintable(where));
        }
    }
    int stray = 0;
    QPoint first;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (page.constScanLine(y)[x] < 160 &&
                std::none_of(areas.begin(), areas.end(), [&](const QRect& a) { return a.contains(x, y); })) {
                if (stray++ == 0) {
                    first = {x, y};
                }
            }
        }
    }
    QVERIFY2(stray == 0, qPrintable(QString("%1 marks where nothing belongs, the first at pixel (%2, %3)")
                                        .arg(stray)
                                        .arg(first.x())
                                        .arg(first.y())));
}

// Checks that `page` shows the calibration mark of a printable area whose corner lies `origin`
// twips from the paper's: the near L's corner at the origin, the far L's 10 mm inside the area's
// far corner, both as the scales move them, each L's arms 500 twips (scaled) long; nothing else.
// An L is found by the box of its marks, whose corner is the L's corner within about a pixel.
inline void checkCalibrationMark(const QImage& page, TwipsRect printable, float scaleX, float scaleY,
                                 TwipsPoint origin = {})
{
    const double armX = 500.0 * scaleX;
    const double armY = 500.0 * scaleY;
    const double farX = (printable.width - 567.0) * scaleX;
    const double farY = (printable.height - 567.0) * scaleY;
    // Each L's box on the paper: left, top, right, bottom in twips.
    const double boxes[2][4] = {{0, 0, armX, armY}, {farX - armX, farY - armY, farX, farY}};
    const auto near = [](double got, double want) { return std::abs(got - want) <= 1.5; };
    std::vector<QRect> areas;
    for (const auto& b : boxes) {
        const QRect area = around(b[0] + origin.x, b[1] + origin.y, b[2] + origin.x, b[3] + origin.y, 6);
        areas.push_back(area);
        const QRectF m(marksWithin(page, area));
        const QString where = QString("an L of box (%1, %2)-(%3, %4) twips from the origin, drawn at pixels "
                                      "(%5, %6)-(%7, %8)")
                                  .arg(b[0])
                                  .arg(b[1])
                                  .arg(b[2])
                                  .arg(b[3])
                                  .arg(m.left())
                                  .arg(m.top())
                                  .arg(m.right())
                                  .arg(m.bottom());
        QVERIFY2(!m.isEmpty(), qPrintable("nothing drawn for " + where));
        // The pen straddles the lines: its box reaches half a pen beyond them, within a pixel.
        QVERIFY2(near(m.left(), px(b[0] + origin.x)) && near(m.right(), px(b[2] + origin.x)), qPrintable(where));
        QVERIFY2(near(m.top(), px(b[1] + origin.y)) && near(m.bottom(), px(b[3] + origin.y)), qPrintable(where));
    }
    int stray = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (page.constScanLine(y)[x] < 160 &&
                std::none_of(areas.begin(), areas.end(), [&](const QRect& a) { return a.contains(x, y); })) {
                ++stray;
            }
        }
    }
    QVERIFY2(stray == 0, qPrintable(QString("%1 marks where nothing belongs").arg(stray)));
}

// The lines of the marks layout's `cardSlots`.
inline void checkMarks(const QImage& page, const QList<int>& cardSlots, TwipsPoint origin = {})
{
    std::vector<Segment> lines;
    for (int slot : cardSlots) {
        for (const Segment& s : composedLines(slot)) {
            lines.push_back(s);
        }
    }
    checkLines(page, lines, origin);
}

// ---- The outline -----------------------------------------------------------------------------

// Slot `slot` of the marks layout on the printer, in twips from the drawing origin: the pre-cut
// card, whose contents the composer places 1.5 mm right of and 0.5 mm below its corner
// (composedLines), moved by the profile's scales about the origin.
inline TwipsRect marksSlot(int slot, float scaleX = 1, float scaleY = 1)
{
    const float left =
        (MarksLeftMargin - MarksAdjustX + static_cast<float>(slot % MarksColumns) * (MarksWidth + MarksGapX)) *
        TwipPerMm;
    const float top =
        (MarksTopMargin - MarksAdjustY + static_cast<float>(slot / MarksColumns) * (MarksHeight + MarksGapY)) *
        TwipPerMm;
    return {left * scaleX, top * scaleY, MarksWidth * TwipPerMm * scaleX, MarksHeight * TwipPerMm * scaleY};
}

inline std::vector<TwipsRect> marksSlots(float scaleX = 1, float scaleY = 1)
{
    std::vector<TwipsRect> rects;
    for (int i = 0; i < MarksColumns * MarksRows; ++i) {
        rects.push_back(marksSlot(i, scaleX, scaleY));
    }
    return rects;
}

// The pixels `area` of page `page` of `pdf` rendered in grey at `dpi`, the paper's corner at
// pixel (0, 0) of the whole page; a null image when it cannot be rendered. Rendering only a
// strip keeps a page at a printer's resolution small.
inline QImage renderPdfArea(const QString& pdf, int dpi, QRect area, int page = 1)
{
    QTemporaryDir out;
    if (!out.isValid()) {
        return {};
    }
    const QString prefix = out.filePath("area");
    QProcess p;
    p.start("pdftoppm",
            {"-r", QString::number(dpi), "-gray", "-f", QString::number(page), "-l", QString::number(page), "-x",
             QString::number(area.x()), "-y", QString::number(area.y()), "-W", QString::number(area.width()), "-H",
             QString::number(area.height()), "-singlefile", pdf, prefix});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        return {};
    }
    QImage img(prefix + ".pgm");
    return img.convertToFormat(QImage::Format_Grayscale8);
}

// Where a line crosses `strip` (across its width when `acrossX`, else across its height): the
// ink-weighted centre of the pixels that carry ink, in pixels from the strip's edge, and how
// many pixels across carry it.
struct Crossing {
    double centre = -1;
    int inked = 0;
};
inline Crossing crossingOf(const QImage& strip, bool acrossX)
{
    const int n = acrossX ? strip.width() : strip.height();
    const int m = acrossX ? strip.height() : strip.width();
    double weight = 0;
    double moment = 0;
    Crossing c;
    for (int i = 0; i < n; ++i) {
        int ink = 0;
        for (int j = 0; j < m; ++j) {
            ink = std::max(ink, 255 - (acrossX ? strip.constScanLine(j)[i] : strip.constScanLine(i)[j]));
        }
        if (ink > 5) {
            ++c.inked;
            weight += ink;
            moment += ink * (i + 0.5);
        }
    }
    if (weight > 0) {
        c.centre = moment / weight;
    }
    return c;
}

// Checks the outline of the slots `rects` (twips from the drawing origin, which lies `origin` twips
// from the paper's corner) on page `page` of `pdf`, as far as the sides lie within `visible`
// (twips on the paper; the whole page when empty): a printer prints nothing beyond its printable
// area, nor beyond the paper. At `dpi`, the printer's resolution, each side crosses a strip
// through its middle where it belongs within one printer pixel, and at most two pixels thick
// (one printer pixel, or one split between two). At RenderDpi, every side runs from corner to
// corner and nothing else is on the page.
inline void checkOutline(const QString& pdf, const std::vector<TwipsRect>& rects, int dpi, TwipsPoint origin = {},
                         TwipsRect visible = {}, int page = 1)
{
    const QImage whole = renderPdfPage(pdf, page);
    QVERIFY(!whole.isNull());
    if (!(visible.width > 0 && visible.height > 0)) {
        visible = {0, 0, static_cast<float>(whole.width() * TwipsPerRenderedPixel),
                   static_cast<float>(whole.height() * TwipsPerRenderedPixel)};
    }
    // Each side as far as it shows, in twips on the paper.
    struct Side {
        QString name;
        double x1, y1, x2, y2;
    };
    std::vector<Side> sides;
    // Ink may lie anywhere along a side, even beyond the printable area where a printer prints on.
    std::vector<QRect> areas;
    const double vl = visible.left, vt = visible.top, vr = visible.left + visible.width;
    const double vb = visible.top + visible.height;
    for (size_t n = 0; n < rects.size(); ++n) {
        const TwipsRect& r = rects[n];
        const double l = origin.x + r.left, t = origin.y + r.top;
        const double rt = l + r.width, b = t + r.height;
        const QString slot = QString("slot %1, ").arg(n);
        for (const Side& s : {Side{slot + "left", l, t, l, b}, Side{slot + "right", rt, t, rt, b},
                              Side{slot + "top", l, t, rt, t}, Side{slot + "bottom", l, b, rt, b}}) {
            areas.push_back(around(s.x1, s.y1, s.x2, s.y2, 2));
            const Side shown{s.name, std::max(s.x1, vl), std::max(s.y1, vt), std::min(s.x2, vr), std::min(s.y2, vb)};
            if (shown.x1 <= shown.x2 && shown.y1 <= shown.y2) {
                sides.push_back(shown);
            }
        }
    }

    const double perTwip = dpi / 1440.0;
    const int reach = static_cast<int>(std::lround(TwipPerMm * perTwip));  // a millimetre either side
    const QRect visiblePixels(
        QPoint(static_cast<int>(std::ceil(vl * perTwip)), static_cast<int>(std::ceil(vt * perTwip))),
        QPoint(static_cast<int>(vr * perTwip) - 1, static_cast<int>(vb * perTwip) - 1));
    for (const Side& s : sides) {
        const bool vertical = s.x1 == s.x2;
        const double at = (vertical ? s.x1 : s.y1) * perTwip;
        const int middle = static_cast<int>(((vertical ? s.y1 + s.y2 : s.x1 + s.x2) / 2) * perTwip);
        const int from = static_cast<int>(std::floor(at)) - reach;
        const QRect area = (vertical ? QRect(from, middle, 2 * reach + 1, 3) : QRect(middle, from, 3, 2 * reach + 1))
                               .intersected(visiblePixels);
        const QImage strip = renderPdfArea(pdf, dpi, area, page);
        QVERIFY(!strip.isNull());
        const Crossing c = crossingOf(strip, vertical);
        const double got = (vertical ? area.left() : area.top()) + c.centre;
        const QString where = QString("%1 side: drawn at pixel %2 of %3 dpi, belongs at %4, %5 pixels thick")
                                  .arg(s.name)
                                  .arg(got)
                                  .arg(dpi)
                                  .arg(at)
                                  .arg(c.inked);
        QVERIFY2(c.inked > 0, qPrintable(where));
        QVERIFY2(std::abs(got - at) <= 1.0, qPrintable(where));
        QVERIFY2(c.inked <= 2, qPrintable(where));
    }

    const auto dark = [&whole](int x, int y) { return whole.rect().contains(x, y) && whole.constScanLine(y)[x] < 160; };
    for (const Side& s : sides) {
        // Inked all along, a pixel or two either side of where it belongs, short of its ends.
        const bool vertical = s.x1 == s.x2;
        const int across = static_cast<int>(std::lround(px(vertical ? s.x1 : s.y1)));
        const int first = static_cast<int>(std::ceil(px(vertical ? s.y1 : s.x1))) + 2;
        const int last = static_cast<int>(std::floor(px(vertical ? s.y2 : s.x2))) - 2;
        int gaps = 0;
        for (int along = first; along <= last; ++along) {
            bool inked = false;
            for (int d = -2; d <= 2 && !inked; ++d) {
                inked = vertical ? dark(across + d, along) : dark(along, across + d);
            }
            gaps += inked ? 0 : 1;
        }
        QVERIFY2(
            gaps == 0,
            qPrintable(QString("%1 side: %2 pixels of it not drawn at %3 dpi").arg(s.name).arg(gaps).arg(RenderDpi)));
    }
    int stray = 0;
    QPoint first;
    for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x) {
            if (dark(x, y) &&
                std::none_of(areas.begin(), areas.end(), [&](const QRect& a) { return a.contains(x, y); })) {
                if (stray++ == 0) {
                    first = {x, y};
                }
            }
        }
    }
    QVERIFY2(stray == 0, qPrintable(QString("%1 marks where no outline belongs, the first at pixel (%2, %3)")
                                        .arg(stray)
                                        .arg(first.x())
                                        .arg(first.y())));
}

// A photograph of noise, 1000 pixels square, as a PNG file: it compresses to nothing, so its
// squares make a PDF of about 3 MB.
inline void writeNoisePhoto(const std::string& path)
{
    QImage noise(1000, 1000, QImage::Format_RGB32);
    quint32 seed = 19;
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            line[x] = 0xFF000000u | (seed >> 8);
        }
    }
    QVERIFY(noise.save(QString::fromStdString(path), "PNG"));
}

// A one-card sheet whose card shows noise.png in a box of 15000 twips, 1000 screen pixels square.
inline std::vector<std::string> noisePhotoLayout()
{
    return {"上余白=10",
            "左余白=10",
            "ラベル幅=91",
            "ラベル高さ=55",
            "列数=1",
            "行数=1",
            "画像1上余白=0",
            "画像1左余白=200",
            "画像1幅=15000",
            "画像1高さ=15000",
            "画像1ファイル名=noise.png"};
}

}  // namespace pomelda::test
