#pragma once
// The dialogs lay out their controls in twips of their client area, converted to pixels here,
// with the scale of the screen the dialog is on (1440 / logical DPI twips to the pixel).

#include "core/base/units.h"
#include "widgets/design/preview_elements.h"

#include <QPushButton>
#include <QRectF>
#include <QWidget>

namespace pomelda {

inline void placeTwips(QWidget* w, const QRectF& twips)
{
    w->setGeometry(toPixels(scaleOf(*w), twips));
}

// A fixed client area of `width` x `height` twips.
inline void sizeTwips(QWidget* w, double width, double height)
{
    const ScreenScale s = scaleOf(*w);
    w->setFixedSize(s.toPixelsX(width), s.toPixelsY(height));
}

// A button of a print dialog at its place. It is never a default button: Enter on a focused
// button is no click, so that each dialog decides what Enter does.
inline QPushButton* dialogButton(QWidget* parent, const char* name, const char* text, const QRectF& twips)
{
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setAutoDefault(false);
    placeTwips(b, twips);
    return b;
}

}  // namespace pomelda
