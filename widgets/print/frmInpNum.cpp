#include "widgets/print/frmInpNum.h"

#include "core/design/alignment.h"
#include "core/print/print_run.h"
#include "gui/fonts/fonts.h"
#include "widgets/print/dialog_twips.h"
#include "widgets/print/frmPreview.h"
#include "widgets/print/merge_choice.h"
#include "widgets/print/print_session.h"
#include "widgets/print/side_choice.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

using pomelda::placeTwips;

namespace {

// The client area, in twips.
constexpr double DialogWidth = 3255;
constexpr double DialogHeight = 1725;
// The sheet-count mode has a row more, for プレビュー.
constexpr double PreviewRowHeight = 480;
// And for a layout with a back one more, for 表面, 裏面 and 両面.
constexpr double SideRowHeight = 420;

}  // namespace

frmInpNum::frmInpNum(pomelda::State& st, QWidget& owner, pomelda::PrintSession& session, QLabel* slotCaption,
                     pomelda::Editor* editor)
    : frmInpNum(st, owner, session, slotCaption, Alignment())
{
    if (mode_ != Mode::SheetCount || !editor) {
        return;
    }
    // Below the buttons and the faces, so that nothing of the dialog moves.
    const double top = DialogHeight + PreviewRowHeight + (sides_ ? SideRowHeight : 0);
    pomelda::sizeTwips(this, DialogWidth, top + pomelda::MergeChoice::Height);
    merge_ = new pomelda::MergeChoice(this, st_, *editor, session_, top);
    connect(merge_, &pomelda::MergeChoice::changed, this, &frmInpNum::mergeChanged);
    mergeChanged();
    printingChanged(session_.printing());
}

