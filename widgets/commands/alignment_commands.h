#pragma once
// The alignment menu mnuOrder "位置揃え", reached from the property dialog of a string: 左揃え and
// 右揃え ask for a distance in the number dialog, 中央揃え and 解除 act at once, 中止 only closes
// the menu. The rules are the core's and every change goes through the editor, one undo step a
// command; here their result is shown on the card and the property dialog is closed.
//
// The commands act on the string whose property dialog popped the menu up, never on another the
// pointer passed over or a right-click made the edit target since; with a picture's or a line's
// dialog open, or none, they do nothing and the dialog stays open. A command closes the dialog
// of its own string only, through its close check: a dialog opened for another item meanwhile
// keeps what was typed into it.

#include "core/design/editor.h"
#include "core/layout/model.h"
#include "widgets/print/frmInpNum.h"

#include <QObject>

#include <functional>
#include <optional>

class QMenu;

namespace pomelda {

class CardPreview;
class Editor;

class AlignmentCommands : public QObject {
public:
    // Opens the number dialog in its alignment-distance mode (InpNumMode and AlignMode set) for
    // the string and the work given.
    using OpenDistance = std::function<void(frmInpNum::Alignment)>;

    // The property dialog open now, as the commands see it.
    struct PropertyDialog {
        // The item it edits; nothing while none is open.
        std::function<std::optional<ItemRef>()> item;
        // Closes it through its close check, which may refuse.
        std::function<void()> close;
    };

    AlignmentCommands(State& st, Editor& editor, CardPreview& preview, OpenDistance openDistance,
                      PropertyDialog property, QObject* parent = nullptr);

    // Connects the menu's items, found by their names miLeft, miRight, miCenter and miUnlock.
    void connectMenu(QMenu& mnuOrder);

    // 左揃え and 右揃え: the distance dialog opens; once a distance is applied there the string is
    // aligned at it, its label moves where the alignment puts it, and the property dialog closes.
    // Cancelled there, nothing changes and the property dialog stays.
    void alignLeft();
    void alignRight();
    // 中央揃え: the string centred on the card, then the property dialog closes.
    void centre();
    // 解除: the string stays where it shows, no longer aligned; the property dialog closes.
    void unlock();

private:
    // The string whose property dialog is open, when it is a string of the layout.
    std::optional<int> editedString() const;
    // Closes the property dialog if it is still the one of string `i`.
    void closePropertyOf(int i);
    void askDistance(int16_t AlignMode);

    State& st_;
    Editor& editor_;
    CardPreview& preview_;
    OpenDistance openDistance_;
    PropertyDialog property_;
};

}  // namespace pomelda
