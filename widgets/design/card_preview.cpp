#include "widgets/design/card_preview.h"

#include "gui/fonts/fonts.h"
#include "gui/fonts/item_style.h"
#include "gui/pictures/shown_picture.h"
#include "widgets/design/label_painters.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <thread>

namespace pomelda {
namespace {

// Pictures are kept stretched to their boxes (up to MaxStretchedPixels each) up to this many bytes
// in all.
constexpr qsizetype StretchedBytes = qsizetype(64) << 20;

// A dirty region of more rectangles than this is painted as its bounding rectangle.
constexpr int MaxDirtyRects = 8;

// A card of this many strings or more keeps them painted by blocks of consecutive indices
// (LabelBlockSize), so that a drag paints what lies below and above the dragged string from a
// few kept images and the labels of its own block, however many others lie there.
constexpr size_t MinBlockedLabels = 2 * LabelBlockSize;

QPoint toPixels(const ScreenScale& s, TwipsPoint p)
{
    return {s.toPixelsX(p.x), s.toPixelsY(p.y)};
}

QRect toPixels(const ScreenScale& s, const TwipsRect& r)
{
    return pomelda::toPixels(s, QRectF(r.left, r.top, r.width, r.height));
}

}  // namespace

CardPreview::Bulk::Bulk(CardPreview& p) : p_(p)
{
    ++p_.bulk_;
}

CardPreview::Bulk::~Bulk()
{
    if (--p_.bulk_ == 0 && !p_.bulkArea_.isEmpty()) {
        const QRect area = std::exchange(p_.bulkArea_, QRect());
        p_.changed(area);
    }
}

// ---- Element handles ----------------------------------------------------------------------

const QString& LabelRef::text() const
{
    return p_->labelLooks_[static_cast<size_t>(i_)].text;
}

const QFont& LabelRef::font() const
{
    return p_->labelLooks_[static_cast<size_t>(i_)].font;
}

qreal LabelRef::realisedPointSize() const
{
    const LabelLook& l = p_->labelLooks_[static_cast<size_t>(i_)];
    return l.realised > 0 ? l.realised : QFontInfo(withInstalledFace(l.font)).pointSizeF();
}

QColor LabelRef::color() const
{
    return p_->labelLooks_[static_cast<size_t>(i_)].color;
}

const TwipsRect& LabelRef::twips() const
{
    return p_->labelBoxes_[static_cast<size_t>(i_)].rect;
}

QRect LabelRef::pixelRect() const
{
    return p_->labelLooks_[static_cast<size_t>(i_)].pixels;
}

bool LabelRef::isVisible() const
{
    return p_->labelBoxes_[static_cast<size_t>(i_)].visible;
}

void LabelRef::setVisible(bool visible)
{
    HitBox& b = p_->labelBoxes_[static_cast<size_t>(i_)];
    if (b.visible != visible) {
        p_->touched(CardPreview::DragLayer::Label, i_);
        b.visible = visible;
        p_->labelTouched(i_, p_->labelLooks_[static_cast<size_t>(i_)].ink);
        p_->changed(p_->labelLooks_[static_cast<size_t>(i_)].ink);
    }
}

void LabelRef::setContent(const QString& caption, const QFont& font, const QColor& color, LabelFlow flow)
{
    const QSizeF size = labelTextSize(caption, font, flow, p_);
    const ScreenScale& s = p_->scale_;
    p_->setLabelContent(i_, caption, font, color, flow, static_cast<float>(size.width() * s.perPixelX),
                        static_cast<float>(size.height() * s.perPixelY));
}

void LabelRef::setText(const QString& caption)
{
    const LabelLook& l = p_->labelLooks_[static_cast<size_t>(i_)];
    setContent(caption, QFont(l.font), QColor(l.color), l.flow);
}

LabelFlow LabelRef::flow() const
{
    return p_->labelLooks_[static_cast<size_t>(i_)].flow;
}

float LabelRef::advanceTwips() const
{
    return p_->labelLooks_[static_cast<size_t>(i_)].advanceTwips;
}

// A place or size set to what it already is changes nothing and paints nothing: a hover sets the
// same width at every step.
void LabelRef::setLeftTwips(float x)
{
    moveToTwips({x, topTwips()});
}

void LabelRef::setTopTwips(float y)
{
    moveToTwips({leftTwips(), y});
}

void LabelRef::moveToTwips(TwipsPoint topLeft)
{
    TwipsRect& r = p_->labelBoxes_[static_cast<size_t>(i_)].rect;
    if (r.left == topLeft.x && r.top == topLeft.y) {
        return;
    }
    r.left = topLeft.x;
    r.top = topLeft.y;
    p_->placeLabel(i_);
}

void LabelRef::setWidthTwips(float w)
{
    TwipsRect& r = p_->labelBoxes_[static_cast<size_t>(i_)].rect;
    if (r.width == w) {
        return;
    }
    r.width = w;
    // The text is drawn from the label's corner whatever its width: a wider label takes presses
    // further right but shows the same pixels, so nothing is painted again.
    p_->placeLabel(i_, false);
}

const QImage& PictureRef::picture() const
{
    return p_->picLooks_[static_cast<size_t>(i_)].image;
}

const TwipsRect& PictureRef::twips() const
{
    return p_->picBoxes_[static_cast<size_t>(i_)].rect;
}

QRect PictureRef::pixelRect() const
{
    return p_->picLooks_[static_cast<size_t>(i_)].pixels;
}

bool PictureRef::isVisible() const
{
    return p_->picBoxes_[static_cast<size_t>(i_)].visible;
}

void PictureRef::setVisible(bool visible)
{
    HitBox& b = p_->picBoxes_[static_cast<size_t>(i_)];
    if (b.visible != visible) {
        p_->touched(CardPreview::DragLayer::Picture, i_);
        b.visible = visible;
        p_->changed(p_->picLooks_[static_cast<size_t>(i_)].pixels);
    }
}

void PictureRef::setPicture(const QImage& image)
{
    PictureLook& l = p_->picLooks_[static_cast<size_t>(i_)];
    // A refresh reads each file again: the same picture read anew changes no pixel.
    if (p_->samePicture(l.image, image)) {
        l.image = image;
        return;
    }
    if (isVisible()) {
        p_->touched(CardPreview::DragLayer::Picture, i_);
    }
    l.image = image;
    if (isVisible()) {
        p_->changed(l.pixels);
    }
}

void PictureRef::setTwips(const TwipsRect& r)
{
    if (p_->picBoxes_[static_cast<size_t>(i_)].rect == r) {
        return;
    }
    p_->picBoxes_[static_cast<size_t>(i_)].rect = r;
    p_->placePicture(i_);
}

TwipsPoint LineRef::p1() const
{
    return p_->lines_[static_cast<size_t>(i_)].p1;
}

TwipsPoint LineRef::p2() const
{
    return p_->lines_[static_cast<size_t>(i_)].p2;
}

int LineRef::width() const
{
    return p_->lines_[static_cast<size_t>(i_)].width;
}

int32_t LineRef::color() const
{
    return p_->lines_[static_cast<size_t>(i_)].color;
}

bool LineRef::isVisible() const
{
    return p_->lines_[static_cast<size_t>(i_)].visible;
}

void LineRef::setVisible(bool visible)
{
    LineElement& l = p_->lines_[static_cast<size_t>(i_)];
    if (l.visible != visible) {
        p_->touched(CardPreview::DragLayer::Line, i_);
        l.visible = visible;
        p_->changed(l.ink);
    }
}

void LineRef::setEnds(TwipsPoint p1, TwipsPoint p2)
{
    LineElement& l = p_->lines_[static_cast<size_t>(i_)];
    if (l.p1 == p1 && l.p2 == p2) {
        return;
    }
    l.p1 = p1;
    l.p2 = p2;
    p_->placeLine(i_);
}

void LineRef::setPen(int width, int32_t color)
{
    LineElement& l = p_->lines_[static_cast<size_t>(i_)];
    if (l.width == width && l.color == color) {
        return;
    }
    l.width = width;
    l.color = color;
    p_->placeLine(i_);
}

// ---- The preview ----------------------------------------------------------------------------

CardPreview::CardPreview(ScreenScale scale, QWidget* parent)
    : QWidget(parent), scale_(scale), stretched_(StretchedBytes)
{
    setObjectName(QStringLiteral("preview"));
    // Every pixel is painted from the layer; hover moves are wanted as well as drags.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // The first element of each array exists from the start, hidden until used.
    label1(0);
    pic1(0);
    lin1(0);
    // A crowded card paints its strings on a few threads; more than four gain little, as the
    // blocks are then laid over each other.
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    if (cores > 1) {
        painters_ = std::make_unique<LabelPainters>(std::min(cores, 4));
    }
}

CardPreview::~CardPreview() = default;

bool CardPreview::samePicture(const QImage& a, const QImage& b)
{
    if (a.cacheKey() == b.cacheKey()) {
        return true;
    }
    if (a.isNull() || b.isNull()) {
        return false;
    }
    // Many boxes show one file: its two readings are compared once.
    if (lastCompared_.first != a.cacheKey() || lastCompared_.second != b.cacheKey()) {
        lastCompared_ = {a.cacheKey(), b.cacheKey()};
        lastSame_ = a == b;
    }
    return lastSame_;
}

TwipsRect CardPreview::cardRect() const
{
    return {static_cast<float>(shp0_.left()), static_cast<float>(shp0_.top()), static_cast<float>(shp0_.width()),
            static_cast<float>(shp0_.height())};
}

void CardPreview::setRoomGrowth(double twips)
{
    if (twips == growth_) {
        return;
    }
    growth_ = twips;
    dirty_ = rect();
    update();
}

void CardPreview::setCardRect(const TwipsRect& card)
{
    // Only the outline is drawn: the old and the new outline are painted again.
    const auto outline = [this] {
        const QRect r = pomelda::toPixels(scale_, shp0_);
        return QRegion(r) - QRegion(r.adjusted(1, 1, -1, -1));
    };
    const QRectF to(card.left, card.top, card.width, card.height);
    if (to == shp0_) {
        return;
    }
    const QRegion before = outline();
    layersValid_ = QRegion();
    shp0_ = to;
    changed(before + outline());
    if (onCardSized) {
        onCardSized();
    }
}

void CardPreview::ensureLabel(int i)
{
    if (static_cast<int>(labelBoxes_.size()) <= i) {
        labelBoxes_.resize(static_cast<size_t>(i) + 1);
        labelLooks_.resize(static_cast<size_t>(i) + 1);
    }
}

void CardPreview::ensurePicture(int i)
{
    if (static_cast<int>(picBoxes_.size()) <= i) {
        picBoxes_.resize(static_cast<size_t>(i) + 1);
        picLooks_.resize(static_cast<size_t>(i) + 1);
    }
}

void CardPreview::ensureLine(int i)
{
    if (static_cast<int>(lines_.size()) <= i) {
        lines_.resize(static_cast<size_t>(i) + 1);
    }
}

LabelRef CardPreview::label1(int i)
{
    ensureLabel(i);
    return {this, i};
}

PictureRef CardPreview::pic1(int i)
{
    ensurePicture(i);
    return {this, i};
}

LineRef CardPreview::lin1(int i)
{
    ensureLine(i);
    return {this, i};
}

void CardPreview::setLabelContent(int i, const QString& caption, const QFont& font, const QColor& color, LabelFlow flow,
                                  float advance, float height)
{
    LabelLook& l = labelLooks_[static_cast<size_t>(i)];
    TwipsRect& r = labelBoxes_[static_cast<size_t>(i)].rect;
    // The same text in the same font and colour changes no pixel: the label only takes the
    // text's width again, which a hover or italics may have widened.
    if (l.measured && l.advanceTwips == advance && l.heightTwips == height && l.color == color && l.text == caption &&
        l.font == font && l.flow == flow) {
        r.width = advance;
        r.height = height;
        placeLabel(i, false);
        return;
    }
    if (labelBoxes_[static_cast<size_t>(i)].visible) {
        touched(DragLayer::Label, i);
    }
    // A refresh that shows the same text in the same font keeps the layout it had.
    if (l.laidOut && (l.text != caption || l.font != font || l.flow != flow)) {
        l.laidOut = false;
    }
    l.text = caption;
    l.font = font;
    l.color = color;
    l.flow = flow;
    l.dpi = logicalDpiY();
    l.textSize = QSizeF(advance / scale_.perPixelX, height / scale_.perPixelY);
    l.advanceTwips = advance;
    l.heightTwips = height;
    l.measured = true;
    l.realised = 0;
    r.width = advance;
    r.height = height;
    placeLabel(i);
}

void CardPreview::placeLabel(int i, bool paint)
{
    const HitBox& b = labelBoxes_[static_cast<size_t>(i)];
    LabelLook& l = labelLooks_[static_cast<size_t>(i)];
    const QRect before = l.ink;
    l.pixels = toPixels(scale_, b.rect);
    // The text may lean or reach out of its advance (italics, accents): room of half its height
    // to each side and a quarter above and below. A column written top to bottom gets half its
    // width all round.
    const double h = l.flow.vertical ? std::max<double>(l.textSize.width(), l.pixels.width())
                                     : std::max<double>(l.textSize.height(), l.pixels.height());
    const int mx = static_cast<int>(std::min(std::ceil(h / 2) + 1, ScreenScale::PixelLimit));
    const int my = static_cast<int>(std::min(std::ceil(l.flow.vertical ? h / 2 : h / 4) + 1, ScreenScale::PixelLimit));
    const QSize text(static_cast<int>(std::min(std::ceil(l.textSize.width()), ScreenScale::PixelLimit)),
                     static_cast<int>(std::min(std::ceil(l.textSize.height()), ScreenScale::PixelLimit)));
    l.ink = (QRect(l.pixels.topLeft(), text) | l.pixels).adjusted(-mx, -my, mx, my);
    if (b.visible && paint) {
        touched(DragLayer::Label, i);
        labelTouched(i, before | l.ink);
        changed(before);
        changed(l.ink);
    }
}

void CardPreview::placePicture(int i)
{
    PictureLook& l = picLooks_[static_cast<size_t>(i)];
    const QRect before = l.pixels;
    l.pixels = toPixels(scale_, picBoxes_[static_cast<size_t>(i)].rect);
    if (picBoxes_[static_cast<size_t>(i)].visible) {
        touched(DragLayer::Picture, i);
        changed(before);
        changed(l.pixels);
    }
}

void CardPreview::placeLine(int i)
{
    LineElement& l = lines_[static_cast<size_t>(i)];
    const QRect before = l.ink;
    const int m = std::max(1, l.width) / 2 + 2;
    l.ink = QRect(toPixels(scale_, l.p1), toPixels(scale_, l.p2)).normalized().adjusted(-m, -m, m, m);
    if (l.visible) {
        touched(DragLayer::Line, i);
        changed(before);
        changed(l.ink);
    }
}

void CardPreview::changed(const QRegion& r)
{
    if (bulk_ > 0) {
        bulkArea_ |= r.boundingRect();
        return;
    }
    const QRegion inside = r & rect();
    if (inside.isEmpty()) {
        return;
    }
    dirty_ += inside;
    if (dirty_.rectCount() > MaxDirtyRects) {
        dirty_ = dirty_.boundingRect();
    }
    update(inside);
}

void CardPreview::repaintAll(bool keepStrings)
{
    if (keepStrings) {
        layersValid_ = QRegion();
        dirty_ = rect();
        update();
    } else {
        changedAll();
    }
}

void CardPreview::changedAll()
{
    layersValid_ = QRegion();
    for (LabelBlock& b : labelBlocks_) {
        b.valid = QRegion();
    }
    dirty_ = rect();
    update();
}

void CardPreview::touched(DragLayer kind, int index)
{
    if (!layersValid_.isEmpty() && !(dragged_ && dragged_->kind == kind && dragged_->index == index)) {
        layersValid_ = QRegion();
    }
}

void CardPreview::beginDrag(DragLayer kind, int index)
{
    const StackKey k{kind, index};
    if (dragged_ != k) {
        dragged_ = k;
        layersValid_ = QRegion();
    }
    // What lies under and over the element where it stands now is painted at the press, so that
    // the first step only paints the strip it uncovers.
    fillDragLayers(draggedInk());
}

QRect CardPreview::draggedInk() const
{
    if (!dragged_ || dragged_->index < 0) {
        return {};
    }
    const size_t i = static_cast<size_t>(dragged_->index);
    switch (dragged_->kind) {
    case DragLayer::Line: return i < lines_.size() ? lines_[i].ink : QRect();
    case DragLayer::Label: return i < labelLooks_.size() ? labelLooks_[i].ink : QRect();
    case DragLayer::Picture: return i < picLooks_.size() ? picLooks_[i].pixels : QRect();
    }
    return {};
}

void CardPreview::endDrag()
{
    dragged_.reset();
    layersValid_ = QRegion();
    below_ = QImage();
    above_ = QImage();
}

void CardPreview::resizeEvent(QResizeEvent*)
{
    changedAll();
}

// ---- Painting -------------------------------------------------------------------------------

void CardPreview::paintEvent(QPaintEvent*)
{
    const qreal dpr = devicePixelRatioF();
    const QSize device = (QSizeF(size()) * dpr).toSize();
    if (layer_.size() != device || layer_.devicePixelRatio() != dpr) {
        layer_ = QImage(device, QImage::Format_RGB32);
        layer_.setDevicePixelRatio(dpr);
        // Text in the layer takes the sizes it has on the screen.
        layer_.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
        layer_.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
        dirty_ = rect();
    }
    QPainter p(this);
    if (layer_.isNull()) {
        paintScene(p, rect());
        return;
    }
    if (!dirty_.isEmpty()) {
        QPainter lp(&layer_);
        if (dragged_) {
            fillDragLayers(dirty_);
            paintDirtyWithLayers(lp);
        } else {
            for (const QRect& r : dirty_) {
                lp.setClipRect(r);
                paintScene(lp, r);
            }
        }
        dirty_ = QRegion();
    }
    p.drawImage(QPointF(0, 0), layer_);
}

void CardPreview::fillDragLayers(const QRegion& need)
{
    // The layers match the preview's own image; before its first paint there is nothing to keep.
    if (layer_.isNull() || !dragged_) {
        return;
    }
    if (below_.size() != layer_.size() || below_.devicePixelRatio() != layer_.devicePixelRatio()) {
        const auto blank = [this](QImage::Format format) {
            QImage img(layer_.size(), format);
            img.setDevicePixelRatio(layer_.devicePixelRatio());
            img.setDotsPerMeterX(layer_.dotsPerMeterX());
            img.setDotsPerMeterY(layer_.dotsPerMeterY());
            return img;
        };
        below_ = blank(QImage::Format_RGB32);
        above_ = blank(QImage::Format_ARGB32_Premultiplied);
        layersValid_ = QRegion();
    }
    QRegion missing = (need & rect()) - layersValid_;
    if (missing.isEmpty()) {
        return;
    }
    if (missing.rectCount() > MaxDirtyRects) {
        missing = missing.boundingRect();
    }
    QPainter bp(&below_);
    QPainter ap(&above_);
    for (const QRect& r : missing) {
        bp.setClipRect(r);
        paintScene(bp, r, Part::Below);
        ap.setClipRect(r);
        ap.setCompositionMode(QPainter::CompositionMode_Source);
        ap.fillRect(r, Qt::transparent);
        ap.setCompositionMode(QPainter::CompositionMode_SourceOver);
        paintScene(ap, r, Part::Above);
    }
    layersValid_ += missing;
}

void CardPreview::paintDirtyWithLayers(QPainter& lp)
{
    const qreal dpr = layer_.devicePixelRatio();
    for (const QRect& r : dirty_) {
        const QRectF source(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr);
        lp.setClipRect(r);
        lp.setCompositionMode(QPainter::CompositionMode_Source);
        lp.drawImage(QRectF(r), below_, source);
        lp.setCompositionMode(QPainter::CompositionMode_SourceOver);
        paintScene(lp, r, Part::Dragged);
        lp.drawImage(QRectF(r), above_, source);
    }
}

std::pair<size_t, size_t> CardPreview::partRange(Part part, DragLayer kind, size_t n) const
{
    if (part == Part::All || !dragged_) {
        return {0, n};
    }
    const DragLayer k = dragged_->kind;
    const size_t at = std::min(static_cast<size_t>(std::max(dragged_->index, 0)), n);
    switch (part) {
    case Part::Below:
        return kind < k    ? std::pair<size_t, size_t>{0, n}
               : kind == k ? std::pair<size_t, size_t>{0, at}
                           : std::pair<size_t, size_t>{0, 0};
    case Part::Above:
        return kind > k    ? std::pair<size_t, size_t>{0, n}
               : kind == k ? std::pair<size_t, size_t>{std::min(at + 1, n), n}
                           : std::pair<size_t, size_t>{0, 0};
    case Part::Dragged:
        return kind == k ? std::pair<size_t, size_t>{at, std::min(at + 1, n)} : std::pair<size_t, size_t>{0, 0};
    case Part::All: break;
    }
    return {0, n};
}

void CardPreview::paintScene(QPainter& p, const QRect& area, Part part)
{
    if (part == Part::All || part == Part::Below) {
        p.fillRect(area, Qt::white);
        const QColor cyan = colorOf(LightCyan);
        p.fillRect(pomelda::toPixels(scale_, lowerPanelTwips()), cyan);
        p.fillRect(pomelda::toPixels(scale_, rightPanelTwips()), cyan);

        // The card: a black outline inside its rectangle.
        const QRect card = pomelda::toPixels(scale_, shp0_);
        if (card.width() > 0 && card.height() > 0) {
            p.setPen(QPen(Qt::black, 0));
            p.setBrush(Qt::NoBrush);
            p.drawRect(card.adjusted(0, 0, -1, -1));
        }
    }

    // Each kind in index order, so that the element drawn last lies on top; an element that
    // does not reach the area is passed over at the cost of a comparison.
    const auto [l0, l1] = partRange(part, DragLayer::Line, lines_.size());
    for (size_t i = l0; i < l1; ++i) {
        const LineElement& l = lines_[i];
        if (l.visible && l.ink.intersects(area)) {
            paintLine(p, l);
        }
    }
    const auto [s0, s1] = partRange(part, DragLayer::Label, labelBoxes_.size());
    const auto [p0, p1] = partRange(part, DragLayer::Picture, picBoxes_.size());
    const auto pictures = [&, p0 = p0, p1 = p1](QPainter& pp) {
        for (size_t i = p0; i < p1; ++i) {
            const PictureLook& l = picLooks_[i];
            if (picBoxes_[i].visible && l.pixels.intersects(area)) {
                paintPicture(pp, static_cast<int>(i));
            }
        }
    };
    // While the threads paint a crowded card's strings, the pictures that lie over them are
    // painted on an image of their own, laid over the strings after.
    const bool anyPicture = p0 < p1 && p.device()->devType() == QInternal::Image;
    const auto meanwhile = [&] {
        const auto& target = *static_cast<const QImage*>(p.device());
        if (pictureScratch_.size() != target.size() ||
            pictureScratch_.devicePixelRatio() != target.devicePixelRatio()) {
            pictureScratch_ = QImage(target.size(), QImage::Format_ARGB32_Premultiplied);
            pictureScratch_.setDevicePixelRatio(target.devicePixelRatio());
            pictureScratch_.setDotsPerMeterX(target.dotsPerMeterX());
            pictureScratch_.setDotsPerMeterY(target.dotsPerMeterY());
        }
        QPainter pp(&pictureScratch_);
        pp.setClipRect(area);
        pp.setCompositionMode(QPainter::CompositionMode_Source);
        pp.fillRect(area, Qt::transparent);
        pp.setCompositionMode(QPainter::CompositionMode_SourceOver);
        pictures(pp);
    };
    // Strings show only left of the right-hand panel and above the lower one, however far their
    // text runs; the blocks keep their strings whole and are cut as they are laid on.
    p.save();
    p.setClipRect(stringsPixels(), Qt::IntersectClip);
    const bool paintedMeanwhile =
        paintLabels(p, area, s0, s1, anyPicture ? std::function<void()>(meanwhile) : std::function<void()>());
    p.restore();
    if (paintedMeanwhile) {
        const qreal dpr = pictureScratch_.devicePixelRatio();
        p.drawImage(QRectF(area), pictureScratch_,
                    QRectF(area.x() * dpr, area.y() * dpr, area.width() * dpr, area.height() * dpr));
    } else {
        pictures(p);
    }
}

QRect CardPreview::stringsPixels() const
{
    // Up to the panels' own pixel edges, so that no pixel of a panel is left to a string.
    const QRect right = pomelda::toPixels(scale_, rightPanelTwips());
    const QRect lower = pomelda::toPixels(scale_, lowerPanelTwips());
    return QRect(QPoint(0, 0), QPoint(right.left() - 1, lower.top() - 1));
}

void CardPreview::paintLine(QPainter& p, const LineElement& l)
{
    p.setPen(QPen(colorOf(l.color), std::max(1, l.width), Qt::SolidLine, Qt::FlatCap));
    p.drawLine(toPixels(scale_, l.p1), toPixels(scale_, l.p2));
}

bool CardPreview::blocked() const
{
    return painters_ && labelLooks_.size() >= MinBlockedLabels;
}

void CardPreview::labelTouched(int i, const QRect& r)
{
    const size_t k = static_cast<size_t>(i) / LabelBlockSize;
    if (k >= labelBlocks_.size()) {
        return;
    }
    QRegion& valid = labelBlocks_[k].valid;
    if (valid.isEmpty()) {
        return;
    }
    // A refresh touches every label: its block is painted again as a whole.
    if (bulk_ > 0) {
        valid = QRegion();
    } else {
        valid -= r;
    }
}

bool CardPreview::paintLabels(QPainter& p, const QRect& area, size_t begin, size_t end,
                              const std::function<void()>& meanwhile)
{
    const auto direct = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const LabelLook& l = labelLooks_[i];
            if (labelBoxes_[i].visible && !l.text.isEmpty() && l.ink.intersects(area)) {
                paintLabel(p, static_cast<int>(i), area);
            }
        }
    };
    QPaintDevice* device = p.device();
    if (!blocked() || device->devType() != QInternal::Image) {
        direct(begin, end);
        return false;
    }
    // The blocks' images match the image painted on: the preview's own or a drag layer.
    const auto& target = *static_cast<const QImage*>(device);
    const size_t n = labelLooks_.size();
    labelBlocks_.resize((n + LabelBlockSize - 1) / LabelBlockSize);
    std::vector<LabelPainters::Job> jobs;
    const auto fitted = [&target](QImage& image) {
        if (image.size() != target.size() || image.devicePixelRatio() != target.devicePixelRatio()) {
            image = QImage(target.size(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(target.devicePixelRatio());
            image.setDotsPerMeterX(target.dotsPerMeterX());
            image.setDotsPerMeterY(target.dotsPerMeterY());
            return false;
        }
        return true;
    };
    const auto labelsIn = [&](size_t from, size_t to, const QRect& r) {
        std::vector<int> labels;
        for (size_t i = from; i < to; ++i) {
            const LabelLook& l = labelLooks_[i];
            if (labelBoxes_[i].visible && !l.text.isEmpty() && l.ink.intersects(r)) {
                labels.push_back(static_cast<int>(i));
            }
        }
        return labels;
    };
    // What each block gives: its kept image, or part of it painted for this paint alone (on a
    // scratch image by the block's own thread, which has its texts laid out), or a label or two
    // painted directly.
    enum class From { Kept, Scratch, Direct };
    struct Piece {
        From from;
        size_t first, last;
        QImage* image = nullptr;
    };
    std::vector<Piece> pieces;
    const size_t k0 = begin / LabelBlockSize;
    const size_t k1 = std::min(labelBlocks_.size(), (end + LabelBlockSize - 1) / LabelBlockSize);
    size_t scratchUsed = 0;
    for (size_t k = k0; k < k1; ++k) {
        const size_t b0 = k * LabelBlockSize;
        const size_t b1 = std::min(n, b0 + LabelBlockSize);
        const size_t from = std::max(b0, begin);
        const size_t to = std::min(b1, end);
        if (from >= to) {
            continue;
        }
        if (from != b0 || to != b1) {
            if (to - from < 64 || scratchUsed == std::size(scratch_)) {
                pieces.push_back({From::Direct, from, to});
                continue;
            }
            QImage& image = scratch_[scratchUsed++];
            fitted(image);
            jobs.push_back({k, &image, area, labelsIn(from, to, area)});
            pieces.push_back({From::Scratch, from, to, &image});
            continue;
        }
        LabelBlock& block = labelBlocks_[k];
        if (!fitted(block.image)) {
            block.valid = QRegion();
        }
        pieces.push_back({From::Kept, from, to, &block.image});
        const QRegion missing = QRegion(area) - block.valid;
        if (missing.isEmpty()) {
            continue;
        }
        const QRect r = missing.boundingRect();
        jobs.push_back({k, &block.image, r, labelsIn(b0, b1, r)});
        block.valid += r;
    }
    painters_->paint(labelLooks_, jobs, meanwhile);

    const qreal dpr = target.devicePixelRatio();
    const QRectF source(area.x() * dpr, area.y() * dpr, area.width() * dpr, area.height() * dpr);
    for (const Piece& piece : pieces) {
        if (piece.from == From::Direct) {
            direct(piece.first, piece.last);
        } else {
            p.drawImage(QRectF(area), *piece.image, source);
        }
    }
    return static_cast<bool>(meanwhile);
}

void CardPreview::paintLabel(QPainter& p, int i, const QRect& area)
{
    LabelLook& l = labelLooks_[static_cast<size_t>(i)];
    if (!l.laidOut) {
        if (l.flow.vertical) {
            l.vertical = layOutVertical(l.text, l.font, l.dpi, l.flow.uprightNumbers);
        } else {
            l.layout = layOutText(l.text, l.font);
        }
        l.laidOut = true;
    }
    p.setPen(l.color);
    if (l.flow.vertical) {
        drawVertical(p, l.pixels.topLeft(), l.vertical);
    } else {
        drawLaidOutText(p, l.pixels.topLeft(), l.layout, area);
    }
}

const QImage* CardPreview::stretched(const QImage& image, QSize size)
{
    const StretchKey key{image.cacheKey(), size.width(), size.height()};
    if (const QImage* hit = stretched_.object(key)) {
        return hit;
    }
    QImage scaled = stretchedPicture(image, size);
    if (scaled.isNull()) {
        return nullptr;
    }
    if (scaled.hasAlphaChannel()) {
        scaled.convertTo(QImage::Format_ARGB32_Premultiplied);
    }
    auto* kept = new QImage(std::move(scaled));
    const qsizetype cost = kept->sizeInBytes();
    // The cache owns the image from here on, and drops it at once when it does not fit.
    if (!stretched_.insert(key, kept, cost)) {
        return nullptr;
    }
    return kept;
}

void CardPreview::paintPicture(QPainter& p, int i)
{
    const PictureLook& l = picLooks_[static_cast<size_t>(i)];
    const QRect& r = l.pixels;
    if (r.width() <= 0 || r.height() <= 0) {
        return;
    }
    if (l.image.isNull()) {
        // A box that has never shown a picture (its file was missing from the start) still shows
        // where the picture goes and how large it is.
        p.setPen(QPen(QColor(0x99, 0x99, 0x99), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        return;
    }
    const qreal dpr = p.device()->devicePixelRatioF();
    const QSize device = (QSizeF(r.size()) * dpr).toSize();
    if (qint64(device.width()) * device.height() <= MaxStretchedPixels) {
        if (const QImage* img = stretched(l.image, device)) {
            p.drawImage(QRectF(r), *img);
            return;
        }
    }
    paintStretched(p, QRectF(r), l.image);
}

// ---- Hit test and mouse ---------------------------------------------------------------------

ElementHit CardPreview::elementAt(TwipsPoint p) const
{
    // Lines and the background lie below strings and pictures.
    return stackedHit(picBoxes_, labelBoxes_, p);
}

TwipsPoint CardPreview::twipsAt(QPointF pos) const
{
    return {static_cast<float>((std::floor(pos.x()) + 0.5) * scale_.perPixelX),
            static_cast<float>((std::floor(pos.y()) + 0.5) * scale_.perPixelY)};
}

void CardPreview::mousePressEvent(QMouseEvent* e)
{
    const TwipsPoint at = twipsAt(e->position());
    // The first button down picks the element; further buttons go to the same one. A first
    // button while an element is still held means its release went elsewhere.
    if (pressed_ && e->buttons() == e->button()) {
        lostRelease(at, e);
    }
    if (!pressed_) {
        pressed_ = elementAt(at);
    }
    if (onMouse) {
        onMouse({MouseStep::Press, *pressed_, at, e->button(), e->buttons(), e->modifiers()});
    }
}

void CardPreview::mouseMoveEvent(QMouseEvent* e)
{
    const TwipsPoint at = twipsAt(e->position());
    if (pressed_ && e->buttons() == Qt::NoButton) {
        lostRelease(at, e);
    }
    const ElementHit target = pressed_ ? *pressed_ : elementAt(at);
    if (onMouse) {
        onMouse({MouseStep::Move, target, at, Qt::NoButton, e->buttons(), e->modifiers()});
    }
}

void CardPreview::mouseReleaseEvent(QMouseEvent* e)
{
    const TwipsPoint at = twipsAt(e->position());
    const ElementHit target = pressed_ ? *pressed_ : elementAt(at);
    if (e->buttons() == Qt::NoButton) {
        pressed_.reset();
    }
    if (onMouse) {
        onMouse({MouseStep::Release, target, at, e->button(), e->buttons(), e->modifiers()});
    }
}

void CardPreview::lostRelease(TwipsPoint at, QMouseEvent* e)
{
    const ElementHit held = *pressed_;
    pressed_.reset();
    if (onMouse) {
        onMouse({MouseStep::Lost, held, at, Qt::NoButton, e->buttons(), e->modifiers()});
    }
}

void CardPreview::leaveEvent(QEvent*)
{
    if (onLeave) {
        onLeave();
    }
}

// ---- Label contents ----------------------------------------------------------------------

std::vector<float> CardPreview::setLabelContents(const std::vector<LabelContent>& contents)
{
    Bulk bulk(*this);
    std::vector<float> advances(contents.size());
    if (contents.empty()) {
        return advances;
    }
    // Every label is made first, so that a crowded card is known as one before it is measured.
    ensureLabel(contents.back().index);
    const bool threaded = blocked();
    const auto sameText = [this](const LabelContent& c) {
        const LabelLook& look = labelLooks_[static_cast<size_t>(c.index)];
        return look.measured && look.text == c.caption && look.font == c.font && look.flow == c.flow;
    };
    std::vector<LabelPainters::Measure> measures;
    std::vector<int> measured;  // by content: its entry in `measures`, or -1
    if (threaded) {
        measured.assign(contents.size(), -1);
        for (size_t k = 0; k < contents.size(); ++k) {
            const LabelContent& c = contents[k];
            if (!sameText(c)) {
                measured[k] = static_cast<int>(measures.size());
                measures.push_back({c.index, c.caption, c.font, c.flow});
            }
        }
        painters_->measure(measures, {qRound(logicalDpiX() / 0.0254), qRound(logicalDpiY() / 0.0254)});
    }
    for (size_t k = 0; k < contents.size(); ++k) {
        const LabelContent& c = contents[k];
        const int m = threaded ? measured[k] : -1;
        // A label that shows the same text in the same font already holds its measurement.
        const LabelLook& look = labelLooks_[static_cast<size_t>(c.index)];
        float advance = look.advanceTwips;
        float height = look.heightTwips;
        if (m >= 0) {
            advance = static_cast<float>(measures[static_cast<size_t>(m)].advance * scale_.perPixelX);
            height = static_cast<float>(measures[static_cast<size_t>(m)].height * scale_.perPixelY);
        } else if (!sameText(c)) {
            const QSizeF size = labelTextSize(c.caption, c.font, c.flow, this);
            advance = static_cast<float>(size.width() * scale_.perPixelX);
            height = static_cast<float>(size.height() * scale_.perPixelY);
        }
        setLabelContent(c.index, c.caption, c.font, c.color, c.flow, advance, height);
        if (m >= 0) {
            labelLooks_[static_cast<size_t>(c.index)].realised = measures[static_cast<size_t>(m)].realised;
        }
        advances[k] = advance;
    }
    return advances;
}

}  // namespace pomelda
