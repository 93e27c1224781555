#pragma once
// The number dialog's 差し込み印刷 part: the merge table the layout prints from (ファイル選択 opens
// the system's file dialog, 解除 chooses none), the cards of each row (各N枚), the first slot
// of the first sheet, the range of rows, and the sheets the run takes, shown before it starts.
// The table chosen is the layout's (差し込みファイル), set through the editor as a sheet step.

#include "core/design/editor.h"
#include "core/print/merge_print.h"

#include <QObject>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace pomelda {

class PrintSession;

class MergeChoice : public QObject {
    Q_OBJECT

public:
    // The part's height in twips, and its controls placed in `dialog` from `top` down.
    static constexpr double Height = 1935;
    MergeChoice(QWidget* dialog, State& st, Editor& editor, PrintSession& session, double top);
    ~MergeChoice() override;

    // Whether the layout prints from a table.
    bool chosen() const { return !st_.MergeFile.empty(); }
    // The run the boxes give, its table read afresh: none, after the user has been told why, when
    // the table cannot be read or the run cannot print from it.
    std::optional<MergePrint> run();
    void setEnabled(bool enabled);

    // 差し込みファイルの選択 as ファイル選択 does, and 解除.
    void chooseFile();
    void clearFile();

signals:
    // A table was chosen or cleared.
    void changed();

private:
    // The run as the boxes give it, for a table of `rows` rows.
    MergeRun boxes(size_t rows) const;
    // The file's name and the sheets the run takes, from the table read last.
    void refresh();
    void readTable();

    State& st_;
    Editor& editor_;
    PrintSession& session_;
    QWidget* dialog_;
    // The table as read when it was chosen or the dialog opened, for the count of sheets; the
    // print reads it again.
    std::shared_ptr<const MergeTable> table_;
    std::string tableError_;
    QPushButton* cmdFile_ = nullptr;
    QPushButton* cmdClear_ = nullptr;
    QLabel* lblFile_ = nullptr;
    QLineEdit* txtCopies_ = nullptr;
    QLineEdit* txtStart_ = nullptr;
    QLineEdit* txtFirst_ = nullptr;
    QLineEdit* txtLast_ = nullptr;
    QLabel* lblSheets_ = nullptr;
    std::vector<QWidget*> runControls_;
};

// The message of a start slot outside the sheet, for a sheet of `slotCount` slots.
std::string startSlotMessage(int slotCount);

}  // namespace pomelda
