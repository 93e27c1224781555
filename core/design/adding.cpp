#include "core/design/adding.h"

#include "core/design/card.h"

#include <cstdint>
#include <limits>
#include <string>

namespace pomelda {

namespace {

// The next index of a kind, made room for, or nothing when a 16-bit count cannot grow.
template <class T>
std::optional<int> grow(std::vector<T>& items, int16_t& count)
{
    if (count < 0 || count == std::numeric_limits<int16_t>::max()) {
        return std::nullopt;
    }
    const int index = count;
    ensureElement(items, static_cast<size_t>(index));
    items[static_cast<size_t>(index)] = T{};
    ++count;
    return index;
}

}  // namespace

std::optional<AddedString> addString(State& st, const TwipsRect& card)
{
    const std::optional<int> index = grow(st.DataStr, st.NumStr);
    if (!index) {
        return std::nullopt;
    }
    StrItem& s = st.DataStr[static_cast<size_t>(*index)];
    s.FontName = NewStringFont;
    s.Caption = "文字列" + std::to_string(st.NumStr);
    s.FontSize = 10;
    s.FontBold = 0;
    s.FontItalic = 0;

    const TwipsPoint at{card.left + 2200, LowerPanelTop - 300};
    // The same mapping a release writes back with, so that the record and the label agree.
    s.Top = toMm(Twips{at.y - StringOrigin.y}).value;
    s.Left = toMm(Twips{at.x - StringOrigin.x}).value;
    return AddedString{*index, at};
}

void takeStringWidth(State& st, int index, Twips labelWidth)
{
    if (index >= 0 && index < st.NumStr) {
        st.DataStr[static_cast<size_t>(index)].Width = toMm(labelWidth).value;
    }
}

std::optional<int> addLine(State& st, const TwipsRect& card)
{
    const std::optional<int> index = grow(st.DataLin, st.NumLin);
    if (!index) {
        return std::nullopt;
    }
    LinItem& l = st.DataLin[static_cast<size_t>(*index)];
    l.x1 = card.left + 1200;
    l.y1 = LowerPanelTop - 200;
    l.x2 = card.left + 3800;
    l.y2 = LowerPanelTop - 200;
    l.Width = 1;
    l.Color = 0;
    return index;
}

std::optional<int> addPicture(State& st, const TwipsRect& card)
{
    const std::optional<int> index = grow(st.DataPic, st.NumPic);
    if (!index) {
        return std::nullopt;
    }
    PicItem& p = st.DataPic[static_cast<size_t>(*index)];
    p.Name = PlaceholderPicture;
    p.Height = 500;
    p.Width = 500;
    p.Top = card.top + 1300;
    p.Left = card.width + 160;
    return index;
}

}  // namespace pomelda
