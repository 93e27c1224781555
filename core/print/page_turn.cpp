#include "core/print/page_turn.h"

#include "core/layout/model.h"

#include <algorithm>
#include <cmath>

namespace pomelda {

TwipsPoint PageTurn::point(TwipsPoint p) const
{
    if (!turned()) {
        return p;
    }
    const double x = p.x;
    const double y = p.y;
    return {static_cast<float>(xx * x + xy * y + dx), static_cast<float>(yx * x + yy * y + dy)};
}

TwipsRect PageTurn::box(const TwipsRect& r) const
{
    if (!turned()) {
        return r;
    }
    const TwipsPoint a = point(TwipsPoint{r.left, r.top});
    const TwipsPoint b = point(TwipsPoint{r.right(), r.bottom()});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

PageTurn PageTurn::inverse() const
{
    // The factors make a turn (or a mirror) of whole quarters: its inverse is its transpose.
    PageTurn back;
    back.xx = xx;
    back.xy = yx;
    back.yx = xy;
    back.yy = yy;
    back.dx = -(back.xx * dx + back.xy * dy);
    back.dy = -(back.yx * dx + back.yy * dy);
    return back;
}

HeldSheet heldSheet(const Document& d)
{
    if (!d.Landscape) {
        return {d.paper.width, d.paper.height};
    }
    return {std::max(d.paper.width, d.paper.height), std::min(d.paper.width, d.paper.height)};
}

PageTurn pageTurn(const Document& d, const PrinterOffsets& offsets)
{
    if (!d.Landscape) {
        return {};
    }
    // The composer's point q is the sheet's point s less the offsets A; the page's point, from
    // the drawing origin, is the turned point less A: p = (H - s.y - Ax, s.x - Ay).
    const double H = static_cast<double>(heldSheet(d).height) * TwipPerMm;
    const double ax = static_cast<double>(offsets.AdjustX) * TwipPerMm;
    const double ay = static_cast<double>(offsets.AdjustY) * TwipPerMm;
    PageTurn t;
    t.xx = 0;
    t.xy = -1;
    t.yx = 1;
    t.yy = 0;
    t.dx = H - ay - ax;
    t.dy = ax - ay;
    return t;
}

}  // namespace pomelda
