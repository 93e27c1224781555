#include "gui/print/sheet_preview.h"

#include "core/print/print_run.h"
#include "gui/print/qt_surface.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace pomelda {
namespace {

// A point is 20 twips.
constexpr double TwipsPerPoint = 20;

// A sheet's picture holds at most this many pixels (a 1 m² page at 200 dpi); a larger one is
// drawn at a lower resolution.
constexpr double MaxPixels = 64.0 * 1024 * 1024;

QPageLayout portrait(const PreviewPrinter& printer)
{
    QPageLayout layout = printer.layout;
    layout.setOrientation(printer.upright);
    if (printer.wholePage) {
        layout.setMinimumMargins(QMarginsF());
    }
    layout.setMargins(layout.minimumMargins());
    return layout;
}

// A profile's scale that can divide: anything else stretches nothing.
float stretchOf(float scale)
{
    return std::isfinite(scale) && scale > 0 ? 1.0f / scale : 1.0f;
}

QRectF pixelsOf(const TwipsRect& r, double perTwip)
{
    return {r.left * perTwip, r.top * perTwip, r.width * perTwip, r.height * perTwip};
}

void drawGuides(QImage& image, const SheetLayout& sheet, double perTwip)
{
    QPainter p(&image);
    // What the printer cannot print on, outside its printable area.
    QRegion border(pixelsOf(sheet.paper, perTwip).toAlignedRect());
    border -= QRegion(pixelsOf(sheet.printable, perTwip).toAlignedRect());
    p.setClipRegion(border);
    p.fillRect(image.rect(), QColor(96, 96, 96, 110));
    p.setClipping(false);
    QPen pen{QColor::fromRgb(SlotOutlineColor)};
    pen.setCosmetic(true);
    pen.setWidth(1);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    for (const TwipsRect& slot : sheet.slotRects) {
        p.drawRect(pixelsOf(slot, perTwip));
    }
}

}  // namespace

SheetLayout sheetLayout(const State& st, const PreviewPrinter& printer)
{
    const QPageLayout layout = portrait(printer);
    const QRectF full = layout.fullRect(QPageLayout::Point);
    const QRectF paint = layout.paintRect(QPageLayout::Point);
    SheetLayout sheet;
    sheet.paper = {0, 0, static_cast<float>(full.width() * TwipsPerPoint),
                   static_cast<float>(full.height() * TwipsPerPoint)};
    sheet.origin = {st.AdjustX * TwipPerMm, st.AdjustY * TwipPerMm};
    sheet.printable = {sheet.origin.x, sheet.origin.y, static_cast<float>(paint.width() * TwipsPerPoint),
                       static_cast<float>(paint.height() * TwipsPerPoint)};
    sheet.stretchX = stretchOf(st.ScaleX);
    sheet.stretchY = stretchOf(st.ScaleY);
    const int count = slotsPerSheet(st);
    sheet.slotRects.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The slots are cut into the paper: the drawing origin's place takes nothing off them.
        TwipsRect r = slotOnPrinter(st, i);
        r.left += sheet.origin.x;
        r.top += sheet.origin.y;
        sheet.slotRects.push_back(r);
    }
    return sheet;
}

QImage drawSheet(State& st, CardView& view, const PreviewPrinter& printer, double dpi, bool guides)
{
    const SheetLayout sheet = sheetLayout(st, printer);
    const double area = static_cast<double>(sheet.paper.width) * sheet.paper.height / (1440.0 * 1440.0);
    if (area > 0 && dpi * dpi * area > MaxPixels) {
        dpi = std::sqrt(MaxPixels / area);
    }
    const double perTwip = dpi / 1440;
    QImage image(std::max(1, static_cast<int>(std::ceil(sheet.paper.width * perTwip))),
                 std::max(1, static_cast<int>(std::ceil(sheet.paper.height * perTwip))), QImage::Format_RGB32);
    if (image.isNull()) {
        return image;
    }
    image.fill(Qt::white);
    // Text in points comes out at the printer's resolution on the picture too, the transform
    // taking it down to the picture's pixels with everything else.
    const int resolution = std::max(1, printer.resolution);
    const int dotsPerMeter = static_cast<int>(std::lround(resolution / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);

    // The device that measures: set up as the printer is, never painted on.
    QBuffer nowhere;
    QPdfWriter measure(&nowhere);
    measure.setResolution(resolution);
    measure.setPageLayout(portrait(printer));

    QTransform toPixels;
    toPixels.scale(perTwip, perTwip);
    toPixels.translate(sheet.origin.x, sheet.origin.y);
    toPixels.scale(sheet.stretchX, sheet.stretchY);
    toPixels.scale(1440.0 / resolution, 1440.0 / resolution);
    const QRectF printable = pixelsOf(sheet.printable, perTwip);

    QtPrinterSurface::Target target;
    target.device = &measure;
    target.monochrome = printer.monochrome;
    {
        QtPrinterSurface surface(std::move(target));
        surface.setCanvas(&image, [&](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            // Nothing lands outside what the printer can print.
            p.setClipRect(printable);
            p.setTransform(toPixels);
        });
        QuietProgress quiet;
        printRun(st, surface, view, quiet, 1, RunHooks{});
        surface.finish();
    }
    if (guides) {
        drawGuides(image, sheet, perTwip);
    }
    return image;
}

}  // namespace pomelda
