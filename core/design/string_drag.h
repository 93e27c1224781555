#pragma once
// The mouse work on a string's label: hover, press, drag and release. The window hands over the
// pointer and the labels' places in twips of the client area; these functions keep the editing
// state, say where the labels go, and at a release give the dragged string's new record, which
// the window hands to the editor. They never write a record themselves.

#include "core/base/units.h"
#include "core/design/mouse.h"
#include "core/layout/model.h"

#include <optional>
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

// The dragged label as a release reads it back.
struct ShownLabel {
    TwipsPoint at;        // top-left corner
    double fontSize = 0;  // the size in points the label's font was realised at
};

// A string's record after the mouse moved it, for the editor.
struct MovedString {
    int index = -1;
    StrItem record;
};

// A release over any string, with any button: a drag under way ends (flgDrag 0). Only the
// string dragged (CurrStr) can have moved, and only when its label stands elsewhere than at the
// press (`pressedAt`): then its new record takes the label's top as Top (mm) when the label
// moved up or down, the label's left as Left when it moved sideways or when the string is
// aligned (its Left then holds the place the alignment gave it), and the realised font size
// rounded as FontSize. A value along which the label did not move stays as it was typed. Nothing
// for a click, for the release after a right-click, or for a string no longer in the layout.
std::optional<MovedString> releaseString(State& st, TwipsPoint pressedAt, const ShownLabel& label);

}  // namespace pomelda
