#pragma once
// What a barcode or a QR code prints as: filled rectangles and lines of text, in twips from the
// symbol's top-left corner, for the composer to draw through the printer surface at the item's
// place. Never a bitmap: the marks stay sharp at any printer's resolution.

#include "core/base/units.h"

#include <optional>
#include <string>
#include <vector>

namespace pomelda {

// A line of the human-readable digits under the bars: printed centred across `box`, in a font
// of `points` points whose em is the box's height. The box's width is the room the line has (a
// JAN's digits between its guard bars): a font too wide for it is to be drawn narrower.
struct SymbolText {
    std::string text;
    TwipsRect box;
    float points = 0;
    friend bool operator==(const SymbolText&, const SymbolText&) = default;
};

// A symbol's marks. `width` and `height` are the whole symbol's, quiet zones included, so that
// an item of that size keeps other marks clear of the bars.
struct SymbolGeometry {
    float width = 0;
    float height = 0;
    std::vector<TwipsRect> bars;  // black, none overlapping another
    std::vector<SymbolText> texts;
};

// The symbol, or why the value cannot be one: a Japanese sentence that the caller puts after
// the place it came from ("行3、列2: " + reason).
struct SymbolResult {
    std::optional<SymbolGeometry> geometry;
    std::string reason;

    explicit operator bool() const { return geometry.has_value(); }
};

}  // namespace pomelda
