#pragma once
// The mouse work on a string's label: hover, press, drag and release. The window hands over the
// pointer and the labels' places in twips of the client area; these functions keep the editing
// state and the records, and say where the labels go.

#include "core/base/units.h"
#include "core/design/mouse.h"
#include "core/layout/model.h"

#include <optional>
#include <span>
#include <string>

namespace pomelda {

// The label under the pointer gets this much more than its recorded width: a little room for a
// text the screen draws wider than it was measured, so its last glyph is not cut off.
inline constexpr float HoverWidening = 1.02f;

// The text of the alignment hint Label2 for a string: empty when the string is not aligned (the
// hint is hidden).
std::string alignmentHint(const StrItem& s);

struct StringHover {
    float labelWidth = 0;  // Label1's new width in twips
    std::string hint;      // Label2's text; empty: Label2 is hidden
};

// The pointer moves over Label1(index) while no drag is under way (flgDrag 0): CurrStr, the
// move pointer, the label 2 % wider than its record's width, and the hint. Nothing, and nothing
// changed, when `index` is not a string of the layout.
std::optional<StringHover> hoverString(State& st, int index);

// A press on Label1(index), at `at`, the label's top-left corner at `labelAt`. Ignored when the
// main window is not the foreground window, or when `index` is not a string of the layout. The
// right button makes the string the edit target; any other starts a drag.
PressResult pressString(State& st, int index, int button, TwipsPoint at, TwipsPoint labelAt, bool foreground);

// A move while flgDrag is 1: where the label of string `index`, now at `labelAt`, goes so that
// the pressed point stays under the pointer `at`. An aligned string only moves up and down. The
// window then repaints every line element.
TwipsPoint dragString(const State& st, int index, TwipsPoint at, TwipsPoint labelAt);

// Label1(i) as a release reads it back.
struct ShownLabel {
    TwipsPoint at;        // top-left corner
    double fontSize = 0;  // the size in points the label's font was realised at
    bool visible = false;
};

// A release over any string, with any button: ends a drag (flgChange is set only then), and
// every string whose label is shown takes its place in mm and its rounded font size back from
// `labels` (element i for string i). Label2 is hidden. True when a drag ended.
bool releaseString(State& st, std::span<const ShownLabel> labels);

}  // namespace pomelda
