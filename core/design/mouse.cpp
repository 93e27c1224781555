/*
 * Names the interrupted drag and its item from the flags and current indices, then resets flags
 * and pointer, so a second call in a row reports None.
 */
#include "core/design/mouse.h"

namespace pomelda {

DragCancelled cancelDrag(State& st, PressedKind pressed)
{
    DragCancelled out;
    if (st.flgDrag == 1 && pressed == PressedKind::String) {
        out = {DragCancelled::String, st.CurrStr};
    } else if (st.flgDrag == 1 && pressed == PressedKind::Picture) {
        out = {DragCancelled::Picture, st.CurrPic};
    } else if (st.stsLine == 1) {
        out = {DragCancelled::LineEnd, st.CurrLin};
    } else if (st.flgMoveLin == 1) {
        out = {DragCancelled::LineMove, st.CurrLin};
    }
    // Cleared only now, since the tests above read them.
    st.flgDrag = 0;
    st.stsLine = 0;
    st.flgMoveLin = 0;
    st.MousePointer = PointerArrow;
    return out;
}

}  // namespace pomelda
