/*
 * Asks for a name in a modal box and hands it to the core, which decides whether it will do and
 * writes the file. The helpers at the end both go through run, which puts the mode into the shared
 * state and then builds the dialog, whose constructor takes its starting text from that state. 確 定
 * and Enter both lead to commit, and the outcome it stores is what the helpers report once exec
 * returns.
 */
#include "widgets/commands/frmInpStr.h"

#include "gui/fonts/fonts.h"
#include "widgets/print/dialog_twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

using pomelda::placeTwips;

frmInpStr::frmInpStr(pomelda::State& st, QWidget* parent, std::function<void()> beforeLayoutWrite)
    : QDialog(parent), st_(st), beforeLayoutWrite_(std::move(beforeLayoutWrite))
{
    setObjectName(QStringLiteral("frmInpStr"));
    setWindowTitle(QStringLiteral("設定ファイル名入力"));
    setModal(true);
    setFont(pomelda::uiFont());
    pomelda::sizeTwips(this, 4230, 1725);

    auto* label = new QLabel(QStringLiteral("名前を入力してください（拡張子は必要ありません）"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    placeTwips(label, {120, 240, 3975, 255});

    txtInput_ = new QLineEdit(this);
    txtInput_->setObjectName(QStringLiteral("txtInput"));
    txtInput_->setAccessibleName(label->text());
    placeTwips(txtInput_, {1200, 600, 1815, 270});
    txtInput_->setText(QString::fromStdString(pomelda::initialName(st_)));

    QPushButton* quit = pomelda::dialogButton(this, "cmdQuit", "中 止", {120, 1200, 855, 375});
    QPushButton* commitButton = pomelda::dialogButton(this, "cmdCommit", "確 定", {3240, 1200, 855, 375});
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(commitButton, &QPushButton::clicked, this, &frmInpStr::commit);
    connect(txtInput_, &QLineEdit::returnPressed, this, &frmInpStr::commit);
    txtInput_->setFocus();
}

void frmInpStr::commit()
{
    // A refused name leaves the outcome at Stay and the dialog open for another try; 中 止 after
    // that still reports Stay, because nothing else sets the outcome.
    outcome_ = pomelda::commitName(st_, txtInput_->text().toStdString(), beforeLayoutWrite_);
    if (outcome_ == pomelda::NameCommit::Stay) {
        txtInput_->setFocus();
        return;
    }
    accept();
}

void frmInpStr::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred on the screen, the window's frame counted, when it first shows.
    if (centred_) {
        return;
    }
    // Set once, so a later show leaves the dialog where the user has moved it.
    centred_ = true;
    pomelda::centreOnScreen(*this);
    txtInput_->setFocus();
}

namespace pomelda {

namespace {

NameCommit run(State& st, QWidget* parent, int16_t mode, const std::function<void()>& beforeWrite)
{
    // Must come before the dialog is built: initialName reads the state in the constructor.
    st.ModeInpStr = mode;
    frmInpStr dialog(st, parent, beforeWrite);
    dialog.exec();
    return dialog.outcome();
}

}  // namespace

NameCommit nameLayout(State& st, QWidget* parent, const std::function<void()>& beforeWrite)
{
    return run(st, parent, NameLayoutMode, beforeWrite);
}

bool nameProfile(State& st, QWidget* parent)
{
    return run(st, parent, NameProfileMode, {}) != NameCommit::Stay;
}

}  // namespace pomelda
