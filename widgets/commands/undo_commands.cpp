/*
 * Wires two menu actions to the editor's history: a trigger runs step, which may have another face
 * shown before it walks, and each history notice runs follow, which enables or greys the actions.
 */
#include "widgets/commands/undo_commands.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include <optional>
#include <utility>

namespace pomelda {

UndoCommands::UndoCommands(Editor& editor, QMenu& edit, std::function<bool()> busy)
    : editor_(editor), busy_(std::move(busy)), hooks_(editor)
{
    undo_ = edit.addAction(QStringLiteral("元に戻す(&U)"));
    undo_->setObjectName(QStringLiteral("miUndo"));
    undo_->setShortcut(QKeySequence::Undo);
    redo_ = edit.addAction(QStringLiteral("やり直し(&R)"));
    redo_->setObjectName(QStringLiteral("miRedo"));
    redo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    QObject::connect(undo_, &QAction::triggered, [this] { step(&Editor::undo); });
    QObject::connect(redo_, &QAction::triggered, [this] { step(&Editor::redo); });
    // Hooked only once both actions exist, since follow dereferences them.
    hooks_.onHistory = [this] { follow(); };
    follow();
}

void UndoCommands::step(void (Editor::*walk)())
{
    if (busy_ && busy_()) {
        return;
    }
    const std::optional<Side> side = walk == &Editor::undo ? editor_.undoSide() : editor_.redoSide();
    // With no side, the face already shown or showSide unset, the walk goes ahead at once; a
    // showSide that returns false leaves the history where it was.
    if (side && *side != editor_.shownSide() && showSide && !showSide(*side)) {
        return;
    }
    (editor_.*walk)();
}

void UndoCommands::follow()
{
    undo_->setEnabled(editor_.canUndo());
    redo_->setEnabled(editor_.canRedo());
}

}  // namespace pomelda
