#pragma once
// The card following the editor: each item the editor says has changed is shown again from its
// record, alone, without a full refresh of the card.

#include "core/design/editor.h"
#include "widgets/design/card_preview.h"
#include "widgets/design/card_refresh.h"

namespace pomelda {

class CardFollower : public EditorObserver {
public:
    // Hears `editor` for as long as it lives; `refresh` shows the items on `preview`.
    CardFollower(Editor& editor, CardRefresh& refresh, CardPreview& preview);
    ~CardFollower() override;
    CardFollower(const CardFollower&) = delete;
    CardFollower& operator=(const CardFollower&) = delete;

    void itemChanged(ItemRef item) override;
    // The card rectangle takes the card's size when undo or redo takes a size back. A size being
    // typed is left to the panel, which resizes the card once the box accepts it.
    void sheetChanged() override;
    // The other face shown: every element shows that face's items.
    void sideChanged() override;

private:
    Editor& editor_;
    CardRefresh& refresh_;
    CardPreview& preview_;
};

}  // namespace pomelda
