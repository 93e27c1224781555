#include "widgets/design/preview_elements.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pomelda {
QRect toPixels(const ScreenScale& scale, const QRectF& r)
{
    const int x = scale.toPixelsX(r.left());
    const int y = scale.toPixelsY(r.top());
    const int w = scale.toPixelsX(double(r.left()) + r.width()) - x;
    const int h = scale.toPixelsY(double(r.top()) + r.height()) - y;
    return {x, y, std::max(w, 0), std::max(h, 0)};
}

PreviewLabel::PreviewLabel(int index, ScreenScale scale, QWidget* parent)
    : QLabel(parent), index_(index), scale_(scale)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setMargin(0);
    setIndent(0);
    setContentsMargins(0, 0, 0, 0);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    hide();
}

void PreviewLabel::setContent(const QString& caption, const QFont& font, const QColor& color)
{
    setFont(font);
    setText(caption);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    setPalette(pal);
    const QFontMetricsF fm(font, this);
    rect_.setWidth(static_cast<float>(fm.horizontalAdvance(caption) * scale_.perPixelX));
    rect_.setHeight(static_cast<float>(fm.height() * scale_.perPixelY));
    place();
}

void PreviewLabel::setLeftTwips(float x)
{
    rect_.moveLeft(x);
    place();
}

void PreviewLabel::setTopTwips(float y)
{
    rect_.moveTop(y);
    place();
}

void PreviewLabel::setWidthTwips(float w)
{
    rect_.setWidth(w);
    place();
}

void PreviewLabel::place()
{
    setGeometry(toPixels(scale_, rect_));
}

PreviewImage::PreviewImage(int index, ScreenScale scale, QWidget* parent)
    : QWidget(parent), index_(index), scale_(scale)
{
    setAttribute(Qt::WA_TranslucentBackground);
    hide();
}

void PreviewImage::setPicture(const QImage& image)
{
    image_ = image;
    update();
}

void PreviewImage::setTwips(const QRectF& r)
{
    rect_ = r;
    setGeometry(toPixels(scale_, rect_));
}

void PreviewImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (image_.isNull()) {
        // A box that has never shown a picture (its file was missing from the start) still shows
        // where the picture goes and how large it is.
        p.setPen(QPen(QColor(0x99, 0x99, 0x99), 1, Qt::DashLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect(), image_);
}

}  // namespace pomelda
