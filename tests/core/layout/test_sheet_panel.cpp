// The sheet settings panel's rules on a plain state: what the change handling stores, what a
// refresh fills in, and the card size check when the width or height box is left.

#include "core/layout/sheet_panel.h"

#include <cfloat>
#include <gtest/gtest.h>
#include <string>

using namespace pomelda;

namespace {

constexpr PanelField AllFields[] = {PanelField::TopMargin, PanelField::LeftMargin, PanelField::Width,
                                    PanelField::Height,    PanelField::GapY,       PanelField::GapX,
                                    PanelField::Col,       PanelField::Row};

// A 91 x 55 mm card, two columns of five, under a profile 1.5 mm down and 1 mm to the left.
State sheet()
{
    State st;
    st.AdjustY = 1.5f;
    st.AdjustX = -1;
    st.yy0 = 8.5f;
    st.xx0 = 13.5f;
    st.WidthLabel = 91;
    st.HeightLabel = 55;
    st.GapY = 0.5f;
    st.GapX = 3;
    st.ColLabel = 2;
    st.RowLabel = 5;
    return st;
}

// The model field a box stores into (the margins net of the offsets).
double field(const State& st, PanelField f)
{
    switch (f) {
    case PanelField::TopMargin: return st.yy0;
    case PanelField::LeftMargin: return st.xx0;
    case PanelField::Width: return st.WidthLabel;
    case PanelField::Height: return st.HeightLabel;
    case PanelField::GapY: return st.GapY;
    case PanelField::GapX: return st.GapX;
    case PanelField::Col: return st.ColLabel;
    case PanelField::Row: return st.RowLabel;
    }
    return 0;
}

}  // namespace

