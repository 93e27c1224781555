/*
 * Builds default records for a new string, line or picture, positioned in twips; the document is
 * only read, so adding the record and raising its count is left to the caller.
 */
#include "core/design/adding.h"

#include "core/design/card.h"

#include <cstdint>
#include <limits>
#include <string>

namespace pomelda {

std::optional<NewString> newString(const Document& doc, const TwipsRect& card)
{
    // The count becomes the new index, so the last string accepted has index 32766.
    if (doc.NumStr < 0 || doc.NumStr == std::numeric_limits<int16_t>::max()) {
        return std::nullopt;
    }
    NewString out;
    out.index = doc.NumStr;
    StrItem& s = out.record;
    s.FontName = NewStringFont;
    // Captions count from 1: index 3 gives "文字列4".
    s.Caption = "文字列" + std::to_string(doc.NumStr + 1);
    s.FontSize = 10;
    s.FontBold = 0;
    s.FontItalic = 0;

    out.labelAt = {card.left + 2200, LowerPanelTop - 300};
    // The same mapping a release writes back with, so that the record and the label agree.
    s.Top = toMm(Twips{out.labelAt.y - StringOrigin.y}).value;
    s.Left = toMm(Twips{out.labelAt.x - StringOrigin.x}).value;
    return out;
}

LinItem newLine(const TwipsRect& card)
{
    LinItem l;
    l.x1 = card.left + 1200;
    l.y1 = LowerPanelTop - 200;
    l.x2 = card.left + 3800;
    l.y2 = LowerPanelTop - 200;
    l.Width = 1;
    l.Color = 0;
    return l;
}

PicItem newPicture(const TwipsRect& card)
{
    PicItem p;
    p.Name = PlaceholderPicture;
    // Stored as twips, unlike a string's millimetres: 500 is about 8.8 mm.
    p.Height = 500;
    p.Width = 500;
    p.Top = card.top + 1300;
    p.Left = card.width + 160;
    return p;
}

}  // namespace pomelda
