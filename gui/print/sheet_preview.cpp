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
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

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

// The surface that draws as the printer prints, on a picture it is given: it measures text on
// `measure`, set up as the printer is and never painted on.
std::unique_ptr<QtPrinterSurface> measuringSurface(QPdfWriter& measure, const PreviewPrinter& printer)
{
    measure.setResolution(std::max(1, printer.resolution));
    measure.setPageLayout(portrait(printer));
    QtPrinterSurface::Target target;
    target.device = &measure;
    target.monochrome = printer.monochrome;
    return std::make_unique<QtPrinterSurface>(std::move(target));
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

// A card of fewer strings is drawn in one pass.
constexpr int MinThreadedStrings = 2048;

// Draws the card of slot 0 of `st` on `card` as the run prints it, on the page of `side`.
void drawFirstCard(State& st, CardView& view, QtPrinterSurface& surface, QImage& card, const QTransform& onCard,
                   Side side)
{
    surface.setCanvas(&card, [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setTransform(onCard);
    });
    QuietProgress quiet;
    st.flgTest = 0;
    st.StartPos = 0;
    PrnEach(st, surface, view, quiet, side);
    surface.endDoc();
    surface.setCanvas(nullptr, {});
}

// The card as one block of its strings shows it: string i of the block is string `from` + i of
// the card. Only the last block shows the card's pictures.
class BlockView : public CardView {
public:
    BlockView(CardView& card, int from, bool pictures) : card_(card), from_(from), pictures_(pictures) {}
    TwipsRect card() const override { return card_.card(); }
    ScreenScale screen() const override { return card_.screen(); }
    std::string shownText(int i) const override { return card_.shownText(from_ + i); }
    bool pictureShown(int i) const override { return pictures_ && card_.pictureShown(i); }
    TwipsRect pictureBox(int i) const override { return pictures_ ? card_.pictureBox(i) : TwipsRect{}; }
    std::shared_ptr<const PixelGrid> picturePixels(int i, int32_t width, int32_t height) override
    {
        return pictures_ ? card_.picturePixels(i, width, height) : std::make_shared<const PixelGrid>();
    }
    std::shared_ptr<const FilePicture> pictureFile(int i) override
    {
        return pictures_ ? card_.pictureFile(i) : nullptr;
    }

private:
    CardView& card_;
    int from_;
    bool pictures_;
};

// `st` without its items, which stay where they are.
State withoutItems(State& st)
{
    std::vector<StrItem> strings = std::move(st.DataStr);
    std::vector<LinItem> lines = std::move(st.DataLin);
    std::vector<PicItem> pictures = std::move(st.DataPic);
    std::vector<BarItem> barcodes = std::move(st.DataBar);
    State copy = st;
    st.DataStr = std::move(strings);
    st.DataLin = std::move(lines);
    st.DataPic = std::move(pictures);
    st.DataBar = std::move(barcodes);
    copy.NumStr = 0;
    copy.NumLin = 0;
    copy.NumPic = 0;
    copy.NumBar = 0;
    return copy;
}

}  // namespace

// A few threads that draw blocks of a card's strings, each with a surface of its own (its own
// measuring device, faces and widths, kept from one picture to the next): Qt's font engines are
// each thread's own.
class SheetPainter::Threads {
public:
    using Job = std::function<void(int, QtPrinterSurface&)>;

