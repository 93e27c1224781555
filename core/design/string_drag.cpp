#include "core/design/string_drag.h"

#include "core/base/numbers.h"
#include "core/design/alignment.h"
#include "core/design/card.h"

#include <algorithm>

namespace pomelda {

std::string alignmentHint(const StrItem& s)
{
    switch (s.AlignType) {
    case AlignFree: return {};
    case AlignLeft: return "左揃えが設定されています。(" + fmtGeneral(s.AlignDistance) + "mm)";
    case AlignRight: return "右揃えが設定されています。(" + fmtGeneral(s.AlignDistance) + "mm)";
    default: return "中央揃えが設定されています。";
    }
}

namespace {

bool isString(const State& st, int index)
{
    return index >= 0 && index < st.NumStr && static_cast<size_t>(index) < st.DataStr.size();
}

}  // namespace

std::optional<StringHover> hoverString(State& st, int index)
{
    if (!isString(st, index)) {
        return std::nullopt;
    }
    st.CurrStr = static_cast<int16_t>(index);
    st.MousePointer = PointerMove;
    const StrItem& s = st.DataStr[static_cast<size_t>(index)];
    return StringHover{s.Width * TwipPerMm * HoverWidening, alignmentHint(s)};
}

PressResult pressString(State& st, int index, int button, TwipsPoint at, TwipsPoint labelAt, bool foreground)
{
    if (!foreground || !isString(st, index)) {
        return PressResult::Nothing;
    }
    st.CurrStr = static_cast<int16_t>(index);
    if (button == ButtonRight) {
        st.SelectedStr = static_cast<int16_t>(index);
        st.SelectedKind = 0;
        return PressResult::OpenProperty;
    }
    st.flgDrag = 1;
    st.DragX = at.x - labelAt.x;
    st.DragY = at.y - labelAt.y;
    return PressResult::Started;
}

TwipsPoint dragString(const State& st, int index, TwipsPoint at, TwipsPoint labelAt)
{
    // The pointer relative to the label where it stands now; the press was at (DragX, DragY).
    const float x = at.x - labelAt.x;
    const float y = at.y - labelAt.y;
    TwipsPoint to = labelAt;
    const bool free = isString(st, index) && st.DataStr[static_cast<size_t>(index)].AlignType == AlignFree;
    if (free) {
        to.x += x - st.DragX;
    }
    to.y += y - st.DragY;
    return to;
}

bool releaseString(State& st, std::span<const ShownLabel> labels)
{
    const bool dragged = st.flgDrag == 1;
    if (dragged) {
        st.flgChange = 1;
        st.flgDrag = 0;
    }
    const size_t n = std::min(labels.size(), static_cast<size_t>(std::max<int16_t>(st.NumStr, 0)));
    for (size_t i = 0; i < n; ++i) {
        const ShownLabel& l = labels[i];
        if (!l.visible) {
            continue;
        }
        StrItem& s = st.DataStr[i];
        s.Top = toMm(Twips{l.at.y - StringOrigin.y}).value;
        s.Left = toMm(Twips{l.at.x - StringOrigin.x}).value;
        // A size the screen realised as 9.75 pt is stored as the 10 pt it was asked for.
        if (const std::optional<int16_t> size = roundToInt16(l.fontSize)) {
            s.FontSize = *size;
        }
    }
    return dragged;
}

}  // namespace pomelda
