/*
 * Works out in twips where the card and its strings stand, from lengths kept in millimetres. Both
 * edges of a string start from StringOrigin, but only the left one goes through the alignment
 * rule.
 */
#include "core/design/card.h"

#include "core/base/numbers.h"
#include "core/design/alignment.h"

namespace pomelda {

TwipsRect cardRect(Mm width, Mm height)
{
    const Twips w = toTwips(width);
    const Twips h = toTwips(height);
    return {CardOrigin.x, CardOrigin.y, w.value, h.value};
}

TwipsRect cardRectFromPanel(const State& st)
{
    const auto number = [&](PanelField f) { return Mm{static_cast<float>(boxNumber(st.panel[f]))}; };
    return cardRect(number(PanelField::Width), number(PanelField::Height));
}

Twips stringLeft(const StrItem& s, const TwipsRect& card, Twips textWidth)
{
    // A Left of 10 mm gives 200 + 567 = 767; alignedLeft uses it only for a string that is not
    // aligned.
    const float freeLeft = StringOrigin.x + toTwips(Mm{s.Left}).value;
    return {alignedLeft(s.AlignType, s.AlignDistance, card.left, card.width, textWidth.value, freeLeft)};
}

Twips stringTop(const StrItem& s)
{
    return {StringOrigin.y + toTwips(Mm{s.Top}).value};
}

Twips labelWidth(Twips textAdvance, bool italic)
{
    return {italic ? textAdvance.value * ItalicWidening : textAdvance.value};
}

}  // namespace pomelda
