#include "core/layout/sheet_panel.h"

#include "core/base/numbers.h"

#include <cmath>

namespace pomelda {
namespace {

// A value in single precision, or nothing when it does not fit (infinite or beyond the range).
std::optional<float> single(double v)
{
    const float f = static_cast<float>(v);
    if (!std::isfinite(f)) {
        return std::nullopt;
    }
    return f;
}

// Stores a length, unless it does not fit single precision: the field then keeps the last
// value that did.
void storeLength(float& field, std::optional<float> v)
{
    if (v) {
        field = *v;
    }
}

// A margin is kept net of the printer offset; a net value that overflows is not stored either.
void storeMargin(float& field, std::optional<float> gross, float offset)
{
    if (gross) {
        storeLength(field, netMargin(*gross, offset));
    }
}

void storeCount(int16_t& field, double v)
{
    if (auto n = roundToInt16(v)) {
        field = *n;
    }
}

// The plain decimal of a gross margin: the net margin plus the printer offset. Both are single
// values, so the sum can exceed the single range (a margin stored under one profile and shown
// under another). Such a sum is still shown as it is, so that the change handling refuses it
// and the model keeps its margin; shown as 0, it would overwrite the margin. A sum beyond the
// single range has 39 digits, seven of them significant: it is shown scaled down by ten
// digits, with the ten zeros put back.
std::string marginText(float net, float offset)
{
    const double gross = static_cast<double>(net) + static_cast<double>(offset);
    if (auto g = single(gross)) {
        return fmtGeneral(*g);
    }
    return fmtGeneral(static_cast<float>(gross / 1e10)) + "0000000000";
}

}  // namespace

void panelChanged(State& st, PanelField f, const std::string& text)
{
    st.panel[f] = text;
    const double number = boxNumber(text);
    const std::optional<float> v = single(number);
    switch (f) {
    case PanelField::TopMargin: storeMargin(st.yy0, v, st.AdjustY); break;
    case PanelField::LeftMargin: storeMargin(st.xx0, v, st.AdjustX); break;
    case PanelField::Width: storeLength(st.WidthLabel, v); break;
    case PanelField::Height: storeLength(st.HeightLabel, v); break;
    case PanelField::GapY: storeLength(st.GapY, v); break;
    case PanelField::GapX: storeLength(st.GapX, v); break;
    case PanelField::Col: storeCount(st.ColLabel, number); break;
    case PanelField::Row: storeCount(st.RowLabel, number); break;
    }
    st.flgChange = 1;
}

std::string panelFillText(const State& st, PanelField f)
{
    switch (f) {
    case PanelField::TopMargin: return marginText(st.yy0, st.AdjustY);
    case PanelField::LeftMargin: return marginText(st.xx0, st.AdjustX);
    case PanelField::Width: return fmtGeneral(st.WidthLabel);
    case PanelField::Height: return fmtGeneral(st.HeightLabel);
    case PanelField::GapY: return fmtGeneral(st.GapY);
    case PanelField::GapX: return fmtGeneral(st.GapX);
    case PanelField::Col: return fmtInt(st.ColLabel);
    case PanelField::Row: return fmtInt(st.RowLabel);
    }
    return {};
}

void fillPanel(State& st)
{
    for (int i = 0; i < PanelFieldCount; ++i) {
        auto f = static_cast<PanelField>(i);
        panelChanged(st, f, panelFillText(st, f));
    }
}

SizeCheck sizeBoxLeft(State& st, PanelField f, std::string_view text)
{
    const bool width = f == PanelField::Width;
    const Mm limit = width ? MaxCardWidth : MaxCardHeight;
    const std::string t = typedNumber(text);
    if (!isNumber(t)) {
        return SizeCheck::NotANumber;
    }
    // The number as typed is checked, before it is rounded to single precision. One beyond the
    // single range either way can never be stored: it is too large as well.
    const double number = leadingNumber(t);
    const std::optional<float> v = single(number);
    if (number > limit.value || !v) {
        return SizeCheck::TooLarge;
    }
    (width ? st.WidthLabel : st.HeightLabel) = *v;
    st.flgChange = 1;
    return SizeCheck::Accepted;
}

}  // namespace pomelda
