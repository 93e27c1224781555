#pragma once
// Which line lies under the pointer. Lines take no mouse events of their own: the window's
// background asks this test against the records, in index order, so the lowest index wins where
// lines cross, whatever order they are drawn in.

#include "core/base/units.h"
#include "core/layout/model.h"

#include <string>

namespace pomelda {

// An end is within reach inside a square this many twips each way around it; the body of a line
// within a band this many twips each side of it, measured along the nearer axis.
inline constexpr float EndReach = 40;
inline constexpr float BodyReach = 20;

// How a line was found, and what the hit test answers: 0 nothing, 1 a line's body, 2 an end.
struct LineFound {
    enum How { None, NearEnd, Vertical, Horizontal, MostlyHorizontal, MostlyVertical } how = None;
    int index = -1;
    bool nearEnd = false;  // for NearEnd: the end point (x2, y2), not the start point
    int result() const { return how == None ? 0 : how == NearEnd ? 2 : 1; }
};

// The first live line (Deleted not 1) at `p`, in twips of the client area. Near both ends of a
// short line, the start point wins.
LineFound findLine(const State& st, TwipsPoint p);

// The debug line telling how a line was found; empty when none was.
std::string lineFoundTrace(const LineFound& f);

// The hit test the window runs: finds the line at `p`, and when it finds one sets CurrLin (and
// flgNearEnd for an end) and traces how. CurrLin keeps its value when nothing is found. Returns
// 0, 1 or 2 as LineFound::result().
int lineHitTest(State& st, TwipsPoint p);

}  // namespace pomelda
