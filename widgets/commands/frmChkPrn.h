#pragma once
// The calibration dialog frmChkPrn "印刷基準位置検出": 印 刷 prints the corner mark through the
// print session; the user measures on the paper where the corners of its two Ls landed, types the
// distances, and 設 定 makes them the printer's offsets (and, from the far corner, its scales) at
// once, then offers to save them as a printer profile. Its rules are the core's
// (core/print/calibration_mark).
//
// Modeless: the opener shows it and returns; it deletes itself once closed.

#include "core/layout/model.h"
#include "core/print/calibration_mark.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class frmChkPrn : public QWidget {
    Q_OBJECT

public:
    struct Hooks {
        // Prints the mark; the mark as printed, or nothing when nothing was printed (the user
        // has been told why).
        std::function<std::optional<pomelda::PrintedMark>()> printMark;
        // The mark the printer would print now, or nothing when it is not known (no printer);
        // tells the user nothing.
        std::function<std::optional<pomelda::PrintedMark>()> markNow;
        // Names the profile and writes it, the name dialog in its printer-profile mode; true when
        // it was written.
        std::function<bool()> saveProfile;
        // The pointer came over the dialog: the application's pointer goes back to the arrow.
        std::function<void()> onDefaultPointer;
    };
    frmChkPrn(pomelda::State& st, Hooks hooks, QWidget* owner);

    QLineEdit* box(int i) const { return txtInput_[i]; }
    // While any print runs, 印 刷 is disabled: the session would refuse the mark silently.
    void setPrinting(bool printing);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    void printClicked();
    void commitClicked();

    pomelda::State& st_;
    Hooks hooks_;
    QLineEdit* txtInput_[pomelda::CalibrationBoxCount] = {};
    QPushButton* cmdPrn_ = nullptr;
    std::optional<pomelda::PrintedMark> printed_;
};
