/*
 * Carries values both ways between the panel's boxes and the layout model in State. Typed text is
 * parsed into model fields, and a refresh formats those fields and sends them back through the
 * same change path. Leaving a size box applies a stricter parse and an upper limit.
 */
#include "core/shell/sheet_panel.h"

#include "core/base/numbers.h"
#include "core/base/text.h"

namespace pomelda {

void panelChanged(State& st, PanelField f, const std::string& text)
{
    st.panel[f] = text;
    const float v = static_cast<float>(leadingNumber(text));
    switch (f) {
    // The model holds the margin without the printer offset, and panelFillText adds it back: with
    // AdjustY 2, typing 10 stores 8 and refills as 10.
    case PanelField::TopMargin: st.yy0 = v - st.AdjustY; break;
    case PanelField::LeftMargin: st.xx0 = v - st.AdjustX; break;
    case PanelField::Width: st.WidthLabel = v; break;
    case PanelField::Height: st.HeightLabel = v; break;
    case PanelField::GapY: st.GapY = v; break;
    case PanelField::GapX: st.GapX = v; break;
    case PanelField::Col:
        // Rounds the parsed number, not the float v. For 40000 the box text is kept while ColLabel
        // stays unchanged.
        if (auto n = roundToInt16(leadingNumber(text))) {
            st.ColLabel = *n;
        }
        break;
    case PanelField::Row:
        if (auto n = roundToInt16(leadingNumber(text))) {
            st.RowLabel = *n;
        }
        break;
    }
    st.flgChange = 1;
}

std::string panelFillText(const State& st, PanelField f)
{
    switch (f) {
    case PanelField::TopMargin: return fmtGeneral(st.yy0 + st.AdjustY);
    case PanelField::LeftMargin: return fmtGeneral(st.xx0 + st.AdjustX);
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
        // This also sets flgChange, so a mere refresh marks the layout changed.
        panelChanged(st, f, panelFillText(st, f));
    }
}

SizeCheck sizeBoxLeft(State& st, PanelField f, std::string_view text)
{
    const bool width = f == PanelField::Width;
    const Mm limit = width ? MaxCardWidth : MaxCardHeight;
    const std::optional<float> v = toSingle(trimSpaces(text));
    if (!v) {
        return SizeCheck::NotANumber;
    }
    // The limit itself passes: a width of 102 is accepted.
    if (*v > limit.value) {
        return SizeCheck::TooLarge;
    }
    (width ? st.WidthLabel : st.HeightLabel) = *v;
    st.flgChange = 1;
    return SizeCheck::Accepted;
}

}  // namespace pomelda
