#pragma once
// The sheet settings panel's link to the model: every change of a box is stored at once.

#include "core/base/units.h"
#include "core/layout/model.h"

#include <string>
#include <string_view>

namespace pomelda {

// Change handling of one box: keeps its text, stores its value into the model (margins net of
// the printer offsets, counts rounded half to even) and marks the layout changed. A value that
// does not fit its field is not stored, and the model keeps the last value that did: a length
// beyond single precision, a margin whose net value would overflow, a count beyond 16 bits.
void panelChanged(State& st, PanelField f, const std::string& text);

// The text the preview refresh puts into a box: the model's value in plain decimal. A gross
// margin beyond single precision is shown as it is, and its fill then leaves the model alone.
std::string panelFillText(const State& st, PanelField f);

// Fills every box from the model through the change handling, as a refresh does.
void fillPanel(State& st);

// The largest card the panel accepts: it still fits the preview area, left of the right-hand
// panel, and as tall as an upright card (91 mm). A card taller than the preview area's own
// height (CardRoomHeight) has the window grow downwards by what it needs, the panel and the
// buttons below it moving down with it.
inline constexpr Mm MaxCardWidth{102};
inline constexpr Mm MaxCardHeight{91};
inline constexpr Mm CardRoomHeight{63};
inline constexpr const char* TooLargeMessage = "値が大きすぎます。";

enum class SizeCheck {
    Accepted,    // the card has its new width or height, and the layout counts as changed
    TooLarge,    // a number above the limit, or beyond single precision either way: the user is
                 // told, the focus stays in the box
    NotANumber,  // the focus stays in the box, without a message
};

// The width (f = Width) or height (f = Height) box losing the focus with `text` in it.
SizeCheck sizeBoxLeft(State& st, PanelField f, std::string_view text);

}  // namespace pomelda
