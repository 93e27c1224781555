#include "core/print/composer.h"
#include "core/print/outline.h"
#include "print_fixture.h"

#include <gtest/gtest.h>

using namespace pomelda;
using namespace pomelda::test;
using Kind = RecordedCall::Kind;

namespace {

struct Outline : PrintFixture {
    // A 2 x 5 sheet, margins 10 and 12 mm net of offsets of 1 and 2 mm, gaps 5 and 3 mm.
    Outline()
    {
        st.AdjustY = 1;
        st.AdjustX = 2;
        sheet("10", "12", "91", "55", "2", "5", "5", "3");
    }
    // The four sides of slot `slot` as drawn, in order round the slot from its top-left corner.
    std::vector<RecordedCall> sides(int slot) const
    {
        const auto lines = printer.of(Kind::Line);
        return {lines.begin() + 4 * slot, lines.begin() + 4 * slot + 4};
    }
};

// Worked out by hand: the pre-cut card's corner is the margin less the offset, one pitch (card
// and gap) a column and a row further on.
struct SlotCase {
    int slot;
    float left, top;  // mm
};
constexpr SlotCase Slots[] = {
    {0, 10, 9}, {1, 10 + 96, 9}, {3, 10 + 96, 9 + 58}, {8, 10, 9 + 4 * 58}, {9, 10 + 96, 9 + 4 * 58},
};

}  // namespace

// One rectangle a slot, round its four sides, at the pre-cut card the composer fills, in black
// lines of one printer pixel whatever pen came before; then one page ends, in portrait.
TEST_F(Outline, OneThinRectangleASlotOnOnePage)
{
    printer.setPenWidth(6);
    printer.calls.clear();
    EXPECT_EQ(printOutline(st, printer), 10);

    ASSERT_EQ(printer.of(Kind::Line).size(), 40u);
    ASSERT_EQ(printer.documents().size(), 2u);  // one ended page, nothing after it
    EXPECT_TRUE(printer.documents().back().empty());
    EXPECT_EQ(printer.calls.front().kind, Kind::Portrait);
    EXPECT_EQ(printer.calls.back().kind, Kind::EndDoc);
    for (const RecordedCall& l : printer.of(Kind::Line)) {
        EXPECT_EQ(l.pen, 1) << l.describe();
        EXPECT_EQ(l.color, 0) << l.describe();
    }
    for (const SlotCase& c : Slots) {
        const float x = c.left * TwipPerMm, y = c.top * TwipPerMm;
        const float r = x + 91 * TwipPerMm, b = y + 55 * TwipPerMm;
        const TwipsPoint corners[] = {{x, y}, {r, y}, {r, b}, {x, b}, {x, y}};
        const auto drawn = sides(c.slot);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(drawn[i].from.x, corners[i].x, 0.01f) << "slot " << c.slot << " " << drawn[i].describe();
            EXPECT_NEAR(drawn[i].from.y, corners[i].y, 0.01f) << "slot " << c.slot << " " << drawn[i].describe();
            EXPECT_NEAR(drawn[i].to.x, corners[i + 1].x, 0.01f) << "slot " << c.slot << " " << drawn[i].describe();
            EXPECT_NEAR(drawn[i].to.y, corners[i + 1].y, 0.01f) << "slot " << c.slot << " " << drawn[i].describe();
        }
        // The rectangle the composer places the card's contents from.
        const TwipsRect slot = slotOnPrinter(st, c.slot);
        EXPECT_EQ(drawn[0].from.x, slot.left);
        EXPECT_EQ(drawn[0].from.y, slot.top);
        EXPECT_EQ(drawn[2].from.x, slot.left + slot.width);
        EXPECT_EQ(drawn[2].from.y, slot.top + slot.height);
    }
}

// The profile's scales move every corner about the drawing origin, as they move the cards; the
// pen stays one pixel.
TEST_F(Outline, ThroughTheProfilesScales)
{
    printOutline(st, printer);
    const auto plain = printer.of(Kind::Line);
    printer.calls.clear();
    st.ScaleX = 1.01f;
    st.ScaleY = 0.995f;
    printOutline(st, printer);
    const auto scaled = printer.of(Kind::Line);
    ASSERT_EQ(scaled.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_FLOAT_EQ(scaled[i].from.x, plain[i].from.x * 1.01f);
        EXPECT_FLOAT_EQ(scaled[i].from.y, plain[i].from.y * 0.995f);
        EXPECT_FLOAT_EQ(scaled[i].to.x, plain[i].to.x * 1.01f);
        EXPECT_FLOAT_EQ(scaled[i].to.y, plain[i].to.y * 0.995f);
        EXPECT_EQ(scaled[i].pen, 1);
    }
    EXPECT_EQ(printer.of(Kind::EndDoc).size(), 1u);
}

// A sheet without slots sends nothing at all, not even an empty page.
TEST_F(Outline, ASheetWithoutSlotsPrintsNothing)
{
    for (const char* cols : {"0", "-2"}) {
        sheet("10", "12", "91", "55", cols, "5");
        printer.calls.clear();
        EXPECT_EQ(printOutline(st, printer), 0) << cols;
        EXPECT_TRUE(printer.calls.empty()) << cols;
    }
    sheet("10", "12", "91", "55", "2", "0");
    EXPECT_EQ(printOutline(st, printer), 0);
    EXPECT_TRUE(printer.calls.empty());
}
