#include "widgets/commands/file_commands.h"

#include "core/design/editor.h"
#include "core/layout/layout_file.h"
#include "core/layout/sheet_panel.h"
#include "core/shell/app_flow.h"
#include "core/shell/settings.h"
#include "widgets/commands/frmInpStr.h"

namespace pomelda {

FileCommands::FileCommands(State& st, Editor& editor, View view) : st_(st), editor_(editor), view_(std::move(view)) {}

NameCommit FileCommands::saveUnderName()
{
    const NameCommit r = nameLayout(st_, view_.dialogParent, [this] { settlePanel(); });
    if (r == NameCommit::Saved) {
        editor_.markSaved();
        view_.showName();
    }
    return r;
}

void FileCommands::newLayout()
{
    putDbg(st_, "**** Enter cmdNewData_Click");
    if (st_.flgChange == 1 && st_.ui->askYesNo(SaveQuestion)) {
        // The user saves first and gives the command again.
        saveUnderName();
        return;
    }
    if (!view_.closeItemDialogs()) {
        return;
    }
    view_.clearShown();
    // Undo cannot reach back past an emptied layout; the empty layout is where a new history
    // starts, unchanged until the user changes it.
    editor_.resetHistory();
}

void FileCommands::settlePanel()
{
    for (int i = 0; i < PanelFieldCount; ++i) {
        const auto f = static_cast<PanelField>(i);
        if (!panelTextReadsBack(st_, f)) {
            editor_.changePanel(f, panelFillText(st_, f));
        }
    }
}

void FileCommands::overwrite()
{
    settlePanel();
    WriteX(st_);
    if (WriteXX(st_)) {
        editor_.markSaved();
    }
}

void FileCommands::saveAs()
{
    saveUnderName();
}

bool FileCommands::exit()
{
    if (exitRequested(st_) == ExitOutcome::Ended) {
        return true;
    }
    if (saveUnderName() == NameCommit::Ended) {
        return true;
    }
    // Cancelled: the exit is over and the program goes on as before it.
    st_.flgFin = 0;
    return false;
}

std::vector<std::string> FileCommands::openChooser()
{
    putDbg(st_, "**** Enter cmdChgFile_Click");
    // Asked before the list is built, so that a layout saved under a new name is in it.
    if (st_.flgChange == 1 && st_.ui->askYesNo(SaveQuestion)) {
        saveUnderName();
    }
    return listLayouts(st_);
}

void FileCommands::choose(int index)
{
    if (index < 0 || index >= static_cast<int>(st_.FNameQrn.size())) {
        return;
    }
    const std::string name = st_.FNameQrn[static_cast<size_t>(index)];
    if (name.empty() || !view_.closeItemDialogs()) {
        return;
    }
    if (!switchLayout(st_, name, view_.clearShown)) {
        return;
    }
    view_.redraw();
    editor_.resetHistory();
}

}  // namespace pomelda
