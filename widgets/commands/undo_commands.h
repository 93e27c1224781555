#pragma once
// Undo and redo: the two entries of the 編集 menu, Ctrl+Z and Ctrl+Y, over the editor's history,
// enabled as the history allows. A panel box that has the focus takes the two keys for its own
// text first, as any text box does.

#include "core/design/editor.h"

#include <functional>

class QAction;
class QMenu;

namespace pomelda {

class UndoCommands {
public:
    // Adds miUndo 元に戻す(&U) and miRedo やり直し(&R) to `edit`. `busy` says when nothing may be
    // taken back: while a button is held on the card, whose release would hand over a record of
    // the card before the undo.
    UndoCommands(Editor& editor, QMenu& edit, std::function<bool()> busy);
    UndoCommands(const UndoCommands&) = delete;
    UndoCommands& operator=(const UndoCommands&) = delete;

    // Shows the other face of the card before a step made on it is taken back or done again, as
    // the window's switch does; false (a dialog refused to close) takes nothing back. Without it
    // the editor shows the face itself.
    std::function<bool(Side)> showSide;

private:
    void step(void (Editor::*walk)());
    void follow();

    Editor& editor_;
    std::function<bool()> busy_;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    EditorHooks hooks_;
};

}  // namespace pomelda
