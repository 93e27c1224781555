#include "core/design/picture_drag.h"

#include <cmath>
#include <string>

namespace pomelda {

namespace {

void traceMove(const State& st)
{
    if (st.dbg.on()) {
        putDbg(st, "Enter pic1_MouseMove CurrPic = " + std::to_string(st.CurrPic));
    }
}

bool isPicture(const State& st, int index)
{
    return index >= 0 && index < st.NumPic && static_cast<size_t>(index) < st.DataPic.size();
}

}  // namespace

ResizeZones resizeZones(float width, float height)
{
    return {BorderRate * width, (1 - BorderRate) * width, BorderRate * height, (1 - BorderRate) * height};
}

int16_t pictureShape(const ResizeZones& z, float x, float y)
{
    if (x < z.LeftBorder || x > z.RightBorder) {
        return PointerWidth;
    }
    if (y > z.BottomBorder || y < z.TopBorder) {
        return PointerHeight;
    }
    return PointerMove;
}

void hoverPicture(State& st, int index, TwipsPoint at, const TwipsRect& box)
{
    if (!isPicture(st, index)) {
        return;
    }
    st.CurrPic = static_cast<int16_t>(index);
    traceMove(st);
    st.MousePointer = pictureShape(resizeZones(box.width, box.height), at.x - box.left, at.y - box.top);
}

PressResult pressPicture(State& st, int index, int button, TwipsPoint at, const TwipsRect& box, bool foreground)
{
    if (!foreground || !isPicture(st, index)) {
        return PressResult::Nothing;
    }
    st.CurrPic = static_cast<int16_t>(index);
    if (button == ButtonRight) {
        st.SelectedPic = static_cast<int16_t>(index);
        st.SelectedKind = 1;
        return PressResult::OpenProperty;
    }
    const ResizeZones z = resizeZones(box.width, box.height);
    const float x = at.x - box.left;
    const float y = at.y - box.top;
    st.EdgeX = x < z.LeftBorder ? 1 : x > z.RightBorder ? 2 : 0;
    st.EdgeY = y < z.TopBorder ? 1 : 2;
    st.flgDrag = 1;
    st.DragX = x;
    st.DragY = y;
    return PressResult::Started;
}

TwipsRect dragPicture(const State& st, TwipsPoint at, const TwipsRect& box, bool shift, const ScreenScale& scale)
{
    traceMove(st);
    // The pointer relative to the box where it stands now; the press was at (DragX, DragY), so
    // a move keeps the pressed point under the pointer.
    const float x = at.x - box.left;
    const float y = at.y - box.top;
    const float dx = x - st.DragX;
    const float dy = y - st.DragY;
    TwipsRect r = box;
    if (st.MousePointer == PointerWidth) {
        const float w0 = r.width;
        if (st.EdgeX == 1) {
            r.width -= dx;
            r.left += dx;  // the right edge stays put
        } else {
            r.width = x;  // the right edge at the pointer
        }
        if (shift) {
            r.height *= r.width / w0;
        }
    } else if (st.MousePointer == PointerHeight) {
        const float h0 = r.height;
        if (st.EdgeY == 1) {
            r.top += dy;  // the bottom edge stays put
            r.height -= dy;
        } else {
            r.height = y;
        }
        if (shift) {
            r.width *= r.height / h0;
        }
    } else {
        r.left += dx;
        r.top += dy;
    }
    // An edge dragged onto or past the opposite one would leave a box of no size, which the
    // user could no longer grab: such a step is not taken. A box that is already that small
    // (from a file) may still be moved and grown.
    const auto fits = [](float now, float before, double least) {
        return now == before || (std::isfinite(now) && now >= least);
    };
    const bool sized = fits(r.width, box.width, scale.perPixelX) && fits(r.height, box.height, scale.perPixelY);
    return sized ? r : box;
}

std::optional<MovedPicture> releasePicture(State& st, const TwipsRect& pressedBox, const TwipsRect& box)
{
    if (st.flgDrag == 0) {
        return std::nullopt;
    }
    st.flgDrag = 0;
    if (!isPicture(st, st.CurrPic) || box == pressedBox) {
        return std::nullopt;
    }
    PicItem p = st.DataPic[static_cast<size_t>(st.CurrPic)];
    p.Top = box.top;
    p.Left = box.left;
    p.Height = box.height;
    p.Width = box.width;
    return MovedPicture{st.CurrPic, p};
}

}  // namespace pomelda
