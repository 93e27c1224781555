#pragma once
// The calibration dialog frmChkPrn "印刷基準位置検出": 印 刷 prints the corner mark through the
// print session; the user measures on the paper where the corners of its two Ls landed, types the
// distances, and 設 定 makes them the printer's offsets (and, from the far corner, its scales) at
// once, then offers to save them as a printer profile. Its rules are the core's
// (core/print/calibration_mark).
//
// The check box 裏面の調整 turns it to the back page: 印 刷 prints the back's mark alone on a
// sheet the user has turned about its long edge, the user measures its corner from the top and
// the right edge of the back, and 設 定 makes them the back page's own offsets (the scales stay
// the printer's one pair).
//
// Modeless: the opener shows it and returns; it deletes itself once closed.

#include "core/layout/model.h"
#include "core/print/calibration_mark.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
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
        // Prints the back's mark, alone or (`twoSided`) after the front's in one two-sided job;
        // the mark as printed, or nothing when nothing was printed (the user has been told why).
        std::function<std::optional<pomelda::PrintedBackMark>(bool twoSided)> printBackMark;
        // Names the profile and writes it, the name dialog in its printer-profile mode; true when
        // it was written.
        std::function<bool()> saveProfile;
        // The pointer came over the dialog: the application's pointer goes back to the arrow.
        std::function<void()> onDefaultPointer;
    };
    frmChkPrn(pomelda::State& st, Hooks hooks, QWidget* owner);

    QLineEdit* box(int i) const { return txtInput_[i]; }
    bool backMode() const { return back_; }
    // While any print runs, 印 刷 is disabled: the session would refuse the mark silently.
    void setPrinting(bool printing);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    void printClicked();
    void commitClicked();
    // The save question after 設 定 took the boxes, then the dialog closes.
    void askToSaveAndClose();
    // Shows the front's or the back's captions and boxes, the boxes filled from the profile.
    void showMode(bool back);
    // The back's mark printed from this dialog, else the one the printer would print now.
    pomelda::PrintedBackMark backMark();

    pomelda::State& st_;
    Hooks hooks_;
    QLineEdit* txtInput_[pomelda::CalibrationBoxCount] = {};
    QPushButton* cmdPrn_ = nullptr;
    std::optional<pomelda::PrintedMark> printed_;
    bool back_ = false;
    QCheckBox* chkBack_ = nullptr;
    QCheckBox* chkTwoSided_ = nullptr;  // back mode: both marks in one two-sided job
    QLabel* lblMsg_[3] = {};
    QLabel* lblCorner_ = nullptr;   // the near corner's caption
    QLabel* lblAcross_ = nullptr;   // 左から, or 右から on the back
    std::vector<QWidget*> farRow_;  // the far corner's row, which the back has not
    std::optional<pomelda::PrintedBackMark> printedBack_;
};
