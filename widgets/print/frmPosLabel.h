#pragma once
// The start-slot dialog frmPosLabel of the test print: a miniature of the sheet, one rectangle
// a slot, row by row from the top left. A press in a slot prints one card there, on one page.
//
// Keyboard: the highlighted slot (StartPos, slot 0 when the dialog opens) moves with the arrow
// keys, left and right along the slots in their order, up and down a row; Enter or Return
// prints it, whichever control has the focus; Escape is 中 止. The dialog has the focus when it
// opens; Tab reaches the buttons, and Space presses the focused one.
//
// 外枠印刷 prints the outline of every slot of the sheet on one page, to be held against the card
// stock before a card is printed; the dialog stays open for the slot to be chosen after it.
//
// The window's close box is refused: the dialog closes through 中 止 or by printing a card.

#include "core/layout/model.h"
#include "core/print/print_run.h"

#include <QWidget>

class QPushButton;

#include <memory>

namespace pomelda {
class PrintSession;
class SideChoice;
}  // namespace pomelda

class frmPosLabel : public QWidget {
    Q_OBJECT

public:
    // The dialog's client area, in twips; the miniature is laid out in it.
    static constexpr double DialogWidth = 2955;
    static constexpr double DialogHeight = 6255;
    // The row of 表面, 裏面 and 両面 below it, for a layout with a back.
    static constexpr double SideRowHeight = 420;

    // `owner` is the window the dialog belongs to; the dialog stands at its top.
    frmPosLabel(pomelda::State& st, QWidget& owner, pomelda::PrintSession& session);
    ~frmPosLabel() override;

    const pomelda::Miniature& miniature() const { return miniature_; }
    // Slot i of the miniature at the pixels it is drawn at, in the dialog.
    QRect slotPixels(int i) const;
    // 中 止: closes the dialog.
    void quit();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The dialog's keys, seen whichever control has the focus; true when taken.
    bool keyPressed(int key);
    void moveHighlight(int to);
    void printSlot(int slot);
    void printOutline();

    pomelda::State& st_;
    pomelda::PrintSession& session_;
    pomelda::Miniature miniature_;
    QPushButton* cmdOutline_ = nullptr;
    QPushButton* cmdQuit_ = nullptr;
    QPushButton* cmdSetPrn_ = nullptr;
    // 表面, 裏面 and 両面, for a layout with a back only.
    std::unique_ptr<pomelda::SideChoice> sides_;
    bool closing_ = false;  // set by 中 止 and the print: the only ways to close
};
