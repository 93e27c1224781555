#pragma once
// Printed pages as the tests look at them: poppler's pdfinfo counts the pages of a PDF file and
// pdftoppm renders one in grey, in which the marks (pixels darker than the paper) are found.
// At 144 dpi a rendered pixel is 10 twips, so a mark's place in twips reads off directly.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>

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

}  // namespace pomelda::test
