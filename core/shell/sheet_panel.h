#pragma once
// The sheet settings panel's link to the model: every change of a box is stored at once.

#include "core/layout/model.h"

#include "core/base/units.h"

#include <string>
#include <string_view>

namespace pomelda {

// Change handling of one box: keeps its text, stores its value into the model (margins net of
// the printer offsets, counts rounded half to even) and marks the layout changed. A count that
// does not fit 16 bits is not stored; the model keeps the last count that did.
void panelChanged(State& st, PanelField f, const std::string& text);

// The text the preview refresh puts into a box: the model's value in plain decimal.
std::string panelFillText(const State& st, PanelField f);

// Fills every box from the model through the change handling, as a refresh does.
void fillPanel(State& st);

// The largest card the panel accepts: it still fits the preview area, left of the right-hand
// panel and above the lower one.
inline constexpr Mm MaxCardWidth{102};
inline constexpr Mm MaxCardHeight{63};
inline constexpr const char* TooLargeMessage = "値が大きすぎます。";

enum class SizeCheck {
    Accepted,    // the card has its new width or height, and the layout counts as changed
    TooLarge,    // a number above the limit: the user is told, the focus stays in the box
    NotANumber,  // the focus stays in the box, without a message
};

// The width (f = Width) or height (f = Height) box losing the focus with `text` in it.
SizeCheck sizeBoxLeft(State& st, PanelField f, std::string_view text);

}  // namespace pomelda
