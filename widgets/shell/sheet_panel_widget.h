#pragma once
// The sheet settings panel framPaper: the eight boxes of the sheet's geometry with their
// captions and units. Every change of a box goes to the editor at once, and so into the history;
// Enter moves on to the next box, typing overwrites, and the card's width and height are checked
// when their box loses the focus. Below the boxes, the card-stock chooser fills all eight from a
// common pre-cut sheet at one choice, and 台紙登録 keeps the panel's sheet as one of the user's own.

#include "core/base/units.h"
#include "core/layout/card_stock.h"
#include "core/layout/model.h"

#include <QGroupBox>

#include <array>
#include <functional>
#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;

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

    // Called when a size box has accepted a new card width or height, and for both when a
    // preset has set them.
    std::function<void(PanelField)> onCardSizeChanged;

    // Reads the presets: the shipped list from `shippedFolder`, the user's own from the
    // program's folder. The chooser then shows the one the panel matches. Presets left out of a
    // list too long are told of once a run.
    void loadStocks(const std::string& shippedFolder);
    const CardStockList& stocks() const { return stocks_; }
    QComboBox* stockChooser() const { return cboStock_; }
    // Fills the eight boxes from preset `index` through the editor, as one step that marks the
    // layout changed; a preset whose slots run off its paper is refused with a message.
    void chooseStock(int index);
    // 台紙登録: asks a name and a paper, and adds the panel's sheet to the user's own presets.
    void addStock();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    bool keyPress(QLineEdit* box, QKeyEvent* key);
    void focusOut(QLineEdit* box, Qt::FocusReason reason);
    // The chooser shows the preset the panel's boxes match (the one shown before, when it still
    // matches), or its prompt when none does.
    void showMatchingStock();
    // Fits the chooser's list to the longest name, once after each reading of the presets.
    void fitStockPopup();

    State& st_;
    Editor& editor_;
    ScreenScale scale_;
    std::array<QLineEdit*, PanelFieldCount> boxes_{};
    QLineEdit* focusReturn_ = nullptr;  // a size box that is taking the focus back
    QComboBox* cboStock_ = nullptr;
    QPushButton* cmdAddStock_ = nullptr;
    CardStockList stocks_;
    std::string shippedFolder_;
    bool leftOutTold_ = false;
    bool popupFitted_ = false;
};

}  // namespace pomelda
