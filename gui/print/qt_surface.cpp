#include "gui/print/qt_surface.h"

#include "gui/fonts/fonts.h"
#include "gui/fonts/item_style.h"
#include "gui/print/file_picture.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace pomelda {
namespace {

const char* const PrinterFailed = "印刷できませんでした。プリンタを確認してください。";
const char* const NothingPrinted = "印刷するものがありませんでした。";

std::string pdfFailed(const std::string& path)
{
    return "PDFファイルに書き込めません。(" + path + ")";
}

// Device coordinates beyond this (several metres at any printer resolution) are clamped: a wild
// value from a layout must not reach the paint engine as an overflowing number.
constexpr double DeviceLimit = 1e7;

double clampDevice(double v)
{
    return std::clamp(v, -DeviceLimit, DeviceLimit);
}

// A picture is drawn as one image up to this many pixels (16 MB); a larger one in bands of rows,
// so that no single allocation grows with the picture.
constexpr qint64 MaxImagePixels = qint64(4) << 20;

// The images kept for reuse, in bytes; beyond it the kept ones are let go (the file already
// holds them) and keeping starts afresh.
constexpr qint64 MaxKeptImageBytes = qint64(64) << 20;

// Text widths kept for each face.
constexpr size_t MaxKeptWidths = 100000;

QRgb rgbOf(int32_t value)
{
    return qRgb(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Qt's string hash, which the painter runs at every change of its face (looking up what the
// face's name stands for), returns with the upper halves of the AVX registers in use on some
// processors. Until they are cleared, SSE instructions wait on them, and zlib's SSE code, which
// the PDF engine runs over each page as it writes it, took about 80 us more a page (a tenth of a
// batch's time). Clearing them before a page is written costs one instruction a page.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx"))) void clearVectorUppersAvx()
{
    __builtin_ia32_vzeroupper();
}

void clearVectorUppers()
{
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx) {
        clearVectorUppersAvx();
    }
}
#else
void clearVectorUppers() {}
#endif

}  // namespace

QtPrinterSurface::QtPrinterSurface(Target target) : target_(std::move(target))
{
    setFont(std::string(), 12, false, false);
}

QtPrinterSurface::~QtPrinterSurface()
{
    if (painter_ && painter_->isActive()) {
        endPainter();
    }
}

template <typename Draw>
void QtPrinterSurface::guarded(Draw&& draw) noexcept
{
    try {
        draw();
    } catch (...) {
        failOnException();
    }
}

void QtPrinterSurface::failOnException() noexcept
{
    // Called from a catch: the exception in flight tells which message.
    try {
        throw;
    } catch (const std::bad_alloc&) {
        fail(PrintOutOfMemoryMessage);
    } catch (...) {
        fail(target_.pdfFile.empty() ? PrinterFailed : pdfFailed(target_.pdfFile));
    }
}

bool QtPrinterSurface::endPainter() noexcept
{
    // A paint engine that throws as it ends (the PDF engine out of memory writing a page) is
    // tried once more; a painter that still cannot end is let go without its destructor, which
    // would end it again where nothing catches.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            clearVectorUppers();
            return painter_->end();
        } catch (...) {
            failOnException();
        }
        if (!painter_->isActive()) {
            return false;
        }
    }
    static_cast<void>(painter_.release());
    return false;
}

// ---- The document ------------------------------------------------------------------------

void QtPrinterSurface::applyPageLayout()
{
    // The drawing origin is the corner of what the device can print: Qt's default margins would
    // move it inwards, so the margins are the device's own minimum (none for a PDF file).
    QPageLayout layout = target_.device->pageLayout();
    const QMarginsF minimum = layout.minimumMargins();
    if (layout.margins() != minimum) {
        layout.setMargins(minimum);
        target_.device->setPageLayout(layout);
    }
}

