#pragma once
// The card on the preview: where the card rectangle stands, where a string item is shown, and
// how wide its label is. The mouse work and the printed card use the same rules.

#include "core/base/units.h"
#include "core/layout/model.h"

namespace pomelda {

// The card rectangle Shp0's top-left corner, in twips of the client area.
inline constexpr TwipsPoint CardOrigin{120, 120};

// An unaligned string at Left = Top = 0 mm is shown here: 80 twips right of and 20 twips above
// the card's corner.
inline constexpr TwipsPoint StringOrigin{200, 100};

// Italic text leans out of its advance: its label gets this much more room.
inline constexpr float ItalicWidening = 1.07f;

// The card rectangle for a card of `width` by `height`.
TwipsRect cardRect(Mm width, Mm height);

// The card's size as the sheet panel's width and height boxes give it (their leading numbers,
// no limit applied): what a full refresh sizes the card rectangle to.
TwipsRect cardRectFromPanel(const State& st);

// Left edge of string `s` on a card `card`, its caption `textWidth` twips wide on the device it
// is drawn on: by the alignment rule, or from its Left when it is not aligned.
Twips stringLeft(const StrItem& s, const TwipsRect& card, Twips textWidth);

// Top edge of string `s`.
Twips stringTop(const StrItem& s);

// The width of a string's label: its text's advance, widened when italic.
Twips labelWidth(Twips textAdvance, bool italic);

}  // namespace pomelda
