#include "core/base/sjis.h"
#include "gui/pictures/wmf.h"
#include "gui/pictures/wmf_bitmaps.h"
#include "gui/pictures/wmf_format.h"
#include "gui/pictures/wmf_records.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QPolygonF>
#include <QStringDecoder>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// libwmf's headers define short macro names (U16, OPAQUE, ALTERNATE...): keep them after Qt's.
#include <libwmf/api.h>
#include <libwmf/defs.h>
#include <libwmf/ipa.h>
#include <libwmf/macro.h>

namespace pomelda {
namespace {

constexpr qsizetype kMaxFileBytes = 64 * 1024 * 1024;
constexpr double kMaxBitmapBytes = 256.0 * 1024 * 1024;
constexpr double kScreenDpi = 96.0;
// What rasterising a polygon or polyline costs grows with the device scanlines its edges cross
// (a stroke's outline crosses them on both sides, and once more a pen's width at each corner).
// Smoothed edges cost far more, and worse than in proportion once many of them overlap: a
// zigzag of a few hundred points takes Qt minutes. Up to the first figure a record is drawn
// smoothly, up to the second without smoothing (a few seconds at most), and a record beyond
// that stops the play, as a play that runs out of time does.
constexpr double kMaxSmoothScanlines = 16'384;
// Glyph outlines seldom overlap, so smoothing them costs only in proportion; a string is drawn
// smoothly up to this many outline elements times the scanlines of its height.
constexpr double kMaxSmoothTextScanlines = 2.0 * 1024 * 1024;
constexpr double kMaxRecordScanlines = 32.0 * 1024 * 1024;
// A plain metafile has no size of its own, and libwmf's guess depends on the mapping mode
// (twips for some, points for others): keep its longer side between a size that still
// stretches well and one that does not waste memory.
constexpr double kMinPlainLongSide = 256.0;
constexpr double kMaxPlainLongSide = 1024.0;
// Text is laid out at this pixel size and scaled, so that any height keeps its precision.
constexpr int kRefPixelSize = 256;

using wmf::decodeDib;
using wmf::DibHeader;
using wmf::kMaxPixels;
using wmf::kMaxSide;
using wmf::MetafileInfo;
using wmf::readDibHeader;
bool finite(double v)
{
    return std::isfinite(v) && std::abs(v) < 1e12;
}

bool finite(const wmfD_Coord& c)
{
    return finite(c.x) && finite(c.y);
}

bool isLightGrey(const wmfRGB& c)
{
    return c.r == 192 && c.g == 192 && c.b == 192;
}

bool hasHighBytes(const char* s)
{
    for (; s && *s; ++s) {
        if (static_cast<unsigned char>(*s) >= 0x80) {
            return true;
        }
    }
    return false;
}

// Strings in a Japanese font are code page 932 bytes. So are those in the "default" and "OEM"
// character sets, which on the Japanese Windows our users drew on mean the same code page.
bool isCp932Font(const wmfFont* font)
{
    const int charset = font->lfCharSet;
    return charset == 128 || charset == 1 || charset == 255 || hasHighBytes(font->lfFaceName);
}

QString decode(const QByteArray& bytes, bool cp932)
{
    if (cp932) {
        return QString::fromStdString(
            cp932ToUtf8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))));
    }
    thread_local QStringDecoder western("windows-1252", QStringConverter::Flag::Stateless);
    if (!western.isValid()) {
        return QString::fromLatin1(bytes);
    }
    return western.decode(bytes);
}

