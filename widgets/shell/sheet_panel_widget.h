#pragma once
// The sheet settings panel framPaper: the eight boxes of the sheet's geometry with their
// captions and units. Every change of a box is stored into the model at once; Enter moves on to
// the next box, typing overwrites, and the card's width and height are checked when their box
// loses the focus.

#include "core/base/units.h"
#include "core/layout/model.h"

#include <QGroupBox>

#include <array>
#include <functional>

class QLineEdit;

namespace pomelda {

class SheetPanel : public QGroupBox {
public:
    // `st` is the model the boxes edit; places are converted to pixels with `scale`.
    SheetPanel(State& st, ScreenScale scale, QWidget* parent);
    ~SheetPanel() override;

    QLineEdit* box(PanelField f) const { return boxes_[static_cast<size_t>(f)]; }

    // Fills every box from the model through its change handling, as a full refresh does.
    void fill();

    // Called when a size box has accepted a new card width or height.
    std::function<void(PanelField)> onCardSizeChanged;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    bool keyPress(QLineEdit* box, QKeyEvent* key);
    void focusOut(QLineEdit* box, Qt::FocusReason reason);

    State& st_;
    ScreenScale scale_;
    std::array<QLineEdit*, PanelFieldCount> boxes_{};
    QLineEdit* focusReturn_ = nullptr;  // a size box that is taking the focus back
};

}  // namespace pomelda
