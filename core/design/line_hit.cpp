/*
 * Finds the line under the pointer by pure geometry and keeps the result in the state. lineHitTest
 * runs findLine, which tries both ends of a line before its body and stops at the first match.
 * Only lineHitTest writes: it sets CurrLin and flgNearEnd, which a later press reads to know which
 * line and end to grab, so the test must run before the press.
 */
#include "core/design/line_hit.h"

#include <algorithm>
#include <cmath>

namespace pomelda {

namespace {

// The bounds may come in either order, because a line's end point can lie left of or above its
// start.
bool within(float v, float a, float b)
{
    return std::min(a, b) <= v && v <= std::max(a, b);
}

bool nearPoint(TwipsPoint p, float x, float y)
{
    return std::abs(p.x - x) < EndReach && std::abs(p.y - y) < EndReach;
}

// How `p` lies on line `l`, ends aside.
LineFound::How onBody(const LinItem& l, TwipsPoint p)
{
    // Exact vertical and horizontal lines are taken first, so neither division below can have a
    // zero divisor.
    if (l.x2 == l.x1) {
        return std::abs(p.x - l.x1) < BodyReach && within(p.y, l.y1, l.y2) ? LineFound::Vertical : LineFound::None;
    }
    if (l.y2 == l.y1) {
        return std::abs(p.y - l.y1) < BodyReach && within(p.x, l.x1, l.x2) ? LineFound::Horizontal : LineFound::None;
    }
    // Measuring along the shorter extent keeps the slope at 1 or less. For a line from (0, 0) to
    // (100, 50) and p.x = 40, yOnLine is 20, so p.y must lie strictly between 0 and 40.
    if (std::abs(l.x2 - l.x1) > std::abs(l.y2 - l.y1)) {
        // Closer to horizontal: the vertical distance to the line; x2 differs from x1 here.
        const float yOnLine = l.y1 + (p.x - l.x1) * (l.y2 - l.y1) / (l.x2 - l.x1);
        return std::abs(p.y - yOnLine) < BodyReach && within(p.x, l.x1, l.x2) ? LineFound::MostlyHorizontal
                                                                              : LineFound::None;
    }
    // Closer to vertical, 45 degrees included: the horizontal distance; y2 differs from y1 here.
    const float xOnLine = l.x1 + (p.y - l.y1) * (l.x2 - l.x1) / (l.y2 - l.y1);
    return std::abs(p.x - xOnLine) < BodyReach && within(p.y, l.y1, l.y2) ? LineFound::MostlyVertical : LineFound::None;
}

}  // namespace

LineFound findLine(const State& st, TwipsPoint p)
{
    // The smaller of the two counts bounds the loop, so a NumLin above the vector's size reads
    // nothing past its end.
    const int n = std::min<int>(st.NumLin, static_cast<int>(st.DataLin.size()));
    for (int i = 0; i < n; ++i) {
        const LinItem& l = st.DataLin[static_cast<size_t>(i)];
        if (l.Deleted == 1) {
            continue;
        }
        const bool nearStart = nearPoint(p, l.x1, l.y1);
        if (nearStart || nearPoint(p, l.x2, l.y2)) {
            return {LineFound::NearEnd, i, !nearStart};
        }
        if (const LineFound::How how = onBody(l, p); how != LineFound::None) {
            return {how, i, false};
        }
    }
    return {};
}

std::string lineFoundTrace(const LineFound& f)
{
    const char* what = nullptr;
    switch (f.how) {
    case LineFound::None: return {};
    case LineFound::NearEnd: what = "始点・終点の近く"; break;
    case LineFound::Vertical: what = "垂直線"; break;
    case LineFound::Horizontal: what = "水平線"; break;
    case LineFound::MostlyHorizontal: what = "水平よりの斜線"; break;
    case LineFound::MostlyVertical: what = "垂直よりの斜線"; break;
    }
    return std::string(what) + " ii = " + std::to_string(f.index);
}

int lineHitTest(State& st, TwipsPoint p)
{
    const LineFound f = findLine(st, p);
    if (f.how != LineFound::None) {
        st.CurrLin = static_cast<int16_t>(f.index);
        if (f.how == LineFound::NearEnd) {
            // A body hit leaves the flag alone, as it matters only to an end drag.
            st.flgNearEnd = f.nearEnd;
        }
        if (st.dbg.on()) {
            putDbg(st, lineFoundTrace(f));
        }
    }
    return f.result();
}

}  // namespace pomelda
