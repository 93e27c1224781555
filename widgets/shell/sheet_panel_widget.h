#pragma once
// The sheet settings panel framPaper: the eight boxes of the sheet's geometry with their
// captions and units. Every change of a box goes to the editor at once, and so into the history;
// Enter moves on to the next box, typing overwrites, and the card's width and height are checked
// when their box loses the focus.

#include "core/base/units.h"
#include "core/layout/model.h"

#include <QGroupBox>

#include <array>
#include <functional>

class QLineEdit;

namespace pomelda {

class Editor;

class SheetPanel : public QGroupBox {
public:
    // `st` is the model the boxes show, changed through `editor`; places are converted to pixels
    // with `scale`.
    SheetPanel(State& st, Editor& editor, ScreenScale scale, QWidget* parent);
    ~SheetPanel() override;

    QLineEdit* box(PanelField f) const { return boxes_[static_cast<size_t>(f)]; }

    // Fills every box from the model through its change handling, as a full refresh does.
    void fill();
    // Shows the model's panel texts in the boxes whose text differs, as after an undo; nothing is
    // stored.
    void showTexts();

    // Called when a size box has accepted a new card width or height.
    std::function<void(PanelField)> onCardSizeChanged;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    bool keyPress(QLineEdit* box, QKeyEvent* key);
    void focusOut(QLineEdit* box, Qt::FocusReason reason);

    State& st_;
    Editor& editor_;
    ScreenScale scale_;
    std::array<QLineEdit*, PanelFieldCount> boxes_{};
    QLineEdit* focusReturn_ = nullptr;  // a size box that is taking the focus back
};

}  // namespace pomelda
