/*
 * Runs findLine and lineHitTest on small layouts built from plain records, to pin down which line
 * a point hits and by which rule. The table puts points on both sides of the limits: under 40
 * twips from an end on both axes, under 20 from a body. findLine only reports, while lineHitTest
 * returns 2 for an end, 1 for a body and 0 for nothing and also stores what it found in the State,
 * so the calls of the last test build on each other.
 */
#include "core/design/line_hit.h"

#include <gtest/gtest.h>
#include <vector>

using namespace pomelda;

namespace {

// The ends stay in the order given, so a case can run a line upwards or to the left.
LinItem line(float x1, float y1, float x2, float y2, int16_t deleted = 0)
{
    LinItem l;
    l.x1 = x1;
    l.y1 = y1;
    l.x2 = x2;
    l.y2 = y2;
    l.Width = 1;
    l.Deleted = deleted;
    return l;
}

// NumLin is both the next free slot and the count, so a record's index is its place in the vector,
// which the index checks rely on.
State withLines(const std::vector<LinItem>& lines)
{
    State st;
    for (const LinItem& l : lines) {
        ensureElement(st.DataLin, static_cast<size_t>(st.NumLin));
        st.DataLin[static_cast<size_t>(st.NumLin++)] = l;
    }
    return st;
}

const LinItem Flat = line(1000, 1000, 3000, 1000);  // horizontal, 2000 twips

}  // namespace

TEST(LineHit, FindsTheLineTheRulesGive)
{
    using H = LineFound;
    // For slanted lines the distance is taken along one axis, not at right angles to the line.
    // From (1000, 1000) to (3000, 2000) the line passes y = 1500 at x = 2000, so 1519 is 19 away
    // and hits, while 1520 is 20 away and misses. nearEnd tells the second point from the first
    // and is expected false for a body hit or a miss.
    struct Case {
        const char* what;
        std::vector<LinItem> lines;
        TwipsPoint p;
        LineFound::How how;
        int index;
        bool nearEnd;
    } cases[] = {
        // The 40-twip squares around the ends.
        {"39 right and below the end", {Flat}, {3039, 1039}, H::NearEnd, 0, true},
        {"39 left and above the start", {Flat}, {961, 961}, H::NearEnd, 0, false},
        {"40 right of the end, on the extension", {Flat}, {3040, 1000}, H::None, -1, false},
        {"40 below the end", {Flat}, {3000, 1040}, H::None, -1, false},
        {"39 right of the end, 40 below", {Flat}, {3039, 1040}, H::None, -1, false},
        {"far beyond the end, on the extension", {Flat}, {3500, 1000}, H::None, -1, false},
        {"before the start, on the extension", {Flat}, {900, 1000}, H::None, -1, false},
        {"40 short of the end, on the line", {Flat}, {2960, 1000}, H::Horizontal, 0, false},
        // The 20-twip band of a horizontal line.
        {"19 above", {Flat}, {2000, 981}, H::Horizontal, 0, false},
        {"20 above", {Flat}, {2000, 980}, H::None, -1, false},
        {"19 below", {Flat}, {2000, 1019}, H::Horizontal, 0, false},
        {"20 below", {Flat}, {2000, 1020}, H::None, -1, false},
        // A vertical line, ends included in its span.
        {"vertical, 19 right", {line(5000, 3000, 5000, 1000)}, {5019, 2000}, H::Vertical, 0, false},
        {"vertical, 20 left", {line(5000, 3000, 5000, 1000)}, {4980, 2000}, H::None, -1, false},
        {"vertical, 40 beyond its top", {line(5000, 3000, 5000, 1000)}, {5000, 960}, H::None, -1, false},
        // Slanted lines: the distance along the nearer axis.
        {"flat slant, 19 below", {line(1000, 1000, 3000, 2000)}, {2000, 1519}, H::MostlyHorizontal, 0, false},
        {"flat slant, 20 below", {line(1000, 1000, 3000, 2000)}, {2000, 1520}, H::None, -1, false},
        {"flat slant, past its end in x", {line(1000, 1000, 3000, 2000)}, {3050, 2025}, H::None, -1, false},
        {"steep slant, 19 right", {line(1000, 1000, 2000, 3000)}, {1519, 2000}, H::MostlyVertical, 0, false},
        {"steep slant, 20 left", {line(1000, 1000, 2000, 3000)}, {1480, 2000}, H::None, -1, false},
        {"45 degrees counts as steep", {line(1000, 1000, 2000, 2000)}, {1519, 1500}, H::MostlyVertical, 0, false},
        {"45 degrees reversed", {line(2000, 2000, 1000, 1000)}, {1481, 1500}, H::MostlyVertical, 0, false},
        // Crossing lines: the lower index, whichever kind it is.
        {"crossing, horizontal first", {Flat, line(2000, 0, 2000, 2000)}, {2000, 1000}, H::Horizontal, 0, false},
        {"crossing, vertical first", {line(2000, 0, 2000, 2000), Flat}, {2000, 1000}, H::Vertical, 0, false},
        {"the body of 0 over the end of 1",
         {Flat, line(2000, 1010, 2000, 3000)},
         {2000, 1010},
         H::Horizontal,
         0,
         false},
        {"only the second line there", {Flat, line(2000, 0, 2000, 2000)}, {2000, 500}, H::Vertical, 1, false},
        // A line shorter than the end squares: the start wins near both.
        {"short line, near both ends", {line(1000, 1000, 1030, 1000)}, {1015, 1000}, H::NearEnd, 0, false},
        {"short line, near the end only", {line(1000, 1000, 1030, 1000)}, {1060, 1000}, H::NearEnd, 0, true},
        {"a dot", {line(1000, 1000, 1000, 1000)}, {1000, 1000}, H::NearEnd, 0, false},
        // Deleted lines are never found.
        {"deleted", {line(1000, 1000, 3000, 1000, 1)}, {2000, 1000}, H::None, -1, false},
        {"deleted, its end", {line(1000, 1000, 3000, 1000, 1)}, {3000, 1000}, H::None, -1, false},
        {"deleted, a live one below it",
         {line(1000, 1000, 3000, 1000, 1), Flat},
         {2000, 1000},
         H::Horizontal,
         1,
         false},
    };
    for (const Case& c : cases) {
        const State st = withLines(c.lines);
        const LineFound f = findLine(st, c.p);
        EXPECT_EQ(f.how, c.how) << c.what;
        EXPECT_EQ(f.index, c.index) << c.what;
        EXPECT_EQ(f.nearEnd, c.nearEnd) << c.what;
    }
}

