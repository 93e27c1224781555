/*
 * Builds the merge controls inside a dialog and turns what is typed there into a MergePrint.
 * State's MergeFile decides whether a table is chosen: chooseFile and clearFile change it through
 * the editor, then call readTable to load table_ or tableError_, then refresh to bring the
 * controls in line. Typing in a box runs refresh alone, on the table already in memory. run reads
 * the file once more, checks the boxes against it and hands out the table together with the run.
 */
#include "widgets/print/merge_choice.h"

#include "core/merge/table_path.h"
#include "widgets/print/dialog_twips.h"
#include "widgets/print/print_session.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace pomelda {
namespace {

QLabel* label(QWidget* parent, const char* name, const char* text, const QRectF& twips)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromUtf8(name));
    placeTwips(l, twips);
    return l;
}

// The accessible name is separate from the caption, which may be a lone 行 or 各. With a caption
// given, the box becomes its buddy.
QLineEdit* box(QWidget* parent, const char* name, const char* accessible, QLabel* caption, const QRectF& twips)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setAccessibleName(QString::fromUtf8(accessible));
    b->setAlignment(Qt::AlignRight);
    if (caption) {
        caption->setBuddy(b);
    }
    placeTwips(b, twips);
    return b;
}

// A box's whole number; `empty` for an empty box, 0 for one that holds no whole number above 0.
long long number(const QLineEdit* b, long long empty)
{
    const QString text = b->text().trimmed();
    if (text.isEmpty()) {
        return empty;
    }
    bool ok = false;
    const long long v = text.toLongLong(&ok);
    // toLongLong also clears ok on overflow, so "abc", "-3", "0" and a number too long for 64 bits
    // all give 0, which callers can tell from an empty box.
    return ok && v > 0 ? v : 0;
}

std::string local(const QString& s)
{
    return QFile::encodeName(s).toStdString();
}

}  // namespace

std::string startSlotMessage(int slotCount)
{
    return "開始位置を1から" + std::to_string(slotCount) + "までの数で入力してください。";
}

// The dialog is the QObject parent and so deletes this object; st, editor and session are kept as
// references and must outlive it.
MergeChoice::MergeChoice(QWidget* dialog, State& st, Editor& editor, PrintSession& session, double top)
    : QObject(dialog), st_(st), editor_(editor), session_(session), dialog_(dialog)
{
    label(dialog, "lblMerge", "差し込み印刷", {120, top + 60, 1000, 255});
    cmdFile_ = dialogButton(dialog, "cmdMergeFile", "ファイル選択", {1200, top, 1035, 375});
    cmdClear_ = dialogButton(dialog, "cmdMergeClear", "解除", {2280, top, 855, 375});
    lblFile_ = label(dialog, "lblMergeFile", "", {120, top + 435, 3015, 255});

    QLabel* each = label(dialog, "lblCopies", "各", {120, top + 810, 210, 255});
    txtCopies_ = box(dialog, "txtCopies", "1行あたりの枚数", each, {330, top + 780, 495, 300});
    txtCopies_->setPlaceholderText(QStringLiteral("1"));
    QLabel* cards = label(dialog, "lblCopiesUnit", "枚", {855, top + 810, 210, 255});
    QLabel* start = label(dialog, "lblStart", "開始位置", {1260, top + 810, 840, 255});
    txtStart_ = box(dialog, "txtStart", "開始位置", start, {2100, top + 780, 495, 300});
    txtStart_->setPlaceholderText(QStringLiteral("1"));

    QLabel* rows = label(dialog, "lblRows", "行", {120, top + 1200, 210, 255});
    txtFirst_ = box(dialog, "txtFirstRow", "印刷する最初の行", rows, {330, top + 1170, 495, 300});
    QLabel* from = label(dialog, "lblRowsFrom", "から", {855, top + 1200, 420, 255});
    txtLast_ = box(dialog, "txtLastRow", "印刷する最後の行", from, {1290, top + 1170, 495, 300});
    QLabel* to = label(dialog, "lblRowsTo", "まで", {1815, top + 1200, 420, 255});
    // The lowest control: it ends at 1560 + 255 = 1815 twips below top, within the 1935 of Height.
    lblSheets_ = label(dialog, "lblMergeSheets", "", {120, top + 1560, 3015, 255});
    runControls_ = {each, txtCopies_, cards, start, txtStart_, rows, txtFirst_, from, txtLast_, to, lblSheets_};

    connect(cmdFile_, &QPushButton::clicked, this, &MergeChoice::chooseFile);
    connect(cmdClear_, &QPushButton::clicked, this, &MergeChoice::clearFile);
    for (QLineEdit* b : {txtCopies_, txtStart_, txtFirst_, txtLast_}) {
        connect(b, &QLineEdit::textChanged, this, &MergeChoice::refresh);
    }
    // refresh uses every control and table_, so it comes last, after the controls are made and the
    // table is read.
    readTable();
    refresh();
}

MergeChoice::~MergeChoice() = default;

