/*
 * Finds the element under a point by walking the boxes from the last drawn to the first, pictures
 * before strings.
 */
#include "core/design/hit_test.h"

namespace pomelda {

bool contains(const HitBox& box, TwipsPoint p)
{
    // Written so that a NaN anywhere makes the answer false.
    const TwipsRect& r = box.rect;
    return box.visible && r.width > 0 && r.height > 0 && p.x >= r.left && p.x < r.right() && p.y >= r.top &&
           p.y < r.bottom();
}

int topmostAt(std::span<const HitBox> boxes, TwipsPoint p)
{
    // The index is tested before it is lowered, so the unsigned i stops at 0 and an empty span is
    // not entered.
    for (size_t i = boxes.size(); i-- > 0;) {
        if (contains(boxes[i], p)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

ElementHit stackedHit(std::span<const HitBox> pictures, std::span<const HitBox> strings, TwipsPoint p)
{
    if (const int i = topmostAt(pictures, p); i >= 0) {
        return {ElementKind::Picture, i};
    }
    if (const int i = topmostAt(strings, p); i >= 0) {
        return {ElementKind::String, i};
    }
    return {};
}

}  // namespace pomelda