// Only the counted lines are examined, however many records the array holds.
TEST(LineHit, LooksOnlyAtCountedLines)
{
    State st = withLines({Flat});
    // The record stays in DataLin and the point lies right on it; only the lowered count keeps it
    // from being found.
    st.NumLin = 0;
    EXPECT_EQ(findLine(st, {2000, 1000}).how, LineFound::None);
}

TEST(LineHit, TheHitTestSetsCurrLinOnlyWhenItFindsALine)
{
    State st = withLines({Flat, line(1000, 2000, 3000, 2000)});
    st.CurrLin = 0;
    EXPECT_EQ(lineHitTest(st, {2990, 2010}), 2);
    EXPECT_EQ(st.CurrLin, 1);
    EXPECT_TRUE(st.flgNearEnd);

    // flgNearEnd still holds the answer of the call before, so it says something about this hit
    // only after a return of 2.
    EXPECT_EQ(lineHitTest(st, {2000, 1010}), 1);
    EXPECT_EQ(st.CurrLin, 0);
    EXPECT_TRUE(st.flgNearEnd) << "a body hit leaves it";

    EXPECT_EQ(lineHitTest(st, {1000, 1030}), 2);
    EXPECT_FALSE(st.flgNearEnd);

    // Both lines are 500 twips away. CurrLin still names the last line hit, so a caller has to go
    // by the returned 0 to know of the miss.
    EXPECT_EQ(lineHitTest(st, {2000, 1500}), 0);
    EXPECT_EQ(st.CurrLin, 0) << "kept when nothing is found";
}