void MergeChoice::readTable()
{
    table_.reset();
    tableError_.clear();
    if (!chosen()) {
        return;
    }
    TableRead read = openTable(rememberedTableFile(st_.MergeFile, st_.folder), st_.folder);
    if (!read.ok()) {
        tableError_ = read.error;
        return;
    }
    // Each read makes a new table instead of altering the old one, so a MergePrint handed out
    // earlier keeps the rows it was made with.
    table_ = std::make_shared<const MergeTable>(std::move(read.table));
}

MergeRun MergeChoice::boxes(size_t rows) const
{
    MergeRun r;
    r.firstRow = static_cast<size_t>(number(txtFirst_, 1));
    r.lastRow = static_cast<size_t>(number(txtLast_, static_cast<long long>(rows)));
    // Capped before narrowing to int: a huge entry becomes MaxCopiesEach + 1, still over the
    // limit, rather than wrapping round to a small count.
    r.copiesEach = static_cast<int>(std::min<long long>(number(txtCopies_, 1), MaxCopiesEach + 1LL));
    // The box counts from 1 and startSlot from 0: an empty box gives 0, "3" gives 2, and an
    // invalid entry gives -1.
    r.startSlot = static_cast<int>(std::min<long long>(number(txtStart_, 1), INT16_MAX)) - 1;
    return r;
}

void MergeChoice::refresh()
{
    // cmdFile_'s own enabled state serves as the flag that setEnabled sets, so the other controls
    // follow it without a separate field.
    cmdClear_->setEnabled(chosen() && cmdFile_->isEnabled());
    for (QWidget* w : runControls_) {
        w->setEnabled(chosen() && cmdFile_->isEnabled());
    }
    if (!chosen()) {
        lblFile_->setText(QStringLiteral("ファイル: なし"));
        lblSheets_->clear();
        return;
    }
    const QString name = QFileInfo(QFile::decodeName(st_.MergeFile.c_str())).fileName();
    if (!table_) {
        lblFile_->setText(QStringLiteral("ファイル: %1（読めません）").arg(name));
        lblSheets_->clear();
        return;
    }
    lblFile_->setText(QStringLiteral("ファイル: %1（%2行）").arg(name).arg(table_->rowCount()));
    // Shows what an empty last-row box means, as boxes puts the row count there. Setting a
    // placeholder does not emit textChanged, so refresh is not re-entered.
    txtLast_->setPlaceholderText(QString::number(table_->rowCount()));
    const MergeRun r = boxes(table_->rowCount());
    const bool runs = runProblem(r, table_->rowCount()).empty();
    const long long sheets = runSheets(sheetRun(st_, r));
    lblSheets_->setText(runs && sheets > 0 ? QStringLiteral("用紙 %1 枚に印刷します").arg(sheets)
                                           : QStringLiteral("印刷する行と枚数を確かめてください"));
}

std::optional<MergePrint> MergeChoice::run()
{
    readTable();
    refresh();
    if (!table_) {
        st_.ui->msgBox(tableError_);
        return std::nullopt;
    }
    MergeRun r = boxes(table_->rowCount());
    const int slotCount = slotsPerSheet(st_);
    // An invalid entry gives startSlot -1, which the upper bound would let through, hence the
    // separate test for 0. With 10 slots, "10" gives 9 and passes, while "11" gives 10 and is
    // refused.
    if (number(txtStart_, 1) == 0 || r.startSlot >= slotCount) {
        st_.ui->msgBox(startSlotMessage(slotCount));
        return std::nullopt;
    }
    if (const std::string problem = mergePrintProblem(st_, *table_, r); !problem.empty()) {
        st_.ui->msgBox(problem);
        return std::nullopt;
    }
    return MergePrint{table_, r};
}

void MergeChoice::setEnabled(bool enabled)
{
    cmdFile_->setEnabled(enabled);
    refresh();
}

void MergeChoice::chooseFile()
{
    const QString folder =
        chosen() ? QFileInfo(QFile::decodeName(rememberedTableFile(st_.MergeFile, st_.folder).c_str())).absolutePath()
                 : QFile::decodeName(st_.folder.c_str());
    const std::optional<QString> path = session_.chooseTable(dialog_, folder);
    if (!path) {
        return;
    }
    // A table that cannot be read is said at once, and not chosen.
    const TableRead read = openTable(local(*path), st_.folder);
    // Returning before the editor is called leaves the earlier choice, its table and the boxes as
    // they were.
    if (!read.ok()) {
        st_.ui->msgBox(read.error);
        return;
    }
    editor_.changeMergeFile(rememberedTablePath(local(*path), st_.folder));
    // Must follow the editor's change, since readTable finds the file through st_.MergeFile.
    readTable();
    refresh();
    emit changed();
}

void MergeChoice::clearFile()
{
    editor_.changeMergeFile("");
    // With no file chosen this only drops the table and its error; refresh then disables the run's
    // controls.
    readTable();
    refresh();
    emit changed();
}

}  // namespace pomelda