    Threads(int count, const PreviewPrinter& printer) : printer_(printer)
    {
        for (int k = 0; k < count; ++k) {
            threads_.emplace_back([this, k] { loop(k); });
        }
    }
    ~Threads()
    {
        {
            const std::lock_guard<std::mutex> hold(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) {
            t.join();
        }
    }
    Threads(const Threads&) = delete;
    Threads& operator=(const Threads&) = delete;

    int count() const { return static_cast<int>(threads_.size()); }

    // Runs `job` on every thread, and `meanwhile` here; returns when all are done, false when a
    // job failed (it ran out of memory).
    bool run(const Job& job, const std::function<void()>& meanwhile)
    {
        {
            const std::lock_guard<std::mutex> hold(mutex_);
            job_ = &job;
            finished_ = 0;
            failed_ = false;
            ++round_;
        }
        wake_.notify_all();
        // The threads use what the job names: they are waited for whatever happens here.
        bool ok = true;
        try {
            meanwhile();
        } catch (...) {
            ok = false;
        }
        std::unique_lock<std::mutex> hold(mutex_);
        done_.wait(hold, [&] { return finished_ == count(); });
        job_ = nullptr;
        return ok && !failed_;
    }

private:
    void loop(int k)
    {
        QBuffer nowhere;
        QPdfWriter measure(&nowhere);
        const std::unique_ptr<QtPrinterSurface> surface = measuringSurface(measure, printer_);
        unsigned long seen = 0;
        for (;;) {
            const Job* job = nullptr;
            {
                std::unique_lock<std::mutex> hold(mutex_);
                wake_.wait(hold, [&] { return stop_ || round_ != seen; });
                if (stop_) {
                    return;
                }
                seen = round_;
                job = job_;
            }
            bool ok = true;
            try {
                (*job)(k, *surface);
            } catch (...) {
                ok = false;
            }
            {
                const std::lock_guard<std::mutex> hold(mutex_);
                failed_ = failed_ || !ok;
                if (++finished_ == count()) {
                    done_.notify_one();
                }
            }
        }
    }

    PreviewPrinter printer_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    unsigned long round_ = 0;
    int finished_ = 0;
    bool failed_ = false;
    bool stop_ = false;
    const Job* job_ = nullptr;
};

SheetLayout sheetLayout(const State& st, const PreviewPrinter& printer, Side side)
{
    const QPageLayout layout = portrait(printer);
    const QRectF full = layout.fullRect(QPageLayout::Point);
    const QRectF paint = layout.paintRect(QPageLayout::Point);
    SheetLayout sheet;
    sheet.paper = {0, 0, static_cast<float>(full.width() * TwipsPerPoint),
                   static_cast<float>(full.height() * TwipsPerPoint)};
    const bool back = side == Side::Back;
    sheet.origin = {(back ? st.BackAdjustX.value_or(st.AdjustX) : st.AdjustX) * TwipPerMm,
                    (back ? st.BackAdjustY.value_or(st.AdjustY) : st.AdjustY) * TwipPerMm};
    sheet.printable = {sheet.origin.x, sheet.origin.y, static_cast<float>(paint.width() * TwipsPerPoint),
                       static_cast<float>(paint.height() * TwipsPerPoint)};
    sheet.stretchX = stretchOf(st.ScaleX);
    sheet.stretchY = stretchOf(st.ScaleY);
    const int count = slotsPerSheet(st);
    sheet.slotRects.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The slots are cut into the paper: the drawing origin's place takes nothing off them.
        TwipsRect r = slotOnPage(st, i, side);
        r.left += sheet.origin.x;
        r.top += sheet.origin.y;
        sheet.slotRects.push_back(r);
    }
    return sheet;
}

