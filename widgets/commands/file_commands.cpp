#include "widgets/commands/file_commands.h"

#include "core/design/editor.h"
#include "core/layout/layout_file.h"
#include "core/layout/sheet_panel.h"
#include "core/shell/app_flow.h"
#include "core/shell/program_folder.h"
#include "core/shell/settings.h"
#include "widgets/commands/frmInpStr.h"

namespace pomelda {

FileCommands::FileCommands(State& st, Editor& editor, View view) : st_(st), editor_(editor), view_(std::move(view)) {}

Platform::Answer FileCommands::askToSave()
{
    return st_.flgChange == 1 ? st_.ui->askYesNoOrCancel(SaveQuestion) : Platform::Answer::No;
}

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
    switch (askToSave()) {
    case Platform::Answer::Yes:
        // The user saves first and gives the command again.
        saveUnderName();
        return;
    case Platform::Answer::Cancel: return;
    case Platform::Answer::No: break;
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
    // The layout file first, as in a save under a new name: a save that fails writes nothing.
    if (WriteXX(st_)) {
        WriteX(st_);
        editor_.markSaved();
    }
}

void FileCommands::saveAs()
{
    saveUnderName();
}

bool FileCommands::exit()
{
    switch (exitRequested(st_)) {
    case ExitOutcome::Ended: return true;
    case ExitOutcome::Cancelled: return false;
    case ExitOutcome::OpenNameDialog: break;
    }
    if (saveUnderName() == NameCommit::Ended) {
        return true;
    }
    // Cancelled: the exit is over and the program goes on as before it.
    st_.flgFin = 0;
    return false;
}

std::optional<std::vector<std::string>> FileCommands::openChooser()
{
    putDbg(st_, "**** Enter cmdChgFile_Click");
    // Asked before the list is built, so that a layout saved under a new name is in it.
    switch (askToSave()) {
    case Platform::Answer::Yes: saveUnderName(); break;
    case Platform::Answer::Cancel: return std::nullopt;
    case Platform::Answer::No: break;
    }
    return listLayouts(st_);
}

void FileCommands::choose(int index)
{
    if (index < 0 || index >= static_cast<int>(st_.FNameQrn.size())) {
        return;
    }
    switchTo(st_.FNameQrn[static_cast<size_t>(index)]);
}

void FileCommands::openFile(const std::string& path)
{
    switch (askToSave()) {
    case Platform::Answer::Yes:
        // Opened once the changes are safe; a save cancelled keeps the layout shown.
        if (saveUnderName() != NameCommit::Saved) {
            return;
        }
        break;
    case Platform::Answer::Cancel: return;
    case Platform::Answer::No: break;
    }
    if (const std::optional<std::string> name = bringLayoutIn(st_, path)) {
        switchTo(*name);
    }
}

void FileCommands::switchTo(const std::string& name)
{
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