QFont fontOf(const wmfFont* f)
{
    QFont font;
    if (f->lfFaceName && *f->lfFaceName) {
        font.setFamily(decode(QByteArray(f->lfFaceName), hasHighBytes(f->lfFaceName)));
    }
    const int weight = f->lfWeight;
    if (weight > 0 && weight <= 1000) {
        font.setWeight(static_cast<QFont::Weight>(weight));
    }
    font.setItalic(f->lfItalic != 0);
    font.setUnderline(f->lfUnderline != 0);
    font.setStrikeOut(f->lfStrikeOut != 0);
    font.setPixelSize(kRefPixelSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

bool fontsAvailable()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// A font given a width as well as a height is stretched so that its average character is that
// wide, as on Windows. libwmf fills a width of 0 ("natural") in with the height, so a width equal
// to the height counts as natural too.
double stretchOf(const wmfFont* f, const QFontMetricsF& fm)
{
    if (f->lfWidth == 0 || f->lfHeight == 0 || f->lfWidth == f->lfHeight || fm.averageCharWidth() <= 0) {
        return 1.0;
    }
    const double natural = fm.averageCharWidth() / kRefPixelSize;
    const double wanted = std::abs(static_cast<int16_t>(f->lfWidth)) / static_cast<double>(f->lfHeight);
    return std::clamp(wanted / natural, 0.1, 10.0);
}

// Everything one play needs; libwmf hands it back to every callback through the device data.
class Player {
public:
    // `clock` runs from the start of the render, which may take `allowedNs` in all.
    // `vectors`: the play is recorded into a picture of lines and shapes for the printer rather
    // than painted on an image.
    Player(const MetafileInfo& info, QStringList* texts, const QElapsedTimer& clock, qint64 allowedNs, bool vectors)
        : info_(info), texts_(texts), clock_(clock), allowedNs_(allowedNs), vectors_(vectors)
    {
        textAllowed_ = fontsAvailable();
    }
    ~Player()
    {
        if (painter_.isActive()) {
            painter_.end();
        }
    }

    void setScan(const wmfD_Rect& bbox, unsigned int displayWidth, unsigned int displayHeight)
    {
        bbox_ = QRectF(QPointF(bbox.TL.x, bbox.TL.y), QPointF(bbox.BR.x, bbox.BR.y)).normalized();
        const double w = bbox_.width();
        const double h = bbox_.height();
        if (w > 0 && displayWidth > 0) {
            unitsToPixels_ = displayWidth / w;
        } else if (h > 0 && displayHeight > 0) {
            unitsToPixels_ = displayHeight / h;
        }
        if (!finite(unitsToPixels_) || unitsToPixels_ <= 0) {
            unitsToPixels_ = 1.0;
        }
    }

    bool timeUp() const { return tooMuch_ || clock_.nsecsElapsed() > allowedNs_; }
    // A record whose work alone would break the play's time budget ends the play.
    void stop() { tooMuch_ = true; }
    void setScanning(bool on) { scanning_ = on; }

    // Sets up the image at the first drawing call: only then does the player tell us how the
    // metafile's window lands in device space.
    QPainter* painter(const wmfDC* dc)
    {
        if (scanning_) {
            return nullptr;
        }
        if (!started_) {
            start(dc);
        }
        // Asked at every drawing call, not only between records: one record can make thousands
        // of calls (a string with spacings is handed over a character at a time).
        return painter_.isActive() && !timeUp() ? &painter_ : nullptr;
    }

    QImage finish()
    {
        end();
        // In place: a copy would double the memory of a large picture.
        image_.convertTo(QImage::Format_ARGB32);
        return std::move(image_);
    }

    // The recorded drawing and the size of the image the same play would have painted.
    std::pair<QPicture, QSize> finishVectors()
    {
        end();
        return {std::move(picture_), size_};
    }

    bool vectors() const { return vectors_; }

    // A colour of the metafile as drawn. On paper light grey is left out, as it is of a
    // picture's pixels: the colour that stands for "no picture here".
    QColor color(const wmfRGB& c) const
    {
        return vectors_ && isLightGrey(c) ? QColor(Qt::transparent) : QColor(c.r, c.g, c.b);
    }
    bool leftOut(const wmfRGB& c) const { return vectors_ && isLightGrey(c); }

    double penScale() const { return penScale_; }
    bool textAllowed() const { return textAllowed_; }
    QStringList* texts() const { return texts_; }

    QByteArray pendingLead;
    wmfD_Coord pendingPoint{};

    bool canKeep(double bytes) const { return bitmapBytes_ + bytes <= kMaxBitmapBytes; }

    void* keepBitmap(QImage image)
    {
        const double bytes = static_cast<double>(image.sizeInBytes());
        if (bitmapBytes_ + bytes > kMaxBitmapBytes) {
            return nullptr;
        }
        bitmapBytes_ += bytes;
        bitmaps_.push_back(std::make_unique<QImage>(std::move(image)));
        return bitmaps_.back().get();
    }

    // Only pointers we handed out are ever treated as bitmaps.
    const QImage* bitmap(const void* data) const
    {
        for (const auto& b : bitmaps_) {
            if (b.get() == data) {
                return b.get();
            }
        }
        return nullptr;
    }

private:
    static bool usable(const QRectF& r)
    {
        return finite(r.x()) && finite(r.y()) && finite(r.width()) && finite(r.height()) && r.width() > 1e-6 &&
               r.height() > 1e-6;
    }

    QRectF frame(const wmfDC* dc) const
    {
        QRectF f;
        if (dc && finite(dc->pixel_width) && finite(dc->pixel_height)) {
            if (info_.windowExtSet) {
                // The player puts the window's origin at device (0, 0), flipped axes included.
                f = QRectF(0, 0, std::abs(dc->Window.width * dc->pixel_width),
                           std::abs(dc->Window.height * dc->pixel_height));
            } else if (info_.placeable) {
                const QPointF a((info_.left - dc->Window.Ox) * dc->pixel_width,
                                (info_.top - dc->Window.Oy) * dc->pixel_height);
                const QPointF b((info_.right - dc->Window.Ox) * dc->pixel_width,
                                (info_.bottom - dc->Window.Oy) * dc->pixel_height);
                f = QRectF(a, b).normalized();
            }
        }
        if (!usable(f)) {
            // A drawing with no height or no width (a single line) still needs a square of
            // some size to land in.
            f = bbox_;
            if (f.width() <= 1e-6) {
                f.setWidth(std::max(f.height(), 1.0));
            }
            if (f.height() <= 1e-6) {
                f.setHeight(std::max(f.width(), 1.0));
            }
        }
        if (!usable(f)) {
            f = QRectF(0, 0, 1, 1);
        }
        return f;
    }

    QSizeF naturalSize(const QRectF& frame) const
    {
        if (info_.placeable) {
            return QSizeF(std::abs(info_.right - info_.left) * kScreenDpi / info_.inch,
                          std::abs(info_.bottom - info_.top) * kScreenDpi / info_.inch);
        }
        QSizeF s(frame.width() * unitsToPixels_, frame.height() * unitsToPixels_);
        const double longer = std::max(s.width(), s.height());
        if (finite(longer) && longer > 0) {
            s *= std::clamp(longer, kMinPlainLongSide, kMaxPlainLongSide) / longer;
        }
        return s;
    }

    static QSize capped(QSizeF s)
    {
        double w = finite(s.width()) ? std::max(1.0, s.width()) : 1.0;
        double h = finite(s.height()) ? std::max(1.0, s.height()) : 1.0;
        const double k = std::min({1.0, kMaxSide / w, kMaxSide / h, std::sqrt(kMaxPixels / (w * h))});
        w = std::clamp(std::floor(w * k + 0.5), 1.0, static_cast<double>(kMaxSide));
        h = std::clamp(std::floor(h * k + 0.5), 1.0, static_cast<double>(kMaxSide));
        return QSize(static_cast<int>(w), static_cast<int>(h));
    }

    void end()
    {
        if (!started_) {
            start(nullptr);
        }
        if (painter_.isActive()) {
            painter_.end();
        }
    }

    void start(const wmfDC* dc)
    {
        started_ = true;
        const QRectF f = frame(dc);
        const QSize size = capped(naturalSize(f));
        size_ = size;
        if (vectors_) {
            // The picture's frame is the image's: what the play's costs are measured against.
            picture_.setBoundingRect(QRect(QPoint(0, 0), size));
            if (!painter_.begin(&picture_)) {
                return;
            }
        } else {
            image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
            if (image_.isNull()) {
                return;
            }
            image_.fill(Qt::transparent);
            if (!painter_.begin(&image_)) {
                return;
            }
        }
        painter_.setRenderHint(QPainter::Antialiasing);
        // Bitmaps stay unsmoothed, as Windows stretches them by default.
        const double sx = size.width() / f.width();
        const double sy = size.height() / f.height();
        painter_.setTransform(QTransform(sx, 0, 0, sy, -f.x() * sx, -f.y() * sy));
        penScale_ = std::min(sx, sy);
    }

    const MetafileInfo& info_;
    QStringList* texts_;
    const QElapsedTimer& clock_;
    qint64 allowedNs_;
    bool textAllowed_ = false;
    QRectF bbox_;
    double unitsToPixels_ = 1.0;
    bool scanning_ = true;
    bool started_ = false;
    bool tooMuch_ = false;
    bool vectors_ = false;
    QSize size_;
    QImage image_;
    QPicture picture_;
    QPainter painter_;
    double penScale_ = 1.0;
    std::vector<std::unique_ptr<QImage>> bitmaps_;
    double bitmapBytes_ = 0;
};

Player& player(wmfAPI* api)
{
    return **static_cast<Player**>(api->device_data);
}

QPen penOf(const Player& p, const wmfDC* dc)
{
    const wmfPen* pen = dc->pen;
    if (!pen || WMF_PEN_STYLE(pen) == PS_NULL || p.leftOut(pen->lopnColor)) {
        return Qt::NoPen;
    }
    QPen q(p.color(pen->lopnColor));
    const double width = finite(pen->width) ? std::abs(pen->width) : 0.0;
    // Width 0 means one device pixel, and so does anything thinner once scaled. On paper that is
    // one pixel of the picture's natural size, not one of the printer's far finer dots.
    if (width * p.penScale() < 1.0 && p.vectors()) {
        q.setWidthF(1.0 / p.penScale());
    } else if (width * p.penScale() < 1.0) {
        q.setCosmetic(true);
        q.setWidthF(1.0);
    } else {
        // Qt refuses widths above 32767 (and would fall back to 1).
        q.setWidthF(std::min(width, 32767.0));
    }
    switch (WMF_PEN_STYLE(pen)) {
    case PS_DASH: q.setStyle(Qt::DashLine); break;
    case PS_DOT:
    case PS_ALTERNATE: q.setStyle(Qt::DotLine); break;
    case PS_DASHDOT: q.setStyle(Qt::DashDotLine); break;
    case PS_DASHDOTDOT: q.setStyle(Qt::DashDotDotLine); break;
    default: q.setStyle(Qt::SolidLine); break;
    }
    switch (WMF_PEN_ENDCAP(pen)) {
    case PS_ENDCAP_SQUARE: q.setCapStyle(Qt::SquareCap); break;
    case PS_ENDCAP_FLAT: q.setCapStyle(Qt::FlatCap); break;
    default: q.setCapStyle(Qt::RoundCap); break;
    }
    switch (WMF_PEN_JOIN(pen)) {
    case PS_JOIN_BEVEL: q.setJoinStyle(Qt::BevelJoin); break;
    case PS_JOIN_MITER: q.setJoinStyle(Qt::MiterJoin); break;
    default: q.setJoinStyle(Qt::RoundJoin); break;
    }
    return q;
}

// The device scanlines the edges of `polys` cross, as the painter maps them: the measure of
// what rasterising them costs. A stroke counts both sides of its outline and the pen's width at
// every corner; `closed` adds the edge back to each polygon's start.
double scanlines(const QPainter& g, const QPen& pen, const std::vector<const QPolygonF*>& polys, bool closed)
{
    const QTransform& t = g.transform();
    double penWidth = 0;
    if (pen.style() != Qt::NoPen) {
        penWidth = pen.isCosmetic() ? pen.widthF() : pen.widthF() * std::max(std::abs(t.m11()), std::abs(t.m22()));
    }
    // Nothing crosses more scanlines than the device has.
    const double height = g.device() ? std::max(1, g.device()->height()) : 1.0;
    double fill = 0;
    double stroke = 0;
    for (const QPolygonF* poly : polys) {
        const qsizetype n = poly->size();
        for (qsizetype i = 0; i + 1 < n + (closed ? 1 : 0); ++i) {
            const double dy = std::abs(t.map(poly->at(i)).y() - t.map(poly->at((i + 1) % n)).y());
            fill += std::min(dy, height);
            stroke += 2 * std::min(dy + penWidth, height);
        }
    }
    return (g.brush().style() != Qt::NoBrush ? fill : 0) + (pen.style() != Qt::NoPen ? stroke : 0);
}

// Draws one record of polygons or polylines by what it costs: smoothly when that is cheap,
// without smoothing when it is not, and not at all (the play stops) beyond what one record may
// take.
template <typename Draw>
void drawByWork(Player& p, QPainter& g, double work, double smoothWork, Draw draw)
{
    if (!std::isfinite(work) || work > kMaxRecordScanlines) {
        p.stop();
        return;
    }
    g.setRenderHint(QPainter::Antialiasing, work <= smoothWork);
    draw();
    g.setRenderHint(QPainter::Antialiasing, true);
}

template <typename Draw>
void drawByCost(Player& p, QPainter& g, const std::vector<const QPolygonF*>& polys, bool closed, Draw draw)
{
    drawByWork(p, g, scanlines(g, g.pen(), polys, closed), kMaxSmoothScanlines, draw);
}

QBrush brushOf(const Player& p, const wmfDC* dc)
{
    const wmfBrush* b = dc->brush;
    if (!b) {
        return Qt::NoBrush;
    }
    const QColor color = p.color(b->lbColor);
    switch (b->lbStyle) {
    case BS_NULL: return Qt::NoBrush;
    case BS_HATCHED:
        switch (b->lbHatch) {
        case HS_HORIZONTAL: return QBrush(color, Qt::HorPattern);
        case HS_VERTICAL: return QBrush(color, Qt::VerPattern);
        case HS_FDIAGONAL: return QBrush(color, Qt::FDiagPattern);
        case HS_BDIAGONAL: return QBrush(color, Qt::BDiagPattern);
        case HS_CROSS: return QBrush(color, Qt::CrossPattern);
        default: return QBrush(color, Qt::DiagCrossPattern);
        }
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT:
    case BS_PATTERN8X8:
    case BS_DIBPATTERN8X8:
        if (const QImage* img = p.bitmap(b->bmp.data)) {
            return QBrush(*img);
        }
        return QBrush(color);
    default: return QBrush(color);
    }
}

Qt::FillRule fillRuleOf(const wmfDC* dc)
{
    return dc->polyfillmode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
}

// --- device callbacks -------------------------------------------------------------------

void deviceNothing(wmfAPI*) {}

void deviceEnd(wmfAPI* api)
{
    player(api).pendingLead.clear();
}

void floodFill(wmfAPI*, wmfFlood_t*)
{
    // Flood fills need the pixels drawn so far at device resolution; they are rare in pictures
    // and are left out.
}

void drawPixel(wmfAPI* api, wmfDrawPixel_t* d)
{
    if (!d->dc || !finite(d->pt) || !finite(d->pixel_width) || !finite(d->pixel_height)) {
        return;
    }
    Player& p = player(api);
    if (p.leftOut(d->color)) {
        return;
    }
    if (QPainter* g = p.painter(d->dc)) {
        g->fillRect(QRectF(d->pt.x, d->pt.y, d->pixel_width, d->pixel_height).normalized(), p.color(d->color));
    }
}

enum class ArcKind { Arc, Pie, Chord };

void drawArcShape(wmfAPI* api, wmfDrawArc_t* a, ArcKind kind)
{
    if (!a->dc || !finite(a->TL) || !finite(a->BR) || !finite(a->start) || !finite(a->end)) {
        return;
    }
    Player& p = player(api);
    QPainter* g = p.painter(a->dc);
    if (!g) {
        return;
    }
    const QRectF box = QRectF(QPointF(a->TL.x, a->TL.y), QPointF(a->BR.x, a->BR.y)).normalized();
    const double rx = box.width() / 2;
    const double ry = box.height() / 2;
    if (rx <= 0 || ry <= 0) {
        return;
    }
    // The player gives both ends relative to the centre, in the order that runs clockwise on
    // the page; Qt counts angles anticlockwise with y upwards, and along the ellipse's own
    // parameter rather than the radial direction.
    const double start = std::atan2(-a->start.y / ry, a->start.x / rx) * 180.0 / std::numbers::pi;
    const double end = std::atan2(-a->end.y / ry, a->end.x / rx) * 180.0 / std::numbers::pi;
    double sweep = std::fmod(start - end, 360.0);
    if (sweep <= 0) {
        sweep += 360.0;
    }
    QPainterPath path;
    if (kind == ArcKind::Pie) {
        path.moveTo(box.center());
        path.arcTo(box, start, -sweep);
        path.closeSubpath();
    } else {
        path.arcMoveTo(box, start);
        path.arcTo(box, start, -sweep);
        if (kind == ArcKind::Chord) {
            path.closeSubpath();
        }
    }
    g->setPen(penOf(p, a->dc));
    if (kind == ArcKind::Arc) {
        g->setBrush(Qt::NoBrush);
    } else {
        g->setBrush(brushOf(p, a->dc));
    }
    g->drawPath(path);
}

void drawArc(wmfAPI* api, wmfDrawArc_t* a)
{
    drawArcShape(api, a, ArcKind::Arc);
}
void drawPie(wmfAPI* api, wmfDrawArc_t* a)
{
    drawArcShape(api, a, ArcKind::Pie);
}
void drawChord(wmfAPI* api, wmfDrawArc_t* a)
{
    drawArcShape(api, a, ArcKind::Chord);
}

void drawEllipse(wmfAPI* api, wmfDrawArc_t* a)
{
    if (!a->dc || !finite(a->TL) || !finite(a->BR)) {
        return;
    }
    Player& p = player(api);
    if (QPainter* g = p.painter(a->dc)) {
        g->setPen(penOf(p, a->dc));
        g->setBrush(brushOf(p, a->dc));
        g->drawEllipse(QRectF(QPointF(a->TL.x, a->TL.y), QPointF(a->BR.x, a->BR.y)).normalized());
    }
}

void drawLine(wmfAPI* api, wmfDrawLine_t* l)
{
    if (!l->dc || !finite(l->from) || !finite(l->to)) {
        return;
    }
    Player& p = player(api);
    if (QPainter* g = p.painter(l->dc)) {
        g->setPen(penOf(p, l->dc));
        g->drawLine(QPointF(l->from.x, l->from.y), QPointF(l->to.x, l->to.y));
    }
}

std::optional<QPolygonF> polygonOf(const wmfD_Coord* pt, int count)
{
    if (!pt || count < 2) {
        return std::nullopt;
    }
    QPolygonF poly;
    poly.reserve(count);
    for (int i = 0; i < count; ++i) {
        if (!finite(pt[i])) {
            return std::nullopt;
        }
        poly << QPointF(pt[i].x, pt[i].y);
    }
    return poly;
}

void polyLine(wmfAPI* api, wmfPolyLine_t* l)
{
    const auto poly = polygonOf(l->pt, l->count);
    if (!l->dc || !poly) {
        return;
    }
    Player& p = player(api);
    if (QPainter* g = p.painter(l->dc)) {
        g->setPen(penOf(p, l->dc));
        g->setBrush(Qt::NoBrush);
        drawByCost(p, *g, {&*poly}, false, [&] { g->drawPolyline(*poly); });
    }
}

void drawPolygon(wmfAPI* api, wmfPolyLine_t* l)
{
    const auto poly = polygonOf(l->pt, l->count);
    if (!l->dc || !poly) {
        return;
    }
    Player& p = player(api);
    if (QPainter* g = p.painter(l->dc)) {
        g->setPen(penOf(p, l->dc));
        g->setBrush(brushOf(p, l->dc));
        drawByCost(p, *g, {&*poly}, true, [&] { g->drawPolygon(*poly, fillRuleOf(l->dc)); });
    }
}

void drawPolyPolygon(wmfAPI* api, wmfPolyPoly_t* pp)
{
    if (!pp->dc || !pp->pt || !pp->count) {
        return;
    }
    QPainterPath path;
    path.setFillRule(fillRuleOf(pp->dc));
    std::vector<QPolygonF> polys;
    for (int i = 0; i < pp->npoly; ++i) {
        if (auto poly = polygonOf(pp->pt[i], pp->count[i])) {
            path.addPolygon(*poly);
            path.closeSubpath();
            polys.push_back(std::move(*poly));
        }
    }
    std::vector<const QPolygonF*> parts;
    for (const QPolygonF& poly : polys) {
        parts.push_back(&poly);
    }
    Player& p = player(api);
    if (QPainter* g = p.painter(pp->dc)) {
        g->setPen(penOf(p, pp->dc));
        g->setBrush(brushOf(p, pp->dc));
        drawByCost(p, *g, parts, true, [&] { g->drawPath(path); });
    }
}

void drawRectangle(wmfAPI* api, wmfDrawRectangle_t* r)
{
    if (!r->dc || !finite(r->TL) || !finite(r->BR)) {
        return;
    }
    Player& p = player(api);
    QPainter* g = p.painter(r->dc);
    if (!g) {
        return;
    }
    g->setPen(penOf(p, r->dc));
    g->setBrush(brushOf(p, r->dc));
    const QRectF box = QRectF(QPointF(r->TL.x, r->TL.y), QPointF(r->BR.x, r->BR.y)).normalized();
    if (finite(r->width) && finite(r->height) && r->width > 0 && r->height > 0) {
        g->drawRoundedRect(box, r->width / 2, r->height / 2);
    } else {
        g->drawRect(box);
    }
}

void ropDraw(wmfAPI* api, wmfROP_Draw_t* r)
{
    if (!r->dc || !finite(r->TL) || !finite(r->BR)) {
        return;
    }
    Player& p = player(api);
    QPainter* g = p.painter(r->dc);
    if (!g) {
        return;
    }
    const QRectF box = QRectF(QPointF(r->TL.x, r->TL.y), QPointF(r->BR.x, r->BR.y)).normalized();
    switch (r->ROP) {
    case PATCOPY: g->fillRect(box, brushOf(p, r->dc)); break;
    case BLACKNESS: g->fillRect(box, Qt::black); break;
    case WHITENESS: g->fillRect(box, Qt::white); break;
    default:
        // The others combine with what is below, which on a transparent picture means nothing.
        break;
    }
}

void bmpRead(wmfAPI* api, wmfBMP_Read_t* r)
{
    r->bmp.data = nullptr;
    r->bmp.width = 0;
    r->bmp.height = 0;
    const std::optional<DibHeader> header =
        r->buffer ? readDibHeader(reinterpret_cast<const char*>(r->buffer), r->length) : std::nullopt;
    if (!header ||
        !player(api).canKeep(4.0 * static_cast<double>(header->width) * static_cast<double>(header->height))) {
        return;
    }
    QImage img = decodeDib(r->buffer, r->length);
    if (img.isNull()) {
        return;
    }
    const int w = img.width();
    const int h = img.height();
    if (void* kept = player(api).keepBitmap(std::move(img))) {
        r->bmp.data = kept;
        r->bmp.width = static_cast<U16>(w);
        r->bmp.height = static_cast<U16>(h);
    }
}

void bmpFree(wmfAPI*, wmfBMP* b)
{
    // The player owns every bitmap until the end of the play; the player may copy these
    // structures, so nothing is freed here twice.
    b->data = nullptr;
}

QImage withRasterOp(QImage src, U32 rop, bool leaveOutLightGrey)
{
    src = src.convertToFormat(QImage::Format_ARGB32);
    auto clearWhere = [&src](QRgb colour) {
        for (int y = 0; y < src.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(src.scanLine(y));
            for (int x = 0; x < src.width(); ++x) {
                if ((line[x] & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                    line[x] = 0;
                }
            }
        }
    };
    switch (rop) {
    case SRCAND:
        // An AND leaves the page alone where the source is white: the mask half of the usual
        // two-step transparent bitmap.
        clearWhere(qRgb(255, 255, 255));
        break;
    case SRCPAINT:
    case SRCINVERT:
        // OR and XOR leave the page alone where the source is black.
        clearWhere(qRgb(0, 0, 0));
        break;
    case NOTSRCCOPY: src.invertPixels(QImage::InvertRgb); break;
    default: break;
    }
    if (leaveOutLightGrey) {
        clearWhere(qRgb(192, 192, 192));
    }
    return src;
}

void bmpDraw(wmfAPI* api, wmfBMP_Draw_t* d)
{
    Player& p = player(api);
    const QImage* img = p.bitmap(d->bmp.data);
    if (!img || !d->dc || !finite(d->pt) || !finite(d->pixel_width) || !finite(d->pixel_height) ||
        d->pixel_width == 0 || d->pixel_height == 0) {
        return;
    }
    const QRect source = QRect(d->crop.x, d->crop.y, d->crop.w, d->crop.h) & img->rect();
    if (source.isEmpty()) {
        return;
    }
    QPainter* g = p.painter(d->dc);
    if (!g) {
        return;
    }
    g->save();
    g->translate(d->pt.x, d->pt.y);
    // Negative pixel sizes mirror the bitmap, as a negative stretch does on Windows.
    g->scale(d->pixel_width, d->pixel_height);
    g->drawImage(QRectF(0, 0, source.width(), source.height()), withRasterOp(img->copy(source), d->type, p.vectors()));
    g->restore();
}

float stringWidth(wmfAPI*, wmfFont* font, char* str)
{
    if (!font || !str) {
        return 0;
    }
    const float fallback = 0.5f * static_cast<float>(std::strlen(str));
    if (!fontsAvailable()) {
        return fallback;
    }
    const QFontMetricsF fm(fontOf(font));
    const double w = fm.horizontalAdvance(decode(QByteArray(str), isCp932Font(font))) / kRefPixelSize;
    return finite(w) ? static_cast<float>(w * stretchOf(font, fm)) : fallback;
}

void mapFont(wmfAPI*, wmfFont*)
{
    // Fonts are chosen by name when the text is drawn; libwmf's font engine is not used.
}

void drawText(wmfAPI* api, wmfDrawText_t* t)
{
    Player& p = player(api);
    if (!t->dc || !t->dc->font || !t->str || !finite(t->pt) || !p.textAllowed()) {
        return;
    }
    const wmfFont* font = t->dc->font;
    const bool cp932 = isCp932Font(font);
    QByteArray bytes(t->str);
    wmfD_Coord at = t->pt;
    if (cp932) {
        // With character spacings the player hands over one byte at a time, which splits every
        // double-byte character; the lead byte waits for its trail byte.
        if (!p.pendingLead.isEmpty()) {
            if (bytes.size() == 1 && isCp932TrailByte(static_cast<unsigned char>(bytes[0]))) {
                bytes.prepend(p.pendingLead);
                at = p.pendingPoint;
            }
            p.pendingLead.clear();
        }
        if (bytes.size() == 1 && isCp932LeadByte(static_cast<unsigned char>(bytes[0]))) {
            p.pendingLead = bytes;
            p.pendingPoint = at;
            return;
        }
    }
    const double h = t->font_height;
    if (bytes.isEmpty() || !finite(h) || h <= 0) {
        return;
    }
    QPainter* g = p.painter(t->dc);
    if (!g) {
        return;
    }
    const QString text = decode(bytes, cp932);
    if (p.texts()) {
        p.texts()->append(text);
    }

    const QFont qfont = fontOf(font);
    const QFontMetricsF fm(qfont);
    const double k = h / kRefPixelSize;
    const double stretch = stretchOf(font, fm);
    const double width = fm.horizontalAdvance(text) * k * stretch;
    const double ascent = fm.ascent() * k;
    const double descent = fm.descent() * k;

    // The player moves a top-aligned point down by the whole font height and a right-aligned
    // one left by only half the width; put the baseline and the start where Windows would.
    const U16 align = t->dc->textalign;
    double dx = 0;
    double dy = 0;
    if ((align & TA_CENTER) == TA_RIGHT) {
        dx = -width / 2;
    }
    if ((align & TA_BASELINE) == TA_BASELINE) {
        dy = 0;
    } else if (align & TA_BOTTOM) {
        dy = -descent;
    } else {
        dy = ascent - h;
    }

    g->save();
    const QRectF clip = QRectF(QPointF(t->TL.x, t->TL.y), QPointF(t->BR.x, t->BR.y)).normalized();
    if (finite(t->TL) && finite(t->BR) && !clip.isEmpty()) {
        if ((t->flags & ETO_OPAQUE) && !p.leftOut(t->dc->bgcolor)) {
            g->fillRect(clip, p.color(t->dc->bgcolor));
        }
        if (t->flags & ETO_CLIPPED) {
            g->setClipRect(clip, Qt::IntersectClip);
        }
    }
    g->translate(at.x, at.y);
    g->rotate(-font->lfEscapement / 10.0);
    g->translate(dx, dy);
    if (WMF_DC_OPAQUE(t->dc) && !p.leftOut(t->dc->bgcolor)) {
        g->fillRect(QRectF(0, -ascent, width, ascent + descent), p.color(t->dc->bgcolor));
    }
    g->scale(k * stretch, k);
    // Outlines rather than drawText: a metafile's mapping can squeeze text a thousandfold in
    // one direction, and Qt's glyph cache crashes on such glyphs.
    QPainterPath outline;
    outline.addText(QPointF(0, 0), qfont, text);
    const double deviceHeight = g->device() ? std::max(1, g->device()->height()) : 1.0;
    const double glyphHeight =
        std::min(g->transform().mapRect(QRectF(0, -ascent / k, 1, (ascent + descent) / k)).height(), deviceHeight);
    if (!p.leftOut(t->dc->textcolor)) {
        drawByWork(p, *g, static_cast<double>(outline.elementCount()) * std::max(1.0, glyphHeight),
                   kMaxSmoothTextScanlines, [&] { g->fillPath(outline, p.color(t->dc->textcolor)); });
    }
    g->restore();
}

void userData(wmfAPI*, wmfUserData_t*) {}

QRectF rectAt(const wmfPolyRectangle_t* r, unsigned int i)
{
    if (!finite(r->TL[i]) || !finite(r->BR[i])) {
        return {};
    }
    return QRectF(QPointF(r->TL[i].x, r->TL[i].y), QPointF(r->BR[i].x, r->BR[i].y)).normalized();
}

void regionFrame(wmfAPI* api, wmfPolyRectangle_t* r)
{
    if (!r->dc || !r->TL || !r->BR || !finite(r->width) || !finite(r->height)) {
        return;
    }
    Player& p = player(api);
    QPainter* g = p.painter(r->dc);
    if (!g) {
        return;
    }
    const QBrush brush = brushOf(p, r->dc);
    const double w = std::abs(r->width);
    const double h = std::abs(r->height);
    for (unsigned int i = 0; i < r->count; ++i) {
        const QRectF b = rectAt(r, i);
        if (b.isEmpty()) {
            continue;
        }
        g->fillRect(QRectF(b.left(), b.top(), b.width(), h), brush);
        g->fillRect(QRectF(b.left(), b.bottom() - h, b.width(), h), brush);
        g->fillRect(QRectF(b.left(), b.top(), w, b.height()), brush);
        g->fillRect(QRectF(b.right() - w, b.top(), w, b.height()), brush);
    }
}

void regionPaint(wmfAPI* api, wmfPolyRectangle_t* r)
{
    if (!r->dc || !r->TL || !r->BR) {
        return;
    }
    Player& p = player(api);
    QPainter* g = p.painter(r->dc);
    if (!g) {
        return;
    }
    const QBrush brush = brushOf(p, r->dc);
    for (unsigned int i = 0; i < r->count; ++i) {
        g->fillRect(rectAt(r, i), brush);
    }
}

void regionClip(wmfAPI* api, wmfPolyRectangle_t* r)
{
    if (!r->dc) {
        return;
    }
    QPainter* g = player(api).painter(r->dc);
    if (!g) {
        return;
    }
    if (r->count == 0 || !r->TL || !r->BR) {
        g->setClipping(false);
        return;
    }
    QPainterPath path;
    for (unsigned int i = 0; i < r->count; ++i) {
        path.addRect(rectAt(r, i));
    }
    g->setClipPath(path);
}

int status(void* context, float)
{
    // A non-zero answer makes the player stop: our guard against metafiles that take forever.
    return static_cast<Player*>(context)->timeUp() ? 1 : 0;
}

void setUpDevice(wmfAPI* api)
{
    auto* fr = static_cast<wmfFunctionReference*>(wmf_malloc(api, sizeof(wmfFunctionReference)));
    auto* fd = static_cast<wmfFontData*>(wmf_malloc(api, sizeof(wmfFontData)));
    auto* slot = static_cast<Player**>(wmf_malloc(api, sizeof(Player*)));
    if (!fr || !fd || !slot) {
        api->err = wmf_E_InsMem;
        return;
    }
    std::memset(fr, 0, sizeof *fr);
    std::memset(fd, 0, sizeof *fd);
    *slot = nullptr;
    fr->device_open = deviceNothing;
    fr->device_close = deviceNothing;
    fr->device_begin = deviceNothing;
    fr->device_end = deviceEnd;
    fr->flood_interior = floodFill;
    fr->flood_exterior = floodFill;
    fr->draw_pixel = drawPixel;
    fr->draw_pie = drawPie;
    fr->draw_chord = drawChord;
    fr->draw_arc = drawArc;
    fr->draw_ellipse = drawEllipse;
    fr->draw_line = drawLine;
    fr->poly_line = polyLine;
    fr->draw_polygon = drawPolygon;
    fr->draw_polypolygon = drawPolyPolygon;
    fr->draw_rectangle = drawRectangle;
    fr->rop_draw = ropDraw;
    fr->bmp_draw = bmpDraw;
    fr->bmp_read = bmpRead;
    fr->bmp_free = bmpFree;
    fr->draw_text = drawText;
    fr->udata_init = userData;
    fr->udata_copy = userData;
    fr->udata_set = userData;
    fr->udata_free = userData;
    fr->region_frame = regionFrame;
    fr->region_paint = regionPaint;
    fr->region_clip = regionClip;
    fd->map = mapFont;
    fd->stringwidth = stringWidth;
    api->function_reference = fr;
    api->font_data = fd;
    api->device_data = slot;
}

class Api {
public:
    Api() = default;
    ~Api()
    {
        if (api_) {
            if (opened_) {
                wmf_mem_close(api_);
            }
            wmf_lite_destroy(api_);
        }
    }
    Api(const Api&) = delete;
    Api& operator=(const Api&) = delete;

    wmfAPI** out() { return &api_; }
    wmfAPI* get() const { return api_; }
    void setOpened() { opened_ = true; }

private:
    wmfAPI* api_ = nullptr;
    bool opened_ = false;
};

// Takes the time a render used from its budget, however the render ends.
class Charge {
public:
    explicit Charge(PlayBudget& budget) : budget_(budget) { clock_.start(); }
    ~Charge() { budget_.spend(clock_.nsecsElapsed()); }
    Charge(const Charge&) = delete;
    Charge& operator=(const Charge&) = delete;
    const QElapsedTimer& clock() const { return clock_; }

private:
    PlayBudget& budget_;
    QElapsedTimer clock_;
};

// Plays the metafile through our callbacks, onto an image or (`vectors`) into a drawing, and
// hands the player to `finish`, which answers as this does: empty when all went well, else why
// not. The time used, the record checks included, is taken from `budget`.
template <typename Finish>
QString play(const QByteArray& bytes, PlayBudget& budget, QStringList* texts, bool vectors, Finish finish)
{
    if (budget.spent()) {
        return QStringLiteral("no play time left");
    }
    const qint64 allowedNs = budget.remainingNs();
    const Charge charge(budget);
    if (bytes.size() > kMaxFileBytes) {
        return QStringLiteral("metafile too large");
    }
    MetafileInfo info;
    QString why;
    std::optional<QByteArray> clean = wmf::checkRecords(bytes, info, why);
    if (!clean) {
        return why;
    }

    Player player(info, texts, charge.clock(), allowedNs, vectors);
    wmfAPI_Options options{};
    options.function = setUpDevice;
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    Api api;
    if (wmf_lite_create(api.out(), flags, &options) != wmf_E_None || !api.get() || !api.get()->device_data) {
        return QStringLiteral("libwmf could not start");
    }
    *static_cast<Player**>(api.get()->device_data) = &player;
    wmf_status_function(api.get(), &player, status);

    if (wmf_mem_open(api.get(), reinterpret_cast<unsigned char*>(clean->data()), static_cast<long>(clean->size())) !=
        wmf_E_None) {
        return QStringLiteral("libwmf could not open the metafile");
    }
    api.setOpened();
    wmfD_Rect bbox{};
    if (wmf_scan(api.get(), 0, &bbox) != wmf_E_None) {
        return player.timeUp() ? QStringLiteral("metafile takes too long") : QStringLiteral("damaged metafile");
    }
    unsigned int displayWidth = 0;
    unsigned int displayHeight = 0;
    if (wmf_display_size(api.get(), &displayWidth, &displayHeight, kScreenDpi, kScreenDpi) != wmf_E_None) {
        displayWidth = displayHeight = 0;
    }
    player.setScan(bbox, displayWidth, displayHeight);
    player.setScanning(false);
    if (wmf_play(api.get(), 0, &bbox) != wmf_E_None || player.timeUp()) {
        // A play that ran out of time in its last record has left out what it did not draw.
        return player.timeUp() ? QStringLiteral("metafile takes too long") : QStringLiteral("damaged metafile");
    }
    return finish(player);
}

}  // namespace

QImage renderWmf(const QByteArray& bytes, PlayBudget& budget, QString* error, QStringList* texts)
{
    QImage image;
    const QString why = play(bytes, budget, texts, false, [&image](Player& player) {
        image = player.finish();
        return image.isNull() ? QString::fromLatin1(kWmfOutOfMemory) : QString();
    });
    if (!why.isEmpty()) {
        if (error) {
            *error = why;
        }
        return QImage();
    }
    return image;
}

std::optional<WmfDrawing> recordWmf(const QByteArray& bytes, PlayBudget& budget, QString* error)
{
    WmfDrawing drawing;
    const QString why = play(bytes, budget, nullptr, true, [&drawing](Player& player) {
        auto [picture, size] = player.finishVectors();
        drawing.picture = std::move(picture);
        drawing.size = size;
        return QString();
    });
    if (!why.isEmpty()) {
        if (error) {
            *error = why;
        }
        return std::nullopt;
    }
    return drawing;
}

QImage renderWmf(const QByteArray& bytes, QString* error, QStringList* texts)
{
    PlayBudget budget(kPlayBudgetMs);
    return renderWmf(bytes, budget, error, texts);
}

}  // namespace pomelda
