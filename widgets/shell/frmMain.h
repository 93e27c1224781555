#pragma once
// The main window frmMain. It composes the card preview, the sheet settings panel, the
// right-hand panel with the two choosers and the add buttons, the menus and the command row.
// Start-up and leaving run here; what the controls do belongs to the core, which this window
// calls.
//
// Every place is given in twips of the client area (the central widget) and converted to
// pixels at the edge.

#include "core/base/units.h"
#include "core/layout/model.h"
#include "widgets/design/card_preview.h"
#include "widgets/shell/drop_down_combo.h"

#include <QComboBox>
#include <QMainWindow>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QScrollArea;
class QLineEdit;
class QMenu;
class QPushButton;

namespace pomelda {
class AlignmentCommands;
class CardFollower;
class CardMouse;
class CardRefresh;
class Editor;
class EditorHooks;
class UndoCommands;
class FileCommands;
class PrintSession;
class SheetPanel;
}  // namespace pomelda

class frmChkPrn;
class frmInpNum;
class frmPosLabel;
class frmPreview;
class frmProperty;

class frmMain : public QMainWindow {
    Q_OBJECT

public:
    explicit frmMain(pomelda::State& st, QWidget* parent = nullptr);
    ~frmMain() override;

    // Start-up with `programFolder` as the program's folder. The shipped card-stock list is read
    // from `shippedFolder` (the program's folder when empty), where an upgrade renews it. Returns
    // false when the program was ended on the way; the window then stays hidden.
    bool load(const QString& programFolder, const QString& shippedFolder = QString());

    // Full refresh of the preview and the panel from the model.
    void dspData();
    // The 表面 / 裏面 switch: shows `side` of the card for designing, once the dialogs bound to
    // an item of the face shown have closed through their checks. False, the face kept, when
    // one refuses or a button is held on the card. Undo and redo of a step of the other face
    // come this way too.
    bool chooseSide(pomelda::Side side);
    // Empties the items of the model and hides their elements.
    void clrData();
    // Leaving: F1, the 終 了 button, the menu's 終了(&X) and Ctrl+Q.
    void keyF1();
    // Opens the layout file at `path` (the command line's): copied into the program's folder when
    // it lies elsewhere, then read and shown as a layout chosen in the layout chooser is.
    void openLayoutFile(const QString& path);

    // Twips and screen pixels (twips per pixel = 1440 / logical DPI, 15 at 96 DPI).
    pomelda::ScreenScale scale() const;

    QWidget* client() const { return client_; }
    // The view of the client area: it scrolls when the screen has no room for the whole.
    QScrollArea* clientScroll() const { return scroll_; }
    pomelda::CardPreview* preview() const { return preview_; }
    // What the card shows of the document.
    pomelda::CardRefresh& cardRefresh() const { return *refresh_; }
    QLineEdit* panelBox(pomelda::PanelField f) const;
    // The hidden alignment menu "位置揃え", popped up by the property dialog.
    QMenu* mnuOrder() const { return mnuOrder_; }
    pomelda::State& state() { return st_; }
    // The one way the items and the sheet settings change, with its history.
    pomelda::Editor& editor() const { return *editor_; }

    // The progress labels of a print: lblCount and lblMsg(6).
    QLabel* lblCount() const { return lblCount_; }
    QLabel* lblMsg6() const { return lblMsg6_; }
    // The printer and the prints of this session.
    pomelda::PrintSession& printSession() const { return *print_; }

    // 印 刷 and ﾃｽﾄ印刷: the sheet settings from the panel, then the number dialog or the
    // start-slot dialog. A dialog of the same kind that is still open gives way to the new one.
    void cmdCommitClick();
    void cmdPrnTestClick();
    // 印刷プレビュー: a sheet as it will print, in place of a preview already open; none while a
    // print runs.
    frmPreview* openPreview();

    // 文字列追加, 画像追加 and 直線追加: a new item, shown where it is staged.
    void cmdAddLabelClick();
    void cmdAddPicClick();
    void cmdAddLinClick();