bool QtPrinterSurface::begin()
{
    if (failed()) {
        return false;
    }
    if (painter_ && painter_->isActive()) {
        if (newPagePending_) {
            applyPageLayout();
            bool opened = false;
            // The page drawn so far is written now.
            clearVectorUppers();
            guarded([&] { opened = target_.device->newPage(); });
            if (!opened) {
                fail(target_.pdfFile.empty() ? PrinterFailed : pdfFailed(target_.pdfFile));
                return false;
            }
            newPagePending_ = false;
            ++documents_;
            painterFace_ = SIZE_MAX;
            painterPenIsText_ = false;
        }
        return true;
    }
    if (target_.device == nullptr) {
        fail(PrinterFailed);
        return false;
    }
    applyPageLayout();
    if (target_.title && canvas_ == nullptr && !title_.empty()) {
        // The job takes its name when it begins; a print that sets none keeps the device's.
        target_.title(title_);
    }
    if (!painter_) {
        painter_ = std::make_unique<QPainter>();
    }
    bool begun = false;
    guarded([&] { begun = painter_->begin(canvas_ != nullptr ? canvas_ : target_.device); });
    if (!begun) {
        fail(target_.pdfFile.empty() ? PrinterFailed : pdfFailed(target_.pdfFile));
        return false;
    }
    newPagePending_ = false;
    ++documents_;
    dpiX_ = target_.device->logicalDpiX();
    dpiY_ = target_.device->logicalDpiY();
    painterFace_ = SIZE_MAX;
    painterPenIsText_ = false;
    if (canvasBegun_) {
        canvasBegun_(*painter_);
    }
    base_ = painter_->worldTransform();
    if (turn_.turned()) {
        applyTurn();
    }
    return true;
}

void QtPrinterSurface::setPageTurn(const PageTurn& turn)
{
    if (turn == turn_) {
        return;
    }
    turn_ = turn;
    if (painter_ && painter_->isActive()) {
        applyTurn();
    }
}

void QtPrinterSurface::applyTurn()
{
    // The turn maps twips; in device units it is D turn D⁻¹, D the device's pixels a twip.
    const double kx = dpiX() / 1440.0;
    const double ky = dpiY() / 1440.0;
    const QTransform onDevice(turn_.xx, turn_.yx * ky / kx, turn_.xy * kx / ky, turn_.yy, turn_.dx * kx, turn_.dy * ky);
    painter_->setWorldTransform(onDevice * base_);
}

QPainter* QtPrinterSurface::painter()
{
    // The caller may set anything on it.
    painterFace_ = SIZE_MAX;
    painterPenIsText_ = false;
    return begin() ? painter_.get() : nullptr;
}

void QtPrinterSurface::endDoc()
{
    if (!painter_ || !painter_->isActive()) {
        // Nothing was drawn since the last end: there is no document to end.
        return;
    }
    if (target_.oneFile) {
        // The file stays open; the next drawing opens the next page, so a run of ten sheets is
        // one file of ten pages and no blank page trails the last one.
        newPagePending_ = true;
        return;
    }
    if (!endPainter()) {
        fail(PrinterFailed);
    }
}

void QtPrinterSurface::newPage()
{
    if (painter_ && painter_->isActive()) {
        newPagePending_ = true;
    }
}

void QtPrinterSurface::setTwoSided(bool on)
{
    if (target_.twoSided) {
        target_.twoSided(on);
    }
}

bool QtPrinterSurface::finish()
{
    if (painter_ && painter_->isActive()) {
        if (!endPainter()) {
            fail(target_.pdfFile.empty() ? PrinterFailed : pdfFailed(target_.pdfFile));
        }
    }
    newPagePending_ = false;
    if (!failed() && documents_ == 0) {
        fail(NothingPrinted);
    }
    guarded([&] {
        if (!failed() && !target_.pdfFile.empty()) {
            // The engine does not report every write that went wrong (a full disk): a file that is
            // not there or is empty is not a printed run.
            const QFileInfo written(QString::fromStdString(target_.pdfFile));
            if (!written.isFile() || written.size() == 0) {
                fail(pdfFailed(target_.pdfFile));
            }
        }
    });
    return !failed();
}

void QtPrinterSurface::setCanvas(QPaintDevice* canvas, std::function<void(QPainter&)> begun)
{
    canvas_ = canvas;
    canvasBegun_ = std::move(begun);
}

void QtPrinterSurface::fail(const std::string& message)
{
    if (error_.empty()) {
        error_ = message;
    }
}

// ---- Settings ----------------------------------------------------------------------------

TwipsRect QtPrinterSurface::printableArea()
{
    if (target_.device == nullptr) {
        return {};
    }
    // The page the next drawing goes to has the device's minimum margins, as begin() sets them.
    if (!painter_ || !painter_->isActive()) {
        applyPageLayout();
    }
    QPageLayout layout = target_.device->pageLayout();
    layout.setMargins(layout.minimumMargins());
    const QRectF points = layout.paintRect(QPageLayout::Point);
    // A point is 20 twips.
    return {0, 0, static_cast<float>(points.width() * 20), static_cast<float>(points.height() * 20)};
}

