#pragma once
// The mouse work on lines, through the window's own background: the pointer shape from the line
// hit test, moving a whole line, dragging one of its ends, and the right-click that makes a line
// the edit target. While the button is down only the line's element moves; the release gives the
// line's new record, which the window hands to the editor without marking the layout changed.

#include "core/base/units.h"
#include "core/design/mouse.h"
#include "core/layout/model.h"

#include <optional>

namespace pomelda {

// A drag refused when released this close to the fixed end, in x and in y: the line would
// shrink to a dot.
inline constexpr float LineEndRefusal = 10;

// Where Lin1(index) is to be drawn.
struct LineElementEnds {
    int index = -1;
    TwipsPoint p1;
    TwipsPoint p2;
    friend constexpr bool operator==(const LineElementEnds&, const LineElementEnds&) = default;
};

// What a pointer move over the background asks of the window.
struct BackgroundMove {
    std::optional<LineElementEnds> draw;  // a line element to draw at new ends
    bool repaintLines = false;            // every line element is repainted (a whole-line move)
    bool hideHint = false;                // Label2, the alignment hint, is hidden
};

// A line's record after the mouse moved or stretched it, for the editor.
struct MovedLine {
    int index = -1;
    LinItem record;
};

// A pointer move over the background at `at` (twips of the client area; the pointer may be
// anywhere while a line is moved or stretched). During an end drag Lin1(CurrLin) runs from the
// fixed end to the pointer; during a whole-line move it is drawn where the record's ends go when
// moved by the pointer's way from the press; either way the record waits for the release.
// Otherwise the hit test sets the pointer shape.
BackgroundMove moveOverBackground(State& st, TwipsPoint at);

// A press on the background, in the mode the pointer shape shows: the left button moves the
// line (shape 5) or grabs the end near the pointer (shape 6), (DragX, DragY) keeping the press
// point for the release; the right button over a line makes it the edit target. Traced with the
// button and the shape.
PressResult pressBackground(State& st, int button, TwipsPoint at);

// What a release on the background leaves.
struct BackgroundRelease {
    std::optional<LineElementEnds> draw;  // the element goes to these ends: its record's, new or old
    std::optional<MovedLine> moved;       // the line's new record, when the release changed it
};

// A release on the background, with any button, wherever the pointer is. An end drag ends: the
// fixed end becomes the start point and the pointer the end point, unless the pointer is within
// 10 twips of the fixed end in x and in y, or back at the press point (a click), when the record
// keeps its ends. A whole-line move ends with the record's ends moved by the pointer's way from
// the press, unless that way is nothing. Either way the element is drawn at the record's ends,
// new or old. The pointer shape goes back to the arrow.
BackgroundRelease releaseBackground(State& st, TwipsPoint at);

}  // namespace pomelda
