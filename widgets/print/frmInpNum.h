#pragma once
// The number dialog frmInpNum. In its sheet-count mode it asks how many sheets to print and
// prints them; the same dialog serves the alignment commands, which ask for a distance in
// millimetres: the mode is chosen once, from InpNumMode, when the dialog opens, and each of
// its actions asks the mode what to do.
//
// Modeless: the opener shows it and returns; it closes itself after its work, and deletes
// itself when closed. While its print runs it shows the sheet and the card being printed, and
// 中 止 (or the close box) stops the print after that card; the dialog then closes. プレビュー
// shows the sheets typed in the print preview, and the dialog stays for the print.
//
// In the alignment-distance mode the dialog stays bound to the string it was opened for: a
// distance applied there aligns that string, whatever the pointer has passed over meanwhile.

#include "core/layout/model.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pomelda {
class Editor;
class MergeChoice;
class PrintSession;
class SideChoice;
}  // namespace pomelda

class frmInpNum : public QWidget {
    Q_OBJECT

public:
    enum class Mode { SheetCount, AlignDistance };

    // What the alignment-distance mode works on: string `index` of the layout, and what applying
    // a distance (mm) does; the dialog closes itself afterwards.
    struct Alignment {
        int index = 0;
        std::function<void(float distance)> apply;
    };

    // The mode comes from InpNumMode and, for the alignment distance, AlignMode. `owner` is the
    // window the dialog belongs to; `slotCaption` shows the card a print run is at (lblMsg(6)).
    // Given the layout's editor, the sheet-count mode has the 差し込み印刷 part (merge_choice.h)
    // below its buttons, which sets the layout's table through it.
    frmInpNum(pomelda::State& st, QWidget& owner, pomelda::PrintSession& session, QLabel* slotCaption,
              pomelda::Editor* editor = nullptr);
    frmInpNum(pomelda::State& st, QWidget& owner, pomelda::PrintSession& session, QLabel* slotCaption,
              Alignment alignment);
    ~frmInpNum() override;

    Mode mode() const { return mode_; }
    // Whether the dialog's own print is under way (it cannot close then).
    bool printing() const { return running_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // How 確 定 was used: clicked (or Space), or Enter while it has the focus.
    enum class Commit { Click, EnterOnButton };

    void setUpMode();
    void commit(Commit how);
    // The print run of the sheet-count mode; `quiet` for Enter on 確 定.
    void printSheets(bool quiet);
    // A table chosen prints its run: the sheet box gives no count then.
    void mergeChanged();
    // The alignment-distance mode: the box's distance applied to the string, once.
    void applyDistance();
    void printingChanged(bool printing);
    // 中 止: closes the dialog, or stops the dialog's print while one runs.
    void quitClicked();
    // プレビュー: the sheets typed, as they will print, in the print preview.
    void previewClicked();
    // Whether the box gives sheets to print; when not, the user is told and the box is ready for
    // a new count.
    bool sheetsAccepted(int sheets);

    pomelda::State& st_;
    QLabel* slotCaption_;
    pomelda::PrintSession& session_;
    Mode mode_;
    Alignment alignment_;
    bool applied_ = false;
    QLabel* lblMsg0_ = nullptr;
    QLabel* lblMsg1_ = nullptr;
    QLabel* lblCount_ = nullptr;
    QLineEdit* txtInput_ = nullptr;
    QPushButton* cmdQuit_ = nullptr;
    QPushButton* cmdSetPrn_ = nullptr;
    QPushButton* cmdCommit_ = nullptr;
    QPushButton* cmdPreview_ = nullptr;  // the sheet-count mode only
    // 表面, 裏面 and 両面: the sheet-count mode of a layout with a back only.
    std::unique_ptr<pomelda::SideChoice> sides_;
    pomelda::MergeChoice* merge_ = nullptr;  // the sheet-count mode with an editor only
    bool running_ = false;                   // this dialog's print is under way: it cannot close
    bool centred_ = false;
};
