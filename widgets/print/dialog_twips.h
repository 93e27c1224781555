#pragma once
// The dialogs lay out their controls in twips of their client area, converted to pixels here,
// with the scale of the screen the dialog is on (1440 / logical DPI twips to the pixel).

#include "core/base/units.h"
#include "widgets/design/preview_elements.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRectF>
#include <QScreen>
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

// Centres a window on its screen, its frame counted.
inline void centreOnScreen(QWidget& w)
{
    const QScreen* s = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    if (s) {
        const QRect g = s->geometry();
        const QSize sz = w.frameGeometry().size();
        w.move(g.x() + (g.width() - sz.width()) / 2, g.y() + (g.height() - sz.height()) / 2);
    }
}

// Overtype in a box, called before the box sees `key`: a character typed with nothing selected
// replaces the one after the caret.
inline void overtype(QLineEdit& box, const QKeyEvent& key)
{
    const QString text = key.text();
    const bool printable = !text.isEmpty() && text.at(0).unicode() >= 32 && text.at(0).unicode() != 127 &&
                           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (printable && !box.hasSelectedText() && box.cursorPosition() < box.text().size()) {
        box.setSelection(box.cursorPosition(), 1);
    }
}

// The keyboard moving the focus into a box (Enter, an arrow): the caret goes to the start with
// nothing selected, so that typing overwrites the box character by character. A focus given
// this way is never Tab's, which would have the box select its whole text.
inline void enterByKeyboard(QLineEdit& box)
{
    box.setFocus(Qt::OtherFocusReason);
    box.setCursorPosition(0);
    box.deselect();
}

}  // namespace pomelda
