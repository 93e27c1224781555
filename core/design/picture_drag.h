#pragma once
// The mouse work on a picture's image box: the resize zones and the pointer shape they give,
// press, the move and resize arithmetic, and release. The window hands over the pointer and the
// box in twips of the client area; the box moves on the screen while the button is down, and
// the release gives the picture's new record, which the window hands to the editor.

#include "core/base/units.h"
#include "core/design/mouse.h"
#include "core/layout/model.h"

#include <optional>

namespace pomelda {

// The outer fifth of a box on each side resizes it; the middle moves it.
inline constexpr float BorderRate = 0.2f;

// The zone limits of a box, relative to its top-left corner.
struct ResizeZones {
    float LeftBorder = 0;
    float RightBorder = 0;
    float TopBorder = 0;
    float BottomBorder = 0;
};
ResizeZones resizeZones(float width, float height);

// The pointer shape over the box at (x, y) relative to its corner: PointerWidth in the outer
// fifths left and right (corners included), else PointerHeight in those at the top and bottom,
// else PointerMove.
int16_t pictureShape(const ResizeZones& z, float x, float y);

// The pointer moves over pic1(index), the box `box`, while no drag is under way (flgDrag 0):
// CurrPic and the pointer shape. Nothing when `index` is not a picture of the layout.
void hoverPicture(State& st, int index, TwipsPoint at, const TwipsRect& box);

// A press on pic1(index). Ignored when the main window is not the foreground window, or when
// `index` is not a picture of the layout. The right button makes the picture the edit target;
// any other grabs the edges under the pointer and starts a drag in the mode the pointer shape
// shows.
PressResult pressPicture(State& st, int index, int button, TwipsPoint at, const TwipsRect& box, bool foreground);

// A move while flgDrag is 1: the new place and size of pic1(CurrPic), now `box`. The pointer
// shape gives the mode: PointerWidth resizes the width from the grabbed side, PointerHeight the
// height, anything else moves the box. With `shift` a resize keeps the aspect ratio. A resize
// step that would leave a width or height it changes below one pixel of `scale`, or not finite,
// is not taken: the box stays as it was.
TwipsRect dragPicture(const State& st, TwipsPoint at, const TwipsRect& box, bool shift, const ScreenScale& scale);

// A picture's record after the mouse moved or resized it, for the editor.
struct MovedPicture {
    int index = -1;
    PicItem record;
};

// A release over a picture. Without a drag (the release after a right-click) nothing happens.
// Otherwise the drag ends (flgDrag 0), and when pic1(CurrPic) now stands as `box`, elsewhere or
// at another size than `pressedBox` (the box at the press), the picture's new record takes the
// box's place and size as they are; the window then clears what it drew on its background
// during the drag. Nothing for a click. The pointer shape is left for the next hover.
std::optional<MovedPicture> releasePicture(State& st, const TwipsRect& pressedBox, const TwipsRect& box);

}  // namespace pomelda
