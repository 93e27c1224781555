#pragma once
// The alignment menu mnuOrder "位置揃え", reached from the property dialog of a string: 左揃え and
// 右揃え ask for a distance in the number dialog, 中央揃え and 解除 act at once, 中止 only closes
// the menu. The rules are the core's and every change goes through the editor, one undo step a
// command; here their result is shown on the card and the property dialog is closed.
//
// The commands act on the string the property dialog was opened for (the edit target), never on
// another the pointer passed over since; with a picture or a line as the edit target they do
// nothing and the dialog stays open.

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

    // `closeProperty` closes the open property dialog through its close check, which may refuse.
    AlignmentCommands(State& st, Editor& editor, CardPreview& preview, OpenDistance openDistance,
                      std::function<void()> closeProperty, QObject* parent = nullptr);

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
    // The string being edited, when the edit target is a string of the layout.
    std::optional<int> editedString() const;
    void askDistance(int16_t AlignMode);

    State& st_;
    Editor& editor_;
    CardPreview& preview_;
    OpenDistance openDistance_;
    std::function<void()> closeProperty_;
};

}  // namespace pomelda
