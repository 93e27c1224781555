#pragma once
// What the mouse work on the card shares: the pointer shape codes, which are both what the user
// sees and the mode the next press takes, the button codes, what a press asks of the window, and
// the way out of a drag whose release never comes.

#include "core/layout/model.h"

#include <cstdint>

namespace pomelda {

// Pointer shape codes, kept in State::MousePointer.
inline constexpr int16_t PointerArrow = 0;    // nothing to grab
inline constexpr int16_t PointerMove = 5;     // four-headed arrow: a press moves the item
inline constexpr int16_t PointerLineEnd = 6;  // diagonal two-headed arrow: a press drags a line's end
inline constexpr int16_t PointerHeight = 7;   // vertical two-headed arrow: a press resizes a picture's height
inline constexpr int16_t PointerWidth = 9;    // horizontal two-headed arrow: a press resizes its width

// Mouse button codes.
inline constexpr int ButtonLeft = 1;
inline constexpr int ButtonRight = 2;
inline constexpr int ButtonMiddle = 4;

// What a press asks of the window.
enum class PressResult {
    Nothing,       // the press changed nothing
    OpenProperty,  // the edit target (SelectedKind and its index) is set: open the property dialog
    Started,       // a drag, a line move or a line end drag has begun
};

// What the press that began a drag went to.
enum class PressedKind { String, Picture, Background };

// What a cancelled drag leaves for the window to put right.
struct DragCancelled {
    enum Kind {
        None,     // nothing was being dragged
        String,   // Label1(index) goes back to where its record puts it
        Picture,  // pic1(index) goes back to its record's place and size
        LineEnd,  // Lin1(index) goes back to its record's ends
        LineMove  // Lin1(index) goes back to its record's ends, which the move never touched
    } kind = None;
    int index = -1;
    friend constexpr bool operator==(const DragCancelled&, const DragCancelled&) = default;
};

// Ends whatever drag is under way without a release: for a drag that loses its button-up (the
// grab taken away by another window, the window deactivated, a move that arrives with no button
// held). A release, wherever the pointer is by then, goes through the release functions of its
// kind instead. A drag writes its record only at the release, so a cancelled one has changed no
// record and leaves no step in the editor's history. The drag flags go back to idle, the pointer
// to the arrow and flgChange stays as it was; `pressed` is what the press went to, since strings
// and pictures share flgDrag. Label2, the alignment hint, should be hidden.
DragCancelled cancelDrag(State& st, PressedKind pressed);

}  // namespace pomelda