TEST(SheetPanel, ChangeHandlingStoresWhatFitsAndNothingElse)
{
    struct Case {
        PanelField f;
        const char* text;
        double stored;  // the field afterwards: the old value when nothing fits
    } cases[] = {
        // The leading number, net of the offset: 12mm is 12, mm alone 0.
        {PanelField::TopMargin, "12mm", 12 - 1.5f},
        {PanelField::TopMargin, "mm", -1.5f},
        {PanelField::LeftMargin, "  -2.25e1 mm", -22.5f + 1},
        {PanelField::LeftMargin, "1e39", 13.5f},
        {PanelField::Width, "91.5", 91.5f},
        {PanelField::Width, "3.4e38", 3.4e38f},
        {PanelField::Width, "1e39", 91},
        {PanelField::Width, "-1e39", 91},
        {PanelField::Width, "1e400", 91},
        {PanelField::Width, "1e-50", 0},
        {PanelField::Width, "-40", -40},
        {PanelField::Height, "abc", 0},
        {PanelField::Height, "", 0},
        {PanelField::Height, "1e39x", 55},
        {PanelField::GapY, "1.25", 1.25f},
        {PanelField::GapY, "1e39", 0.5f},
        {PanelField::GapX, "-3", -3},
        {PanelField::GapX, "-1e39", 3},
        // Counts: the nearest whole number, halves to the even one, within 16 bits.
        {PanelField::Col, "2.5", 2},
        {PanelField::Col, "3.5", 4},
        {PanelField::Col, "-2.5", -2},
        {PanelField::Col, "32767", 32767},
        {PanelField::Col, "-32768", -32768},
        {PanelField::Col, "32767.5", 2},
        {PanelField::Col, "99999", 2},
        {PanelField::Col, "1e39", 2},
        {PanelField::Row, "0.5", 0},
        {PanelField::Row, "1.5枚", 2},
        {PanelField::Row, "-32769", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        State st = sheet();
        const State before = st;
        panelChanged(st, c.f, c.text);
        EXPECT_EQ(field(st, c.f), c.stored);
        EXPECT_EQ(st.panel[c.f], c.text);
        // The layout counts as changed even when the value could not be stored.
        EXPECT_EQ(st.flgChange, 1);
        for (PanelField other : AllFields) {
            if (other != c.f) {
                EXPECT_EQ(field(st, other), field(before, other));
                EXPECT_EQ(st.panel[other], "");
            }
        }
    }
}

TEST(SheetPanel, MarginsAreStoredNetOfTheOffsetWhenTheNetValueFits)
{
    // The largest single is 3.4028235e38; its spacing there is about 2.03e31.
    struct Case {
        const char* text;
        float offset;
        double stored;
    } cases[] = {
        {"12.5", 1.5f, 11},
        {"12.5", -1, 13.5},
        {"3.4e38", -1.5f, 3.4e38f},         // the offset is lost in the rounding
        {"3.4e38", -1e38f, 7},              // 4.4e38 overflows
        {"-3.4e38", 1e38f, 7},              // and so does -4.4e38
        {"3.4028235e38", -1e31f, FLT_MAX},  // below half a spacing: still the largest single
        {"3.4028235e38", -2e31f, 7},        // the next spacing up is infinite
        {"-3.4028235e38", 2e31f, 7},
        {"3.4e38", 1e38f, 3.4e38f - 1e38f},  // a positive offset only brings it down
    };
    for (const auto& c : cases) {
        for (PanelField f : {PanelField::TopMargin, PanelField::LeftMargin}) {
            SCOPED_TRACE(std::string(c.text) + " offset " + std::to_string(c.offset));
            State st;
            st.yy0 = st.xx0 = 7;
            st.AdjustY = st.AdjustX = c.offset;
            panelChanged(st, f, c.text);
            EXPECT_EQ(field(st, f), c.stored);
            EXPECT_EQ(st.panel[f], c.text);
        }
    }
}

TEST(SheetPanel, ARefreshShowsTheModelAndStoresItBack)
{
    State st = sheet();
    st.GapY = 0.25f;
    st.WidthLabel = 91.123456f;
    const char* shown[] = {"10", "12.5", "91.12346", "55", "0.25", "3", "2", "5"};
    for (PanelField f : AllFields) {
        EXPECT_EQ(panelFillText(st, f), shown[static_cast<int>(f)]);
    }

    fillPanel(st);
    for (PanelField f : AllFields) {
        EXPECT_EQ(st.panel[f], shown[static_cast<int>(f)]);
    }
    EXPECT_EQ(st.yy0, 8.5f);
    EXPECT_EQ(st.xx0, 13.5f);
    // What is shown is what is stored: seven significant digits.
    EXPECT_EQ(st.WidthLabel, 91.12346f);
    EXPECT_EQ(st.flgChange, 1);
}

TEST(SheetPanel, AMarginBeyondSinglePrecisionUnderAnotherProfileIsShownAndKept)
{
    // Stored net under one profile, shown with the offset of another: 3e38 + 2e38 is no single.
    State st;
    st.yy0 = 3e38f;
    st.AdjustY = 2e38f;
    st.xx0 = -3e38f;
    st.AdjustX = -2e38f;
    EXPECT_EQ(panelFillText(st, PanelField::TopMargin), "5" + std::string(38, '0'));
    EXPECT_EQ(panelFillText(st, PanelField::LeftMargin), "-5" + std::string(38, '0'));
    fillPanel(st);
    EXPECT_EQ(st.yy0, 3e38f);
    EXPECT_EQ(st.xx0, -3e38f);
}

TEST(SheetPanel, SizeCheckWhenTheBoxIsLeft)
{
    struct Case {
        PanelField f;
        const char* text;
        SizeCheck check;
        float stored;  // the card's side afterwards
    } cases[] = {
        {PanelField::Width, "102", SizeCheck::Accepted, 102},
        {PanelField::Width, "102.5", SizeCheck::TooLarge, 91},
        // The number as typed, not as rounded to single precision (102.0 there).
        {PanelField::Width, "102.000001", SizeCheck::TooLarge, 91},
        {PanelField::Width, "1e39", SizeCheck::TooLarge, 91},
        {PanelField::Width, "-1e39", SizeCheck::TooLarge, 91},
        {PanelField::Width, "abc", SizeCheck::NotANumber, 91},
        {PanelField::Width, "", SizeCheck::NotANumber, 91},
        {PanelField::Width, "91mm", SizeCheck::NotANumber, 91},
        {PanelField::Width, " 80 ", SizeCheck::Accepted, 80},
        {PanelField::Width, "1e-50", SizeCheck::Accepted, 0},
        {PanelField::Width, "0", SizeCheck::Accepted, 0},
        {PanelField::Width, "-40", SizeCheck::Accepted, -40},
        {PanelField::Height, "91", SizeCheck::Accepted, 91},
        {PanelField::Height, "91.01", SizeCheck::TooLarge, 55},
        {PanelField::Height, "1e39", SizeCheck::TooLarge, 55},
        {PanelField::Height, "x", SizeCheck::NotANumber, 55},
        {PanelField::Height, "6.3e1", SizeCheck::Accepted, 63},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        State st = sheet();
        EXPECT_EQ(sizeBoxLeft(st, c.f, c.text), c.check);
        EXPECT_EQ(c.f == PanelField::Width ? st.WidthLabel : st.HeightLabel, c.stored);
        EXPECT_EQ(c.f == PanelField::Width ? st.HeightLabel : st.WidthLabel, c.f == PanelField::Width ? 55 : 91);
        EXPECT_EQ(st.flgChange, c.check == SizeCheck::Accepted ? 1 : 0);
    }
}
