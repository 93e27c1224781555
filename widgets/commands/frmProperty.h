#pragma once
// The property dialog frmProperty "設定変更": edits one string, picture or line item. A right-click
// on the item makes it the edit target, and the dialog opens below it, laid out for its kind.
// 確定 moves the item, and gives a string its text and font and a line its length and thickness;
// フォント, 色変更 and 画像変更 use the system's dialogs; コピー copies a line, 削 除 deletes the item;
// 位置揃え pops up the main window's alignment menu.
//
// The dialog is bound to the item it was opened for: every button acts on that item, whatever
// the user right-clicks while it is open. Its rules are the core's (core/design/properties); it
// hands each new record to the editor, so that every change is one step of the history, and
// shows the change on the card at once.
//
// Modeless: the opener shows it and returns. Every way of closing runs the close check, which
// refuses while a position box holds no number; the dialog deletes itself once closed.

#include "core/design/editor.h"
#include "core/design/properties.h"
#include "core/layout/model.h"

#include <QFont>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace pomelda {
class CardPreview;
class CommonDialogs;
}  // namespace pomelda

class frmProperty : public QWidget {
    Q_OBJECT

public:
    // Opens for the item that SelectedKind and its index name. `main` is the main window: the
    // dialog stands below the item, from the window's place on the screen. `mnuOrder` is the
    // alignment menu that 位置揃え pops up.
    frmProperty(pomelda::State& st, pomelda::Editor& editor, pomelda::CardPreview& preview, QMenu* mnuOrder,
                QWidget* main);
    ~frmProperty() override;

    // The item the dialog edits.
    pomelda::ItemRef item() const { return item_; }
    // The font, colour and file-open dialogs the buttons show; the system's unless a test
    // answers them.
    void setCommonDialogs(pomelda::CommonDialogs& dialogs) { dialogs_ = &dialogs; }

    // Closes the dialog through its close check, as every way of closing does: false when the
    // check refused (the message was shown and the focus is in the box at fault).
    bool closeChecked();

    // The pointer came over the dialog: the application's pointer goes back to the arrow.
    std::function<void()> onDefaultPointer;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void setUp();
    // Rich1 one line of `font` high, and the frames and the button row below it.
    void sizeRich1(const QFont& font);
    void layOut();

    // The item's record as the document holds it now; null when the item is gone (an add undone).
    const pomelda::StrItem* string() const;
    const pomelda::PicItem* picture() const;
    const pomelda::LinItem* line() const;

    // The position boxes, checked as every close checks them: nothing, with the message shown and
    // the focus in the box at fault, when one holds no number.
    // A place box is at fault too when the move would carry the item's place beyond what a
    // coordinate holds.
    std::optional<pomelda::Offsets> checkedOffsets();
    // Shows `message` and puts the focus in the box at fault.
    void refuseBox(pomelda::PropertyBox box, const std::string& message);
    // The text box's text as the item's caption, made one line; nothing, with a message and the
    // focus in the text box, when it is longer than a caption may be.
    std::optional<std::string> typedCaption();
    // Where the file-open dialog of 画像変更 opens.
    QString pictureFolder(const pomelda::PicItem& p) const;
    // The width in twips of the label the card will show for `s` (its placeholder while its text
    // is empty): the record's Width is worked out from it before the record goes to the editor,
    // which has the card show it.
    float shownWidth(const pomelda::StrItem& s) const;

    void commit();
    void chooseFont();
    void chooseColor();
    void choosePicture();
    void copyLine();
    void deleteItem();
    void popUpOrder();
    void spin(bool up);
    // A key seen before the control it was meant for: true when it was handled here.
    bool previewKey(QObject* watched, QKeyEvent* key);
    void focusBox(int i);
    // The keyboard moving into box i: the caret at its start, nothing selected.
    void enterBox(int i);

    pomelda::State& st_;
    pomelda::Editor& editor_;
    pomelda::CardPreview& preview_;
    QMenu* mnuOrder_;
    QWidget* main_;
    pomelda::CommonDialogs* dialogs_;
    const pomelda::ItemRef item_;
    // The font the font dialog chose, which 確定 stores; until then the item keeps its own.
    std::optional<QFont> chosenFont_;
    double rich1Height_ = 0;  // twips
    // Whether the accessibility bus has been told of the window.
    bool announced_ = false;

    QLineEdit* Rich1_ = nullptr;
    QPushButton* cmdFont_ = nullptr;
    // How a string's text runs: 縦書き, and 縦中横 beside it.
    QCheckBox* chkVertical_ = nullptr;
    QCheckBox* chkUprightNumbers_ = nullptr;
    QGroupBox* framAdjust_ = nullptr;
    QGroupBox* framLen_ = nullptr;
    QGroupBox* fraLen2_ = nullptr;
    QGroupBox* framWidth_ = nullptr;
    QLineEdit* txtInput_[pomelda::PropertyBoxCount] = {};
    QRadioButton* optLen_[2] = {};
    QLabel* lblSecret_ = nullptr;
    QLabel* lblWidth1_ = nullptr;
    QToolButton* imgUp_ = nullptr;
    QToolButton* imgDown_ = nullptr;
    QPushButton* cmdQuit_ = nullptr;
    QPushButton* cmdCopy_ = nullptr;
    QPushButton* cmdOrder_ = nullptr;
    QPushButton* cmdChgColor_ = nullptr;
    QPushButton* cmdDel_ = nullptr;
    QPushButton* cmdCommit_ = nullptr;
};
