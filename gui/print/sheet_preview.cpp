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
    layout.setOrientation(QPageLayout::Portrait);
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

SheetPainter::SheetPainter(State& st, CardView& view, const PreviewPrinter& printer)
    : st_(st), view_(view), printer_(printer), layout_(sheetLayout(st, printer))
{
    // The device that measures: set up as the printer is, never painted on.
    measure_ = std::make_unique<QPdfWriter>(&nowhere_);
    measure_->setResolution(std::max(1, printer_.resolution));
    measure_->setPageLayout(portrait(printer_));
    QtPrinterSurface::Target target;
    target.device = measure_.get();
    target.monochrome = printer_.monochrome;
    surface_ = std::make_unique<QtPrinterSurface>(std::move(target));
}

SheetPainter::~SheetPainter() = default;

QImage SheetPainter::draw(double dpi, bool guides)
{
    const SheetLayout& sheet = layout_;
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
    const int resolution = std::max(1, printer_.resolution);
    const int dotsPerMeter = static_cast<int>(std::lround(resolution / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);

    QTransform toPixels;
    toPixels.scale(perTwip, perTwip);
    toPixels.translate(sheet.origin.x, sheet.origin.y);
    toPixels.scale(sheet.stretchX, sheet.stretchY);
    toPixels.scale(1440.0 / resolution, 1440.0 / resolution);
    const QRectF printable = pixelsOf(sheet.printable, perTwip);

    stamped_ = stampCards(image, toPixels, printable, perTwip);
    if (!stamped_) {
        surface_->setCanvas(&image, [&](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            // Nothing lands outside what the printer can print.
            p.setClipRect(printable);
            p.setTransform(toPixels);
        });
        QuietProgress quiet;
        printRun(st_, *surface_, view_, quiet, 1, RunHooks{});
        surface_->endDoc();
        surface_->setCanvas(nullptr, {});
    }
    if (guides) {
        drawGuides(image, sheet, perTwip);
    }
    return image;
}

bool SheetPainter::stampCards(QImage& image, const QTransform& toPixels, const QRectF& printable, double perTwip)
{
    const int cards = slotsPerSheet(st_);
    if (cards < 2 || !slotsPrintAlike(st_, view_, cards)) {
        return false;
    }
    // Where each slot's card lies from slot 0's, in whole pixels of the picture: a card is
    // stamped at the pixel nearest its place, within half a pixel of where drawing it there
    // would put it.
    std::vector<QPoint> shifts;
    shifts.reserve(static_cast<size_t>(cards));
    // What the picture shows of the paper: the cards' cards are seen through it.
    const QRect seen = printable.toAlignedRect() & image.rect();
    if (seen.isEmpty()) {
        return true;
    }
    QRect needed;
    for (int j = 0; j < cards; ++j) {
        const TwipsPoint d = slotShift(st_, j);
        // The profile's scale moves the card's place, and the printer's stretch moves it back.
        const double x = std::round(static_cast<double>(d.x) * st_.ScaleX * layout_.stretchX * perTwip);
        const double y = std::round(static_cast<double>(d.y) * st_.ScaleY * layout_.stretchY * perTwip);
        if (!(std::fabs(x) < 1e8) || !(std::fabs(y) < 1e8)) {
            return false;
        }
        const QPoint shift(static_cast<int>(x), static_cast<int>(y));
        shifts.push_back(shift);
        // What of slot 0's card shows through the paper at this slot.
        needed |= seen.translated(-shift);
    }
    if (static_cast<double>(needed.width()) * needed.height() > MaxPixels) {
        return false;
    }
    QImage card(needed.size(), QImage::Format_ARGB32_Premultiplied);
    if (card.isNull()) {
        return false;
    }
    card.fill(Qt::transparent);
    card.setDotsPerMeterX(image.dotsPerMeterX());
    card.setDotsPerMeterY(image.dotsPerMeterY());
    const QTransform onCard = toPixels * QTransform::fromTranslate(-needed.left(), -needed.top());
    surface_->setCanvas(&card, [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setTransform(onCard);
    });
    // The run's first card, as the run prints it.
    QuietProgress quiet;
    st_.flgTest = 0;
    st_.StartPos = 0;
    PrnEach(st_, *surface_, view_, quiet);
    surface_->endDoc();
    surface_->setCanvas(nullptr, {});
    st_.StartPos = static_cast<int16_t>(cards - 1);

    // Only the part of the card that holds marks is stamped.
    QRect ink;
    for (int y = 0; y < card.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(card.constScanLine(y));
        int first = 0;
        while (first < card.width() && qAlpha(row[first]) == 0) {
            ++first;
        }
        if (first == card.width()) {
            continue;
        }
        int last = card.width() - 1;
        while (qAlpha(row[last]) == 0) {
            --last;
        }
        ink |= QRect(first, y, last - first + 1, 1);
    }
    if (ink.isEmpty()) {
        return true;
    }
    QPainter p(&image);
    p.setClipRect(printable);
    for (const QPoint& shift : shifts) {
        p.drawImage(ink.topLeft() + needed.topLeft() + shift, card, ink);
    }
    return true;
}

QImage drawSheet(State& st, CardView& view, const PreviewPrinter& printer, double dpi, bool guides)
{
    SheetPainter painter(st, view, printer);
    return painter.draw(dpi, guides);
}

}  // namespace pomelda