SheetPainter::SheetPainter(State& st, CardView& view, const PreviewPrinter& printer, int threads, Side side)
    : st_(st), view_(view), side_(side), printer_(printer), layout_(sheetLayout(st, printer, side))
{
    // More than four gain little, as the blocks are then laid over each other.
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    threadCount_ = threads >= 0 ? threads : cores > 1 ? std::min(cores, 4) : 0;
    measure_ = std::make_unique<QPdfWriter>(&nowhere_);
    surface_ = measuringSurface(*measure_, printer_);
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

    threaded_ = false;
    // The cards of a merged run differ from slot to slot: each is drawn in its own.
    stamped_ = !merge_ && stampCards(image, toPixels, printable, perTwip);
    if (!stamped_) {
        surface_->setCanvas(&image, [&](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            // Nothing lands outside what the printer can print.
            p.setClipRect(printable);
            p.setTransform(toPixels);
        });
        QuietProgress quiet;
        const PrintSides page = side_ == Side::Back ? PrintSides::Back : PrintSides::Front;
        if (merge_) {
            printMergeRun(st_, *surface_, CardFaces{view_, view_}, quiet, *merge_, page, RunHooks{}, false, sheet_, 1);
        } else {
            printRun(st_, *surface_, CardFaces{view_, view_}, quiet, 1, page, RunHooks{});
        }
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
    if (cards < 2 || !slotsPrintAlike(st_, view_, cards, side_)) {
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
    // A sheet held turned moves its cards along the page's axes as it is turned.
    const PageTurn turn = pageTurn(st_, st_);
    for (int j = 0; j < cards; ++j) {
        const TwipsPoint s = slotShift(st_, j, side_);
        const TwipsPoint d = turn.turned() ? TwipsPoint{static_cast<float>(turn.xx * s.x + turn.xy * s.y),
                                                        static_cast<float>(turn.yx * s.x + turn.yy * s.y)}
                                           : s;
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
    drawCard(card, toPixels * QTransform::fromTranslate(-needed.left(), -needed.top()));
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

void SheetPainter::drawCard(QImage& card, const QTransform& onCard)
{
    threaded_ = false;
    // A crowded card on the threads, when there are some to be had and the pictures fit.
    if (!threads_ && st_.NumStr >= MinThreadedStrings && threadCount_ > 0) {
        threads_ = std::make_unique<Threads>(threadCount_, printer_);
    }
    const int threads = threads_ && st_.NumStr >= MinThreadedStrings ? threads_->count() : 0;
    if (threads > 0 && static_cast<double>(card.width()) * card.height() * (threads + 1) <= MaxPixels) {
        // Block k holds strings [k * NumStr / blocks, (k + 1) * NumStr / blocks): one a thread,
        // and the last here, with the lines and pictures, which go over every string.
        const int blocks = threads + 1;
        std::vector<State> states;
        std::vector<BlockView> views;
        std::vector<QImage> pictures;
        states.reserve(static_cast<size_t>(blocks));
        views.reserve(static_cast<size_t>(blocks));
        const int strings = std::min<int>(st_.NumStr, static_cast<int>(st_.DataStr.size()));
        for (int k = 0; k < blocks; ++k) {
            const int from = static_cast<int>(static_cast<long long>(strings) * k / blocks);
            const int to = static_cast<int>(static_cast<long long>(strings) * (k + 1) / blocks);
            State block = withoutItems(st_);
            block.DataStr.assign(st_.DataStr.begin() + from, st_.DataStr.begin() + to);
            block.NumStr = static_cast<int16_t>(to - from);
            const bool last = k == blocks - 1;
            if (last) {
                block.DataLin = st_.DataLin;
                block.NumLin = st_.NumLin;
                block.DataPic = st_.DataPic;
                block.NumPic = st_.NumPic;
            }
            states.push_back(std::move(block));
            views.emplace_back(view_, from, last);
        }
        for (int k = 0; k < threads; ++k) {
            QImage picture(card.size(), QImage::Format_ARGB32_Premultiplied);
            if (picture.isNull()) {
                break;
            }
            picture.fill(Qt::transparent);
            picture.setDotsPerMeterX(card.dotsPerMeterX());
            picture.setDotsPerMeterY(card.dotsPerMeterY());
            pictures.push_back(std::move(picture));
        }
        if (static_cast<int>(pictures.size()) == threads) {
            const bool drawn = threads_->run(
                [&](int k, QtPrinterSurface& surface) {
                    drawFirstCard(states[static_cast<size_t>(k)], views[static_cast<size_t>(k)], surface,
                                  pictures[static_cast<size_t>(k)], onCard, side_);
                },
                [&] { drawFirstCard(states.back(), views.back(), *surface_, card, onCard, side_); });
            if (drawn) {
                // The blocks in the order of their strings, the one drawn here over them.
                QImage over = std::move(card);
                card = std::move(pictures.front());
                QPainter p(&card);
                for (size_t k = 1; k < pictures.size(); ++k) {
                    p.drawImage(0, 0, pictures[k]);
                }
                p.drawImage(0, 0, over);
                threaded_ = true;
                return;
            }
            card.fill(Qt::transparent);
        }
    }
    drawFirstCard(st_, view_, *surface_, card, onCard, side_);
}

QImage drawSheet(State& st, CardView& view, const PreviewPrinter& printer, double dpi, bool guides)
{
    SheetPainter painter(st, view, printer);
    return painter.draw(dpi, guides);
}

}  // namespace pomelda