void QtPrinterSurface::setPortrait()
{
    if (target_.device != nullptr && target_.device->pageLayout().orientation() != target_.upright) {
        // While a file is open this takes effect from its next page.
        target_.device->setPageOrientation(target_.upright);
    }
}

void QtPrinterSurface::setHighQuality()
{
    if (target_.highQuality) {
        target_.highQuality();
    }
}

void QtPrinterSurface::setScaleTwips()
{
    // Every coordinate of the surface is in twips already.
}

void QtPrinterSurface::setFont(const std::string& name, float size, bool bold, bool italic)
{
    // The face by its name: the Windows names of layouts are substituted by the Japanese faces
    // installed (installJapaneseFonts), and an item without a name is drawn in the default face.
    // The face is drawn by the installed name it stands for, as the window draws it: by the
    // Windows name, Qt would look up its substitutes again at every change of the painter's face.
    const double points = std::isnan(size) ? 1.0 : std::clamp<double>(size, 1.0, MaxDrawnPointSize);
    const FaceKey key{name.empty() ? std::string(DefaultFace) : name, points, bold, italic};
    if (const auto known = faceOf_.find(key); known != faceOf_.end()) {
        face_ = known->second;
        return;
    }
    Face f;
    f.font = withInstalledFace(QFont(QString::fromStdString(std::get<0>(key))));
    f.font.setPointSizeF(points);
    f.font.setBold(bold);
    f.font.setItalic(italic);
    faces_.push_back(std::move(f));
    face_ = faces_.size() - 1;
    faceOf_.emplace(key, face_);
}

const QFontMetricsF& QtPrinterSurface::metrics()
{
    // Metrics and widths hold for one resolution: a printer set to another (its high quality)
    // measures afresh.
    const std::pair<double, double> dpi{dpiX(), dpiY()};
    if (dpi != metricsDpi_) {
        for (Face& each : faces_) {
            each.metrics.reset();
            each.widths.clear();
            each.vertical.clear();
        }
        metricsDpi_ = dpi;
    }
    Face& f = face();
    if (!f.metrics) {
        f.metrics.emplace(f.font, target_.device);
    }
    return *f.metrics;
}

bool QtPrinterSurface::madeBold()
{
    Face& f = face();
    if (!f.madeBold) {
        bool has = false;
        if (f.font.bold()) {
            const QString family = QFontInfo(f.font).family();
            for (const QString& style : QFontDatabase::styles(family)) {
                has = has || QFontDatabase::weight(family, style) >= QFont::DemiBold;
            }
        }
        f.madeBold = f.font.bold() && !has;
    }
    return *f.madeBold;
}

void QtPrinterSurface::setTextColor(int32_t color)
{
    textColor_ = colorOf(color);
}

bool QtPrinterSurface::isMonochrome() const
{
    return target_.monochrome;
}

void QtPrinterSurface::setCurrentX(float x)
{
    currentX_ = x;
}

void QtPrinterSurface::setCurrentY(float y)
{
    currentY_ = y;
}

float QtPrinterSurface::currentX() const
{
    return currentX_;
}

float QtPrinterSurface::currentY() const
{
    return currentY_;
}

void QtPrinterSurface::setPenWidth(int pixels)
{
    penWidth_ = std::max(1, pixels);
}

// ---- Units -------------------------------------------------------------------------------

double QtPrinterSurface::dpiX() const
{
    if (painter_ && painter_->isActive()) {
        return dpiX_;
    }
    return target_.device != nullptr ? target_.device->logicalDpiX() : 1440;
}

double QtPrinterSurface::dpiY() const
{
    if (painter_ && painter_->isActive()) {
        return dpiY_;
    }
    return target_.device != nullptr ? target_.device->logicalDpiY() : 1440;
}

QPointF QtPrinterSurface::toDevice(TwipsPoint p) const
{
    return {clampDevice(p.x * dpiX() / 1440.0), clampDevice(p.y * dpiY() / 1440.0)};
}

