/*
 * Turns the picks of the alignment menu into edits of one string. Each command first asks the
 * property dialog which string it edits and stops if there is none. Centring and unlocking then
 * change the layout through the editor at once, while left and right alignment finish in a
 * callback once a distance is given. Closing the property dialog comes last, after the edit.
 */
#include "widgets/commands/alignment_commands.h"

#include "core/design/alignment.h"
#include "core/design/editor.h"
#include "widgets/design/card_preview.h"

#include <QAction>
#include <QMenu>

namespace pomelda {

AlignmentCommands::AlignmentCommands(State& st, Editor& editor, CardPreview& preview, OpenDistance openDistance,
                                     PropertyDialog property, QObject* parent)
    : QObject(parent), st_(st), editor_(editor), preview_(preview), openDistance_(std::move(openDistance)),
      property_(std::move(property))
{
}

void AlignmentCommands::connectMenu(QMenu& mnuOrder)
{
    const auto on = [&](const char* name, void (AlignmentCommands::*command)()) {
        // An item whose name is not found is skipped silently, so renaming one in the menu
        // disconnects its command.
        if (QAction* a = mnuOrder.findChild<QAction*>(QLatin1String(name))) {
            connect(a, &QAction::triggered, this, command);
        }
    };
    on("miLeft", &AlignmentCommands::alignLeft);
    on("miRight", &AlignmentCommands::alignRight);
    on("miCenter", &AlignmentCommands::centre);
    on("miUnlock", &AlignmentCommands::unlock);
}

std::optional<int> AlignmentCommands::editedString() const
{
    const std::optional<ItemRef> item = property_.item ? property_.item() : std::nullopt;
    // The index is checked against the current count: with NumStr 3, only 0 to 2 pass.
    if (!item || item->kind != ItemType::String || item->index < 0 || item->index >= st_.NumStr) {
        return std::nullopt;
    }
    return item->index;
}

void AlignmentCommands::closePropertyOf(int i)
{
    // An empty optional never equals `i`, so nothing is closed when no string is being edited.
    if (editedString() == i && property_.close) {
        property_.close();
    }
}

void AlignmentCommands::alignLeft()
{
    askDistance(AlignLeft);
}

void AlignmentCommands::alignRight()
{
    askDistance(AlignRight);
}

void AlignmentCommands::askDistance(int16_t AlignMode)
{
    const std::optional<int> i = editedString();
    if (!i || !openDistance_) {
        return;
    }
    // Both mode fields are set before the number dialog opens, since it depends on them.
    st_.AlignMode = AlignMode;
    st_.InpNumMode = 1;
    // The string and mode are captured by value: asked for string 2, the distance still goes to
    // string 2 if string 5's dialog is open by then, and that dialog stays open.
    openDistance_({*i, [this, i = *i, AlignMode](float distance) {
                       // The card follows the editor: the label goes where the rule puts it.
                       alignStringAt(editor_, i, AlignMode, distance);
                       closePropertyOf(i);
                   }});
}

void AlignmentCommands::centre()
{
    const std::optional<int> i = editedString();
    if (!i) {
        return;
    }
    centreString(editor_, *i);
    closePropertyOf(*i);
}

void AlignmentCommands::unlock()
{
    const std::optional<int> i = editedString();
    if (!i) {
        return;
    }
    // The label stays; its place becomes the string's own.
    unlockString(editor_, *i, Twips{preview_.label1(*i).leftTwips()});
    closePropertyOf(*i);
}

}  // namespace pomelda
