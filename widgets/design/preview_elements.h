#pragma once
// The elements of the card preview: a label per string item and an image box per picture
// item. Each keeps its own place in twips as a float and sits at the nearest pixel, so that
// reading a place back gives exactly what was set: a refresh or a click never moves an item.

#include "core/base/units.h"

#include <QImage>
#include <QLabel>
#include <QRectF>
#include <QWidget>

namespace pomelda {

// The pixels of a rectangle in twips of the client area. Both edges are rounded, so that
// neighbouring elements meet without gaps.
QRect toPixels(const ScreenScale& scale, const QRectF& twips);

// Label1(i): a self-sizing text label with a transparent background.
class PreviewLabel : public QLabel {
public:
    PreviewLabel(int index, ScreenScale scale, QWidget* parent);
    int index() const { return index_; }

    // Caption, font and colour; the label takes the width of its text (in twips).
    void setContent(const QString& caption, const QFont& font, const QColor& color);
    float leftTwips() const { return rect_.left(); }
    float topTwips() const { return rect_.top(); }
    float widthTwips() const { return rect_.width(); }
    float heightTwips() const { return rect_.height(); }
    void setLeftTwips(float x);
    void setTopTwips(float y);
    void setWidthTwips(float w);

private:
    void place();
    int index_;
    ScreenScale scale_;
    QRectF rect_;
};

// pic1(i): an image box that stretches its picture to its own size.
class PreviewImage : public QWidget {
public:
    PreviewImage(int index, ScreenScale scale, QWidget* parent);
    int index() const { return index_; }

    void setPicture(const QImage& image);
    bool hasPicture() const { return !image_.isNull(); }
    const QImage& picture() const { return image_; }

    QRectF twips() const { return rect_; }
    void setTwips(const QRectF& r);
    float leftTwips() const { return rect_.left(); }
    float topTwips() const { return rect_.top(); }
    float widthTwips() const { return rect_.width(); }
    float heightTwips() const { return rect_.height(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int index_;
    ScreenScale scale_;
    QRectF rect_;
    QImage image_;
};

}  // namespace pomelda
