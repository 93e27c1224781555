#include "core/design/line_drag.h"

#include "core/base/numbers.h"
#include "core/design/line_hit.h"

#include <cmath>
#include <string>

namespace pomelda {

namespace {

// CurrLin's record, or null when CurrLin names no line of the layout (a layout read since).
const LinItem* currentLine(const State& st)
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

// Line `l` moved whole by the pointer's way from the press to `at`.
LinItem movedBy(const State& st, LinItem l, TwipsPoint at)
{
    const float dx = at.x - st.DragX;
    const float dy = at.y - st.DragY;
    l.x1 += dx;
    l.x2 += dx;
    l.y1 += dy;
    l.y2 += dy;
    return l;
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
        // From the press, not from the last step: the record stays as it was until the release.
        if (const LinItem* l = currentLine(st)) {
            out.draw = endsOf(st.CurrLin, movedBy(st, *l, at));
            out.repaintLines = true;
        }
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
        st.DragX = at.x;
        st.DragY = at.y;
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

BackgroundRelease releaseBackground(State& st, TwipsPoint at)
{
    if (st.dbg.on()) {
        putDbg(st, "Enter MouseUp stsLine = " + std::to_string(st.stsLine) +
                       ", MousePointer = " + std::to_string(st.MousePointer));
    }
    BackgroundRelease out;
    const LinItem* l = currentLine(st);
    const bool pressedHere = at.x == st.DragX && at.y == st.DragY;
    if (st.stsLine == 1 && l) {
        const bool refused = std::abs(at.x - st.FixX) <= LineEndRefusal && std::abs(at.y - st.FixY) <= LineEndRefusal;
        if (!refused && !pressedHere) {
            LinItem m = *l;
            m.x1 = st.FixX;
            m.y1 = st.FixY;
            m.x2 = at.x;
            m.y2 = at.y;
            if (st.dbg.on()) {
                const std::string name = "DataLin(" + std::to_string(st.CurrLin) + ")";
                putDbg(st, name + ".x1 = " + fmtGeneral(m.x1));
                putDbg(st, name + ".y1 = " + fmtGeneral(m.y1));
            }
            out.moved = MovedLine{st.CurrLin, m};
        }
    } else if (st.flgMoveLin == 1 && l && !pressedHere) {
        out.moved = MovedLine{st.CurrLin, movedBy(st, *l, at)};
    }
    // A refused drag, or a click, leaves the element showing where the pointer was: it goes back
    // to the record, so that what is shown is what is saved.
    if ((st.stsLine == 1 || st.flgMoveLin == 1) && l) {
        out.draw = out.moved ? endsOf(st.CurrLin, out.moved->record) : endsOf(st.CurrLin, *l);
    }
    st.stsLine = 0;
    st.MousePointer = PointerArrow;
    st.flgMoveLin = 0;
    return out;
}

}  // namespace pomelda
