#pragma once
// The name dialog frmInpStr "設定ファイル名入力": the name to save the layout under, or the
// name of the printer profile to write. The opener sets ModeInpStr and runs the dialog; the
// rules of a name and the writes are the core's (core/shell/layout_names.h).
//
// Modal: while a name is being chosen, nothing else of the program can change the layout or
// switch to another one, so the file written is the layout the user asked to save.

#include "core/layout/model.h"
#include "core/shell/layout_names.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class frmInpStr : public QDialog {
    Q_OBJECT

public:
    // `beforeLayoutWrite` runs just before the layout is written under the name given.
    frmInpStr(pomelda::State& st, QWidget* parent, std::function<void()> beforeLayoutWrite = {});

    // What 確 定 did last; Stay until something was written.
    pomelda::NameCommit outcome() const { return outcome_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void commit();

    pomelda::State& st_;
    std::function<void()> beforeLayoutWrite_;
    QLineEdit* txtInput_ = nullptr;
    pomelda::NameCommit outcome_ = pomelda::NameCommit::Stay;
    bool centred_ = false;
};

namespace pomelda {

// Runs the name dialog modal in layout mode (ModeInpStr 1): Saved when the layout was written
// under the name given, Ended when that save ended the program (during an exit), Stay when the
// user cancelled. `beforeWrite` runs just before the layout is written.
NameCommit nameLayout(State& st, QWidget* parent, const std::function<void()>& beforeWrite = {});

// Runs the name dialog modal in profile mode (ModeInpStr 2), preset with XNamePrn: true when
// AdjustY and AdjustX were written as the profile of the name given, which is then XNamePrn.
bool nameProfile(State& st, QWidget* parent);

}  // namespace pomelda