QRectF QtPrinterSurface::toDevice(const TwipsRect& r) const
{
    // The far corner in double precision: summed in single precision, a box's sides would come
    // out a few millionths off the squares they hold.
    const QPointF topLeft = toDevice(TwipsPoint{r.left, r.top});
    const QPointF bottomRight{clampDevice((double(r.left) + r.width) * dpiX() / 1440.0),
                              clampDevice((double(r.top) + r.height) * dpiY() / 1440.0)};
    return QRectF(topLeft, bottomRight).normalized();
}

// ---- Drawing -----------------------------------------------------------------------------

void QtPrinterSurface::print(const std::string& text)
{
    guarded([&] { printLine(text); });
}

void QtPrinterSurface::printLine(const std::string& text)
{
    if (!std::isfinite(currentX_) || !std::isfinite(currentY_) || !begin()) {
        return;
    }
    const QFontMetricsF& m = metrics();
    // Blanks alone show nothing on paper: only the position moves.
    if (text.find_first_not_of(' ') != std::string::npos) {
        QPainter& p = *painter_;
        if (painterFace_ != face_) {
            p.setFont(face().font);
            painterFace_ = face_;
        }
        if (!painterPenIsText_ || p.pen().color() != textColor_) {
            p.setPen(textColor_);
            painterPenIsText_ = true;
        }
        // The current position is the text's top-left corner; Qt draws from the baseline.
        const QPointF at = toDevice(TwipsPoint{currentX_, currentY_});
        const QPointF baseline(at.x(), at.y() + m.ascent());
        const QString shown = QString::fromStdString(text);
        p.drawText(baseline, shown);
        if (canvas_ != nullptr && madeBold()) {
            // Qt's PDF output, which the print service prints, makes a bold that the face lacks
            // by drawing the text again half a stroke to the right; the picture does the same.
            p.drawText(baseline + QPointF(0.5 * m.lineWidth(), 0), shown);
        }
    }
    // Like a line printed on paper, the position goes to the start of the next line.
    currentX_ = 0;
    currentY_ += static_cast<float>(m.lineSpacing() * 1440.0 / dpiY_);
}

float QtPrinterSurface::textWidth(const std::string& text)
{
    float w = 0;
    guarded([&] { w = measure(text); });
    return w;
}

float QtPrinterSurface::measure(const std::string& text)
{
    if (target_.device == nullptr) {
        return 0;
    }
    const QFontMetricsF& m = metrics();
    Face& f = face();
    if (const auto known = f.widths.find(text); known != f.widths.end()) {
        return known->second;
    }
    const float w = static_cast<float>(m.horizontalAdvance(QString::fromStdString(text)) * 1440.0 / dpiX());
    // A run measures each string's text once a face; the memory stays bounded whatever it prints.
    if (f.widths.size() >= MaxKeptWidths) {
        f.widths.clear();
    }
    f.widths.emplace(text, w);
    return w;
}

// ---- Vertical text -------------------------------------------------------------------------

const VerticalText& QtPrinterSurface::verticalLayout(const std::string& text, bool uprightNumbers)
{
    // metrics() lets go of what was laid out at another resolution.
    metrics();
    Face& f = face();
    const auto key = std::make_pair(text, uprightNumbers);
    if (const auto known = f.vertical.find(key); known != f.vertical.end()) {
        return known->second;
    }
    if (f.vertical.size() >= MaxKeptWidths) {
        f.vertical.clear();
    }
    // Laid out at the device's vertical resolution; its twips are the same both ways.
    return f.vertical.emplace(key, layOutVertical(QString::fromStdString(text), f.font, dpiY(), uprightNumbers))
        .first->second;
}

float QtPrinterSurface::verticalWidth(const std::string& text, bool uprightNumbers)
{
    float w = 0;
    guarded([&] {
        if (target_.device != nullptr) {
            w = static_cast<float>(verticalLayout(text, uprightNumbers).size.width() * 1440.0 / dpiX());
        }
    });
    return w;
}

void QtPrinterSurface::printVertical(const std::string& text, bool uprightNumbers)
{
    guarded([&] { drawVerticalText(text, uprightNumbers); });
}

void QtPrinterSurface::drawVerticalText(const std::string& text, bool uprightNumbers)
{
    // Blanks alone show nothing on paper and start no page.
    if (!std::isfinite(currentX_) || !std::isfinite(currentY_) || text.find_first_not_of(' ') == std::string::npos ||
        !begin()) {
        return;
    }
    const VerticalText& laid = verticalLayout(text, uprightNumbers);
    QPainter& p = *painter_;
    if (!painterPenIsText_ || p.pen().color() != textColor_) {
        p.setPen(textColor_);
        painterPenIsText_ = true;
    }
    drawVertical(p, toDevice(TwipsPoint{currentX_, currentY_}), laid);
}