    // Whether the main window is the desktop's foreground window: the active window of an
    // active application. A press on a string or picture counts only then.
    bool isForeground() const;
    // The alignment hint under the card.
    QLabel* label2() const { return label2_; }
    // The property dialog that is open, if any.
    frmProperty* propertyDialog() const;
    // The calibration dialog (基準位置検出・設定), opened or brought to the front.
    frmChkPrn* openCalibration();
    // Names and writes the printer profile for the calibration dialog; true when written.
    std::function<bool()> saveProfileForCalibration;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void buildRightPanel();
    void buildCommandRow();
    void buildMenus();
    // The face switch optFront / optBack under the card, its shortcuts, and the frame
    // fraBackFace that marks the card area while the back is shown.
    void buildSideSwitch();
    // The switch and the caption show the face the document shows.
    // The card area the back's frame runs round, before a tall card grows it.
    static QRectF backFrameTwips();
    void showSideSwitch();
    // Closes the property dialog and the alignment's number dialog, which edit one item of the
    // face shown, through their checks; false when one stays open.
    bool closeItemDialogs();

    QLabel* addLabel(QWidget* parent, const QString& name, const QString& text, QRectF twips);
    QPushButton* addButton(const QString& name, const QString& text, QRectF twips);
    void place(QWidget* w, QRectF twips);
    // The window's fixed size: the client area and the menu bar, bounded by the screen's
    // available area, less the window's frame.
    void fitToScreen();
    // Makes room for the card: a card taller than the preview area (an upright one) has the
    // client area grow downwards by what it needs, up to the tallest card the panel accepts, and
    // everything below the card moves down with it; the window then fits the screen again.
    void fitCardRoom();
    void centreOnScreen();
    // The layout's name and, while it has unsaved changes, the changed mark in the title bar.
    void showTitle();
    void setChooserText(QComboBox* combo, const std::string& name);
    // Refills a chooser's list with `names`, the current name shown while it is open.
    void fillChooser(QComboBox* combo, const std::vector<std::string>& names, const std::string& current);
    void cboPrnDropDown();
    void cboPrnActivated(int index);
    // Runs the exit flow; true when the program has been ended.
    bool runExit();
    // A leave asked for while a print runs: asks whether to stop the print, and on Yes stops it
    // and leaves once it has ended. True when a print was running, whatever the answer.
    bool leaveDuringPrint();
    // False when the list is not to open.
    bool cboFNameDropDown();
    void cboFNameActivated(int index);
    // The property dialog for the item a right-click made the edit target.
    void openProperty();

    pomelda::State& st_;
    QWidget* client_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    pomelda::CardPreview* preview_ = nullptr;
    pomelda::SheetPanel* panel_ = nullptr;
    DropDownCombo* cboPrn_ = nullptr;
    DropDownCombo* cboFName_ = nullptr;
    QMenu* mnuOrder_ = nullptr;
    QLabel* lblCount_ = nullptr;
    QLabel* lblMsg6_ = nullptr;
    QPushButton* cmdCommit_ = nullptr;
    QPushButton* cmdPrnTest_ = nullptr;
    QAction* miPrint_ = nullptr;
    QAction* miPreview_ = nullptr;
    pomelda::PrintSession* print_ = nullptr;
    QPointer<frmInpNum> inpNum_;
    QPointer<frmPosLabel> posLabel_;
    QPointer<frmProperty> property_;
    QPointer<frmChkPrn> chkPrn_;
    QLabel* label2_ = nullptr;
    QPushButton* optFront_ = nullptr;
    QPushButton* optBack_ = nullptr;
    QFrame* backFrame_ = nullptr;
    std::unique_ptr<pomelda::Editor> editor_;
    std::unique_ptr<pomelda::CardRefresh> refresh_;
    std::unique_ptr<pomelda::CardFollower> follower_;  // after the editor, so that it goes first
    // Told by the editor for as long as the window lives; they go before the editor does.
    std::unique_ptr<pomelda::EditorHooks> sheetHooks_;
    std::unique_ptr<pomelda::EditorHooks> titleHooks_;
    std::unique_ptr<pomelda::EditorHooks> sideHooks_;
    std::unique_ptr<pomelda::UndoCommands> undo_;
    std::unique_ptr<pomelda::CardMouse> mouse_;
    std::unique_ptr<pomelda::AlignmentCommands> alignment_;
    std::unique_ptr<pomelda::FileCommands> files_;
    bool keyPreview_ = false;
    bool prnListShown_ = false;     // cboPrn holds the list its drop-down built
    bool fileListShown_ = false;    // cboFName holds the list its drop-down built
    bool leaveAfterPrint_ = false;  // the user chose to stop the print and leave
    bool screenFollowed_ = false;   // the window's size follows the screen it is on
    // What stands below the card, at its place for a card as tall as the preview area, and the
    // room the client area has grown by (twips).
    std::vector<std::pair<QWidget*, QRectF>> belowCard_;
    double cardRoomGrowth_ = 0;
    QSize fittedFrame_;  // the window's frame that its size last counted
};
