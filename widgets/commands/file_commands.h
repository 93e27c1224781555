#pragma once
// The layout file commands of the main window: 新規作成, 上書き保存, 名前をつけて保存 and ﾃﾞｰﾀ保存,
// leaving (F1, 終 了, 終了(&X), Ctrl+Q and the close box), and the layout chooser's list and
// switch. The save question guards unsaved changes; its Yes runs the name dialog, which is modal,
// so that no switch of layout can come between the question and the save. Withdrawn (Esc, or the
// question's close button), it cancels the command: nothing is emptied, switched or ended.

#include "core/base/platform.h"
#include "core/layout/model.h"
#include "core/shell/layout_names.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace pomelda {

class Editor;

class FileCommands {
public:
    // What the commands need of the window: `clearShown` empties the items and hides them on the
    // card, `redraw` shows the whole layout again, `showName` shows the layout's name in the
    // chooser. `closeItemDialogs` closes the dialogs bound to an item of the layout, through
    // their checks: false when one stays open. `dialogParent` is the window the name dialog
    // belongs to.
    struct View {
        QWidget* dialogParent = nullptr;
        std::function<bool()> closeItemDialogs;
        std::function<void()> clearShown;
        std::function<void()> redraw;
        std::function<void()> showName;
    };

    FileCommands(State& st, Editor& editor, View view);

    // 新規作成 (menu and button): after the save question, an empty layout under the same name
    // and sheet settings. Yes to the question saves instead and leaves the layout as it was.
    // A dialog bound to an item closes first, since its item is going; when it will not close,
    // nothing is emptied.
    void newLayout();
    // 上書き保存: the layout file of the current name, then the settings file, asking nothing.
    // When the layout file cannot be written, neither is the settings file.
    void overwrite();
    // 名前をつけて保存 and ﾃﾞｰﾀ保存: the name dialog.
    void saveAs();
    // Leaving: true when the program has been ended. A name dialog cancelled on the way ends the
    // exit, so that a later save through the dialog does not end the program.
    bool exit();

    // The chooser's list opening: the save question, then the folder's layout names; nothing
    // when the question was withdrawn, and the list then does not open.
    std::optional<std::vector<std::string>> openChooser();
    // A layout file given by its path (the command line, a file manager): after the save
    // question, it is brought into the program's folder (copied in under its name when it lies
    // elsewhere) and read and shown, as a layout chosen in the list is.
    void openFile(const std::string& path);

    // Entry `index` of the list last opened chosen: that layout is read and shown, or the previous
    // one again when its barcode items fail their check. Dialogs bound to an item close first, as
    // for a new layout.
    void choose(int index);

private:
    // Reads and shows the layout of `name`, the item dialogs closed first.
    void switchTo(const std::string& name);
    // The save question when the layout has unsaved changes; No when it has none.
    Platform::Answer askToSave();
    NameCommit saveUnderName();
    // The panel texts that would read back as another value, or not at all, replaced by the
    // values the layout holds, so that the file reads back as the screen shows it.
    void settlePanel();

    State& st_;
    Editor& editor_;
    View view_;
};

}  // namespace pomelda
