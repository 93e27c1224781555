#include "core/base/sjis.h"
#include "core/layout/layout_file.h"
#include "core/layout/sheet_panel.h"
#include "support/core_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace pomelda;
using pomelda::test::CoreFixture;

namespace {

struct RoundTrip : CoreFixture {};

// The value box `f` stands for in the model.
float held(const State& s, PanelField f)
{
    switch (f) {
    case PanelField::TopMargin: return s.yy0;
    case PanelField::LeftMargin: return s.xx0;
    case PanelField::GapX: return s.GapX;
    case PanelField::GapY: return s.GapY;
    case PanelField::Col: return s.ColLabel;
    case PanelField::Row: return s.RowLabel;
    default: return s.WidthLabel;
    }
}

}  // namespace

// The check agrees with a real round trip: what it passes reads back as the same value, and what
// it fails does not (a reader that skips the line leaves the sentinel of the state it reads into).
TEST_F(RoundTrip, PanelTextReadsBackAgreesWithTheReader)
{
    struct Case {
        PanelField f;
        std::string text;
        bool readsBack;
    };
    const std::vector<Case> cases = {
        {PanelField::TopMargin, "12", true},
        {PanelField::TopMargin, "12mm", false},
        {PanelField::TopMargin, " 7.5 ", true},
        {PanelField::TopMargin, "", false},
        {PanelField::LeftMargin, "-3", true},
        {PanelField::LeftMargin, "3cm", false},
        {PanelField::GapX, "2.5", true},
        {PanelField::GapY, "0.5mm", false},
        {PanelField::Col, "3", true},
        {PanelField::Col, "3枚", false},
        {PanelField::Row, "", false},
        {PanelField::Row, "4", true},
        // A line break is written as a space, and the line reads as what it then holds.
        {PanelField::TopMargin, "12\r\n", true},
        {PanelField::Col, "3\n上余白=99", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        State s;
        attach(s);
        s.AdjustY = 1.5f;
        s.AdjustX = -1;
        panelChanged(s, c.f, c.text);
        EXPECT_EQ(panelTextReadsBack(s, c.f), c.readsBack);

        State back;
        attach(back);
        back.AdjustY = 1.5f;
        back.AdjustX = -1;
        back.yy0 = back.xx0 = back.GapX = back.GapY = 99;
        back.ColLabel = back.RowLabel = 99;
        std::string bytes;
        ASSERT_TRUE(utf8ToCp932(layoutText(s), bytes));
        loadLayoutLines(back, bytes);
        EXPECT_EQ(held(back, c.f) == held(s, c.f), c.readsBack);
    }
}
