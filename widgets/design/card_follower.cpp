/*
 * Turns the editor's notices into redraws: a changed item or face goes through refresh_, while a
 * replayed sheet size goes straight to preview_ as a new card rectangle.
 */
#include "widgets/design/card_follower.h"

#include "core/design/card.h"

namespace pomelda {

CardFollower::CardFollower(Editor& editor, CardRefresh& refresh, CardPreview& preview)
    : editor_(editor), refresh_(refresh), preview_(preview)
{
    editor_.addObserver(this);
}

CardFollower::~CardFollower()
{
    editor_.removeObserver(this);
}

void CardFollower::itemChanged(ItemRef item)
{
    switch (item.kind) {
    case ItemType::String: refresh_.showString(item.index); break;
    case ItemType::Picture: refresh_.showPicture(item.index); break;
    case ItemType::Line: refresh_.showLine(item.index); break;
    }
}

void CardFollower::sheetChanged()
{
    if (!editor_.replaying()) {
        return;
    }
    const Document& d = editor_.document();
    // An unchanged rectangle makes setCardRect return at once; a new one repaints the outline and
    // calls onCardSized.
    preview_.setCardRect(cardRect(Mm{d.WidthLabel}, Mm{d.HeightLabel}));
}

void CardFollower::sideChanged()
{
    refresh_.showFace();
}

}  // namespace pomelda