void QtPrinterSurface::line(TwipsPoint from, TwipsPoint to, int32_t color)
{
    guarded([&] { drawLine(from, to, color); });
}

void QtPrinterSurface::drawLine(TwipsPoint from, TwipsPoint to, int32_t color)
{
    if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) || !std::isfinite(to.y) || !begin()) {
        return;
    }
    // A cosmetic pen is as wide as the printer pixels asked for, whatever the page's scale; flat
    // ends make the line run exactly from one point to the other. A single segment has no join:
    // the pen's join style is left as it is, which writes nothing more into the page.
    QPen pen(colorOf(color));
    pen.setCosmetic(true);
    if (canvas_ != nullptr) {
        // As a page is seen at this size: as wide as on paper, and at least a pixel.
        pen.setWidthF(std::max(1.0, penWidth_ * std::abs(base_.m11())));
    } else {
        pen.setWidth(penWidth_);
    }
    pen.setCapStyle(Qt::FlatCap);
    painter_->setPen(pen);
    painterPenIsText_ = false;
    painter_->drawLine(toDevice(from), toDevice(to));
}

void QtPrinterSurface::fillRect(const TwipsRect& r, int32_t color)
{
    if (!std::isfinite(r.left) || !std::isfinite(r.top) || !std::isfinite(r.width) || !std::isfinite(r.height) ||
        !begin()) {
        return;
    }
    guarded([&] { painter_->fillRect(toDevice(r), colorOf(color)); });
}

void QtPrinterSurface::squares(const SquarePicture& picture)
{
    guarded([&] { drawSquares(picture); });
}

void QtPrinterSurface::drawSquares(const SquarePicture& picture)
{
    const size_t count =
        static_cast<size_t>(std::max(0, picture.width)) * static_cast<size_t>(std::max(0, picture.height));
    const PixelGrid* grid = picture.pixels.get();
    if (count == 0 || picture.squareWidth <= 0 || picture.squareHeight <= 0 || grid == nullptr ||
        picture.width > grid->width || picture.height > grid->height ||
        grid->colors.size() < static_cast<size_t>(grid->width) * static_cast<size_t>(grid->height) ||
        (!grid->clear.empty() && grid->clear.size() < grid->colors.size()) || !std::isfinite(picture.origin.x) ||
        !std::isfinite(picture.origin.y)) {
        return;
    }
    // A picture with nothing to draw starts no page.
    bool anyDrawn = false;
    for (int32_t r = 0; r < picture.height && !anyDrawn; ++r) {
        for (int32_t c = 0; c < picture.width && !anyDrawn; ++c) {
            anyDrawn = picture.drawnAt(c, r);
        }
    }
    if (!anyDrawn || !begin()) {
        return;
    }
    const int32_t bandRows = static_cast<int32_t>(std::max<qint64>(1, MaxImagePixels / picture.width));
    for (int32_t row = 0; row < picture.height; row += bandRows) {
        drawPictureRows(picture, row, std::min(bandRows, picture.height - row));
    }
}

QImage QtPrinterSurface::pictureImage(const SquarePicture& picture, int32_t firstRow, int32_t rows)
{
    const auto key = std::make_tuple(picture.pixels.get(), picture.width, firstRow, rows);
    if (const auto kept = images_.find(key); kept != images_.end()) {
        return kept->second.image;
    }
    // One pixel a square, in its exact colour; a square left out is transparent, so the page
    // shows through as it does between fillRect squares.
    bool anyLeftOut = false;
    for (int32_t r = firstRow; r < firstRow + rows && !anyLeftOut; ++r) {
        for (int32_t c = 0; c < picture.width; ++c) {
            if (!picture.drawnAt(c, r)) {
                anyLeftOut = true;
                break;
            }
        }
    }
    QImage image(picture.width, rows, anyLeftOut ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) {
        return image;
    }
    for (int32_t r = 0; r < rows; ++r) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(r));
        for (int32_t c = 0; c < picture.width; ++c) {
            line[c] = picture.drawnAt(c, firstRow + r) ? rgbOf(picture.colorAt(c, firstRow + r)) : 0;
        }
    }
    if (keepImageBytes(image.sizeInBytes())) {
        images_.emplace(key, KeptImage{picture.pixels, image});
    }
    return image;
}