frmInpNum::frmInpNum(pomelda::State& st, QWidget& owner, pomelda::PrintSession& session, QLabel* slotCaption,
                     Alignment alignment)
    : QWidget(&owner, Qt::Dialog), st_(st), slotCaption_(slotCaption), session_(session),
      mode_(st.InpNumMode == 1 ? Mode::AlignDistance : Mode::SheetCount), alignment_(std::move(alignment))
{
    setObjectName(QStringLiteral("frmInpNum"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(pomelda::uiFont());
    pomelda::sizeTwips(this, DialogWidth, DialogHeight);

    lblMsg0_ = new QLabel(this);
    lblMsg0_->setObjectName(QStringLiteral("lblMsg(0)"));
    lblMsg0_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placeTwips(lblMsg0_, {195, 360, 1680, 270});

    txtInput_ = new QLineEdit(this);
    txtInput_->setObjectName(QStringLiteral("txtInput"));
    placeTwips(txtInput_, {1920, 360, 495, 270});

    // The unit stands just right of the box, which ends at 2415, so as not to cover its border.
    lblMsg1_ = new QLabel(QStringLiteral("枚"), this);
    lblMsg1_->setObjectName(QStringLiteral("lblMsg(1)"));
    lblMsg1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    placeTwips(lblMsg1_, {2415, 480, 720, 210});

    lblCount_ = new QLabel(this);
    lblCount_->setObjectName(QStringLiteral("lblCount"));
    lblCount_->setAlignment(Qt::AlignCenter);
    // Centred where the sheet count stands, as wide as the dialog, so that the sheet and the card
    // in it fit ("12 枚目 (10/10)").
    placeTwips(lblCount_, {120, 840, DialogWidth - 2 * 120, 255});

    // Enter on a button is no click: only 確 定 handles it, in its own way.
    cmdQuit_ = pomelda::dialogButton(this, "cmdQuit", "中 止", {120, 1200, 855, 375});
    cmdSetPrn_ = pomelda::dialogButton(this, "cmdSetPrn", "ﾌﾟﾘﾝﾀ設定", {1080, 1200, 1095, 375});
    cmdCommit_ = pomelda::dialogButton(this, "cmdCommit", "確 定", {2280, 1200, 855, 375});
    cmdCommit_->installEventFilter(this);

    connect(cmdQuit_, &QPushButton::clicked, this, &frmInpNum::quitClicked);
    connect(cmdSetPrn_, &QPushButton::clicked, this, [this] { session_.setUpPrinter(this); });
    connect(cmdCommit_, &QPushButton::clicked, this, [this] { commit(Commit::Click); });
    // Enter in the box applies a distance; it prints no sheets.
    connect(txtInput_, &QLineEdit::returnPressed, this, [this] {
        if (mode_ == Mode::AlignDistance) {
            applyDistance();
        }
    });
    connect(&session_, &pomelda::PrintSession::printingChanged, this, &frmInpNum::printingChanged);

    if (mode_ == Mode::SheetCount) {
        pomelda::sizeTwips(this, DialogWidth, DialogHeight + PreviewRowHeight);
        cmdPreview_ = pomelda::dialogButton(this, "cmdPreview", "プレビュー", {120, 1680, 1095, 375});
        connect(cmdPreview_, &QPushButton::clicked, this, &frmInpNum::previewClicked);
        if (pomelda::hasBack(st_)) {
            pomelda::sizeTwips(this, DialogWidth, DialogHeight + PreviewRowHeight + SideRowHeight);
            sides_ = std::make_unique<pomelda::SideChoice>(this, session_.chosenSides(),
                                                           [this](pomelda::PrintSides s) { session_.chooseSides(s); });
            sides_->place(180, DialogHeight + PreviewRowHeight, 1000, 300);
        }
    }
    printingChanged(session_.printing());

    setUpMode();
    txtInput_->setFocus();
}

frmInpNum::~frmInpNum() = default;

void frmInpNum::setUpMode()
{
    switch (mode_) {
    case Mode::SheetCount:
        setWindowTitle(QStringLiteral("枚数指定"));
        lblMsg0_->setText(QString::fromStdString(pomelda::sheetCountPrompt(st_)));
        break;
    case Mode::AlignDistance: {
        setWindowTitle(QStringLiteral("位置指定"));
        lblMsg0_->setText(QString::fromStdString(pomelda::distancePrompt(st_.AlignMode)));
        lblMsg1_->setText(QStringLiteral("mm"));
        const auto i = static_cast<size_t>(alignment_.index);
        if (alignment_.index >= 0 && alignment_.index < st_.NumStr && i < st_.DataStr.size()) {
            txtInput_->setText(QString::fromStdString(pomelda::shownDistance(st_.DataStr[i])));
        }
        break;
    }
    }
}

void frmInpNum::commit(Commit how)
{
    switch (mode_) {
    case Mode::SheetCount: printSheets(how == Commit::EnterOnButton); break;
    case Mode::AlignDistance: applyDistance(); break;
    }
}

void frmInpNum::applyDistance()
{
    // 確 定 and Enter may both reach here before the dialog has gone: the distance is applied once.
    if (applied_) {
        return;
    }
    applied_ = true;
    const float d = pomelda::distanceFromText(txtInput_->text().toStdString());
    if (alignment_.apply) {
        alignment_.apply(d);
    }
    close();
}

void frmInpNum::printSheets(bool quiet)
{
    if (running_ || session_.printing()) {
        return;
    }
    std::optional<pomelda::MergePrint> merged;
    if (merge_ && merge_->chosen()) {
        merged = merge_->run();
        if (!merged) {
            return;
        }
    }
    const int sheets = merged ? 1 : pomelda::sheetsToPrint(txtInput_->text().toStdString());
    if (!merged && !sheetsAccepted(sheets)) {
        return;
    }
    // With no printer to print on, the user is told and the dialog stays, so that a printer
    // can be chosen with ﾌﾟﾘﾝﾀ設定.
    if (!session_.ready()) {
        return;
    }
    if (!quiet) {
        st_.ui->msgBox(pomelda::DiskSpaceMessage);
    }
    pomelda::RunHooks hooks;
    // The window gets its turns all through the run, and paints the captions then.
    hooks.sheetCaption = [this](const std::string& text) { lblCount_->setText(QString::fromStdString(text)); };
    hooks.slotCaption = [this](const std::string& text) {
        if (slotCaption_) {
            slotCaption_->setText(QString::fromStdString(text));
        }
    };
    running_ = true;
    // 中 止 is the stop button while the run prints.
    cmdQuit_->setEnabled(true);
    const pomelda::PrintSides sides = sides_ ? sides_->sides() : pomelda::PrintSides::Front;
    if (merged) {
        session_.printMerge(*merged, hooks, quiet, sides);
    } else {
        session_.printSheets(sheets, hooks, quiet, sides);
    }
    running_ = false;
    close();
}

bool frmInpNum::sheetsAccepted(int sheets)
{
    if (sheets >= 1) {
        return true;
    }
    // A count that gives no sheets is said before anything else, and the box is ready for a
    // new one.
    st_.ui->msgBox(pomelda::NoSheetsMessage);
    if (isVisible()) {
        activateWindow();
    }
    txtInput_->setFocus();
    txtInput_->selectAll();
    return false;
}

void frmInpNum::previewClicked()
{
    if (running_ || session_.printing()) {
        return;
    }
    if (merge_ && merge_->chosen()) {
        if (const std::optional<pomelda::MergePrint> merged = merge_->run()) {
            frmPreview::open(st_, *parentWidget(), session_, 1, &*merged);
        }
        return;
    }
    const int sheets = pomelda::sheetsToPrint(txtInput_->text().toStdString());
    if (!sheetsAccepted(sheets)) {
        return;
    }
    frmPreview::open(st_, *parentWidget(), session_, sheets);
}

void frmInpNum::mergeChanged()
{
    // The table's rows give the sheets.
    txtInput_->setEnabled(!merge_->chosen());
}

void frmInpNum::quitClicked()
{
    if (!running_) {
        close();
        return;
    }
    // The run ends after the card it is printing; the dialog closes then, as after any run.
    session_.stop();
    cmdQuit_->setEnabled(false);
}

void frmInpNum::printingChanged(bool printing)
{
    // No print starts, and the printer does not change, while one is under way; a distance can
    // still be applied.
    cmdCommit_->setEnabled(!printing || mode_ == Mode::AlignDistance);
    cmdSetPrn_->setEnabled(!printing);
    // The preview reads the printer, which the print is using.
    if (cmdPreview_) {
        cmdPreview_->setEnabled(!printing);
    }
    if (sides_) {
        sides_->setEnabled(!printing);
    }
    if (merge_) {
        merge_->setEnabled(!printing);
    }
}

bool frmInpNum::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cmdCommit_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Taken here, so the button never sees it as a click as well: the sheets print once.
            if (!key->isAutoRepeat()) {
                commit(Commit::EnterOnButton);
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmInpNum::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Centred on the screen, the window's frame counted, when it first shows.
    if (centred_) {
        return;
    }
    centred_ = true;
    pomelda::centreOnScreen(*this);
}

void frmInpNum::closeEvent(QCloseEvent* event)
{
    // The close box during its own print is 中 止: the dialog closes once the print has
    // stopped, since the print still shows its progress here.
    if (running_) {
        quitClicked();
        event->ignore();
        return;
    }
    event->accept();
}
