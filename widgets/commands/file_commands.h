#pragma once
// The layout file commands of the main window: 新規作成, 上書き保存, 名前をつけて保存 and ﾃﾞｰﾀ保存,
// leaving (F1, 終 了, 終了(&X) and the close box), and the layout chooser's list and switch. The
// save question guards unsaved changes; its Yes runs the name dialog, which is modal, so that no
// switch of layout can come between the question and the save.

#include "core/layout/model.h"
#include "core/shell/layout_names.h"

#include <functional>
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
    // 上書き保存: the settings file and the layout file of the current name, asking nothing.
    void overwrite();
    // 名前をつけて保存 and ﾃﾞｰﾀ保存: the name dialog.
    void saveAs();
    // Leaving: true when the program has been ended. A name dialog cancelled on the way ends the
    // exit, so that a later save through the dialog does not end the program.
    bool exit();

    // The chooser's list opening: the save question, then the folder's layout names.
    std::vector<std::string> openChooser();
    // Entry `index` of the list last opened chosen: that layout is read and shown, or the previous
    // one again when its barcode items fail their check. Dialogs bound to an item close first, as
    // for a new layout.
    void choose(int index);

private:
    NameCommit saveUnderName();
    // The panel texts that would read back as another value, or not at all, replaced by the
    // values the layout holds, so that the file reads back as the screen shows it.
    void settlePanel();

    State& st_;
    Editor& editor_;
    View view_;
};

}  // namespace pomelda
