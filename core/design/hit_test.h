#pragma once
// Which element of the card preview a press goes to. The preview hands over the rectangles of
// its elements in twips, in the order it draws them; what is drawn last is on top.

#include "core/base/units.h"

#include <span>

namespace pomelda {

// An element as the hit test sees it: its rectangle in twips of the client area and whether
// it is shown.
struct HitBox {
    TwipsRect rect;
    bool visible = false;
};

// Whether `p` falls on a shown box. The left and top edges belong to the box, the right and
// bottom edges to what lies beyond, so that two boxes side by side never both take a point; a
// box of no width or height (or a negative or undefined one) takes none.
bool contains(const HitBox& box, TwipsPoint p);

// The topmost box at `p` among `boxes`, given in drawing order: the last one that contains it.
// -1 when none does.
int topmostAt(std::span<const HitBox> boxes, TwipsPoint p);

// The kinds of element a press can reach. Lines and the background lie below strings and
// pictures; lines are found by their own hit test against the model.
enum class ElementKind { Background, String, Picture };

struct ElementHit {
    ElementKind kind = ElementKind::Background;
    int index = -1;  // element index within its kind; -1 for the background
    friend constexpr bool operator==(const ElementHit&, const ElementHit&) = default;
};

// The element a press at `p` goes to, in the order the user sees them stacked: the topmost
// picture, else the topmost string, else the background.
ElementHit stackedHit(std::span<const HitBox> pictures, std::span<const HitBox> strings, TwipsPoint p);

}  // namespace pomelda