bool QtPrinterSurface::keepImageBytes(qint64 bytes)
{
    if (bytes > MaxKeptImageBytes) {
        return false;
    }
    if (imageBytes_ + bytes > MaxKeptImageBytes) {
        images_.clear();
        imageBytes_ = 0;
    }
    imageBytes_ += bytes;
    return true;
}

bool QtPrinterSurface::sharpPicture(const SharpPicture& picture)
{
    bool drawn = true;
    guarded([&] { drawn = drawSharp(picture); });
    return drawn;
}

bool QtPrinterSurface::refuseSharp(const SharpPicture& picture)
{
    refusedFiles_.emplace(picture.file.get(), picture.file);
    drawSquares(picture.squares);
    return false;
}

bool QtPrinterSurface::drawSharp(const SharpPicture& picture)
{
    const auto* file = dynamic_cast<const QtFilePicture*>(picture.file.get());
    const TwipsRect box = picture.box();
    if (file == nullptr || !std::isfinite(box.left) || !std::isfinite(box.top) || !std::isfinite(box.width) ||
        !std::isfinite(box.height)) {
        drawSquares(picture.squares);
        return true;
    }
    if (refusedFiles_.contains(picture.file.get())) {
        return refuseSharp(picture);
    }
    if (box.width <= 0 || box.height <= 0) {
        return true;
    }
    if (file->isVectors()) {
        // Vectors are written again for every card that shows them: each drawing is paid for.
        if (file->vectorBytes() > sharpLeft_) {
            return refuseSharp(picture);
        }
        if (!begin()) {
            return true;
        }
        sharpLeft_ -= file->vectorBytes();
        file->drawVectors(*painter_, toDevice(box));
        return true;
    }
    // The pixels sampled of the file: the most of them that the printer can show in the box, by
    // the box's size alone, so that every card asks for the same ones wherever its slot lies.
    const QImage& pixels = file->pixels();
    const auto sampled = [](double twips, double dpi, int most) {
        return static_cast<int>(std::clamp<double>(std::round(twips * dpi / 1440.0), 1, std::max(1, most)));
    };
    const int columns = sampled(box.width, dpiX(), pixels.width());
    const int rows = sampled(box.height, dpiY(), pixels.height());
    const auto key = std::make_tuple(picture.file.get(), columns, rows);
    QImage image;
    if (const auto kept = fileImages_.find(key); kept != fileImages_.end()) {
        image = kept->second.image;
    } else {
        // Each image is kept for the run and written once: what it takes comes from the budget.
        const qint64 bytes = qint64(columns) * rows * 4;
        if (bytes > sharpLeft_) {
            return refuseSharp(picture);
        }
        bool outOfMemory = false;
        image = printedPixels(pixels, QSize(columns, rows), &outOfMemory);
        if (outOfMemory) {
            return refuseSharp(picture);
        }
        sharpLeft_ -= bytes;
        fileImages_.emplace(key, KeptFileImage{picture.file, image});
    }
    // Nothing of it prints: no page is started for it.
    if (image.isNull() || !begin()) {
        return true;
    }
    // Pixels as the file has them, unsmoothed and without loss, as the squares' image is.
    QPainter& p = *painter_;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setRenderHint(QPainter::LosslessImageRendering, true);
    p.drawImage(toDevice(box), image);
    p.restore();
    return true;
}

void QtPrinterSurface::drawPictureRows(const SquarePicture& picture, int32_t firstRow, int32_t rows)
{
    const QImage image = pictureImage(picture, firstRow, rows);
    if (image.isNull()) {
        return;
    }
    // The image covers exactly the squares' box; each of its pixels is one square, unsmoothed,
    // and stored without loss (Flate, not JPEG) by the PDF engine.
    const TwipsRect box{picture.origin.x, picture.origin.y + static_cast<float>(firstRow) * picture.squareHeight,
                        static_cast<float>(picture.width) * picture.squareWidth,
                        static_cast<float>(rows) * picture.squareHeight};
    QPainter& p = *painter_;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setRenderHint(QPainter::LosslessImageRendering, true);
    p.drawImage(toDevice(box), image);
    p.restore();
}

}  // namespace pomelda
