#include "core/design/string_drag.h"

#include "core/base/numbers.h"
#include "core/design/alignment.h"
#include "core/design/card.h"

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

std::optional<MovedString> releaseString(State& st, TwipsPoint pressedAt, const ShownLabel& label)
{
    if (st.flgDrag != 1) {
        return std::nullopt;
    }
    st.flgDrag = 0;
    const int i = st.CurrStr;
    if (!isString(st, i) || label.at == pressedAt) {
        return std::nullopt;
    }
    StrItem s = st.DataStr[static_cast<size_t>(i)];
    if (label.at.y != pressedAt.y) {
        s.Top = toMm(Twips{label.at.y - StringOrigin.y}).value;
    }
    // An aligned label is not placed from Left: Left takes the aligned place, so that releasing
    // the alignment later leaves the string where it was dragged.
    const bool aligned = s.AlignType >= AlignLeft && s.AlignType <= AlignCentre;
    if (aligned || label.at.x != pressedAt.x) {
        s.Left = toMm(Twips{label.at.x - StringOrigin.x}).value;
    }
    // A size the screen realised as 9.75 pt is stored as the 10 pt it was asked for.
    if (const std::optional<int16_t> size = roundToInt16(label.fontSize)) {
        s.FontSize = *size;
    }
    return MovedString{i, s};
}

}  // namespace pomelda
