#include "core/design/line_drag.h"

#include "core/base/numbers.h"
#include "core/design/line_hit.h"

#include <cmath>
#include <string>

namespace pomelda {

namespace {

// CurrLin's record, or null when CurrLin names no line of the layout (a layout read since).
LinItem* currentLine(State& st)
{
    if (st.CurrLin < 0 || st.CurrLin >= st.NumLin || static_cast<size_t>(st.CurrLin) >= st.DataLin.size()) {
        return nullptr;
    }
    return &st.DataLin[static_cast<size_t>(st.CurrLin)];
}

LineElementEnds endsOf(int index, const LinItem& l)
{
    return {index, {l.x1, l.y1}, {l.x2, l.y2}};
}

}  // namespace

BackgroundMove moveOverBackground(State& st, TwipsPoint at)
{
    BackgroundMove out;
    if (st.stsLine == 1) {
        st.MovX = at.x;
        st.MovY = at.y;
        if (currentLine(st)) {
            out.draw = LineElementEnds{st.CurrLin, {st.FixX, st.FixY}, at};
        }
        return out;
    }
    if (st.flgMoveLin == 1) {
        if (LinItem* l = currentLine(st)) {
            const float dx = at.x - st.DragX;
            const float dy = at.y - st.DragY;
            l->x1 += dx;
            l->x2 += dx;
            l->y1 += dy;
            l->y2 += dy;
            out.draw = endsOf(st.CurrLin, *l);
            out.repaintLines = true;
        }
        st.DragX = at.x;
        st.DragY = at.y;
        return out;
    }
    switch (lineHitTest(st, at)) {
    case 2: st.MousePointer = PointerLineEnd; break;
    case 1: st.MousePointer = PointerMove; break;
    default:
        st.MousePointer = PointerArrow;
        out.hideHint = true;
        break;
    }
    return out;
}

PressResult pressBackground(State& st, int button, TwipsPoint at)
{
    if (st.dbg.on()) {
        putDbg(st, "Enter MouseDown Button = " + std::to_string(button) +
                       ", MousePointer = " + std::to_string(st.MousePointer));
    }
    const LinItem* l = currentLine(st);
    if (!l) {
        return PressResult::Nothing;
    }
    if (button == ButtonLeft && st.MousePointer == PointerMove) {
        st.flgMoveLin = 1;
        st.DragX = at.x;
        st.DragY = at.y;
        return PressResult::Started;
    }
    if (button == ButtonLeft && st.MousePointer == PointerLineEnd) {
        // The end away from the pointer stays put.
        if (st.flgNearEnd) {
            st.FixX = l->x1;
            st.FixY = l->y1;
            st.MovX = l->x2;
            st.MovY = l->y2;
        } else {
            st.FixX = l->x2;
            st.FixY = l->y2;
            st.MovX = l->x1;
            st.MovY = l->y1;
        }
        st.stsLine = 1;
        return PressResult::Started;
    }
    if (button == ButtonRight && st.MousePointer != PointerArrow) {
        st.SelectedKind = 2;
        st.SelectedLin = st.CurrLin;
        return PressResult::OpenProperty;
    }
    return PressResult::Nothing;
}

std::optional<LineElementEnds> releaseBackground(State& st, TwipsPoint at)
{
    if (st.dbg.on()) {
        putDbg(st, "Enter MouseUp stsLine = " + std::to_string(st.stsLine) +
                       ", MousePointer = " + std::to_string(st.MousePointer));
    }
    std::optional<LineElementEnds> out;
    if (st.stsLine == 1) {
        st.stsLine = 0;
        if (LinItem* l = currentLine(st)) {
            if (std::abs(at.x - st.FixX) > LineEndRefusal || std::abs(at.y - st.FixY) > LineEndRefusal) {
                l->x1 = st.FixX;
                l->y1 = st.FixY;
                l->x2 = at.x;
                l->y2 = at.y;
                if (st.dbg.on()) {
                    const std::string name = "DataLin(" + std::to_string(st.CurrLin) + ")";
                    putDbg(st, name + ".x1 = " + fmtGeneral(l->x1));
                    putDbg(st, name + ".y1 = " + fmtGeneral(l->y1));
                }
            }
            // A refused drag leaves the element showing where the pointer was: it goes back to
            // the record, so that what is shown is what is saved.
            out = endsOf(st.CurrLin, *l);
        }
    }
    st.MousePointer = PointerArrow;
    st.flgMoveLin = 0;
    return out;
}

}  // namespace pomelda
