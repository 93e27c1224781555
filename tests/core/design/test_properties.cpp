// The property dialog's rules: the position boxes' check, what 確定 makes of each kind of item
// (moves in millimetres or twips, a line's length in its four cases, the thickness, a string's
// text and font), the thickness spinner and the traces.

#include "core/base/units.h"
#include "core/design/properties.h"
#include "support/core_fixture.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace pomelda;

namespace {

struct Properties : test::CoreFixture {};

LinItem line(float x1, float y1, float x2, float y2, int16_t width = 1)
{
    LinItem l;
    l.x1 = x1;
    l.y1 = y1;
    l.x2 = x2;
    l.y2 = y2;
    l.Width = width;
    l.Color = 0x0000FF;
    return l;
}

}  // namespace

// Every close checks both position boxes as whole numbers, the right-hand box first.
TEST(PropertyRules, ThePositionBoxesMustHoldNumbers)
{
    struct Case {
        const char* right;
        const char* down;
        std::optional<PropertyBox> bad;
    } cases[] = {
        {"0", "0", std::nullopt},         {"-2", "3.5", std::nullopt},      {"1e2", ".5", std::nullopt},
        {"", "0", PropertyBox::Right},    {"0", "", PropertyBox::Down},     {"abc", "", PropertyBox::Right},
        {"1mm", "0", PropertyBox::Right}, {"0", "1e40", PropertyBox::Down},  // beyond single precision
    };
    for (const Case& c : cases) {
        const PositionCheck check = checkPositionBoxes(c.right, c.down);
        EXPECT_EQ(check.offsets.has_value(), !c.bad) << c.right << " / " << c.down;
        if (c.bad) {
            EXPECT_EQ(check.bad, *c.bad) << c.right << " / " << c.down;
        }
    }
    const PositionCheck ok = checkPositionBoxes("-2", "3.5");
    EXPECT_EQ(ok.offsets->right, -2.0f);
    EXPECT_EQ(ok.offsets->down, 3.5f);
}

// R = -2, D = 3: a string moves in millimetres, a picture and a line by -113.4 and +170.1 twips.
TEST(PropertyRules, EachKindMovesInItsOwnUnit)
{
    const Offsets move{-2, 3};
    StrItem s;
    s.Left = 10.5f;
    s.Top = 20;
    const StrItem moved = committedString(s, {move, "", "", 10, false, false});
    EXPECT_EQ(moved.Left, 8.5f);
    EXPECT_EQ(moved.Top, 23.0f);

    PicItem p;
    p.Left = 1000;
    p.Top = 500;
    p.Width = 600;
    p.Height = 400;
    p.Name = "logo.png";
    const PicItem pm = committedPicture(p, move);
    EXPECT_FLOAT_EQ(pm.Left, 1000 - 113.4f);
    EXPECT_FLOAT_EQ(pm.Top, 500 + 170.1f);
    EXPECT_EQ(pm.Width, 600.0f);
    EXPECT_EQ(pm.Height, 400.0f);
    EXPECT_EQ(pm.Name, "logo.png");

    const State st;
    const LinItem lm = committedLine(line(1000, 1000, 3000, 1000), {move, 0, true, 1}, st);
    EXPECT_FLOAT_EQ(lm.x1, 1000 - 113.4f);
    EXPECT_FLOAT_EQ(lm.x2, 3000 - 113.4f);
    EXPECT_FLOAT_EQ(lm.y1, 1000 + 170.1f);
    EXPECT_FLOAT_EQ(lm.y2, 1000 + 170.1f);
}

// The end point moves along the line and the start stays: the Part's worked numbers, both
// directions of each case, and a shortening past the start.
TEST(PropertyRules, ALineGetsLongerOrShorterAtItsEnd)
{
    struct Case {
        const char* what;
        LinItem from;
        float length;
        bool longer;
        TwipsPoint end;
    } cases[] = {
        {"vertical, up, longer", line(200, 900, 200, 600), 5, true, {200, 316.5f}},
        {"vertical, up, shorter", line(200, 900, 200, 600), 5, false, {200, 883.5f}},
        {"vertical, down, longer", line(200, 600, 200, 900), 5, true, {200, 1183.5f}},
        {"a single point, longer", line(200, 600, 200, 600), 5, true, {200, 883.5f}},
        {"a single point, shorter", line(200, 600, 200, 600), 5, false, {200, 316.5f}},
        {"horizontal, right, longer", line(1000, 1000, 3000, 1000), 10, true, {3567, 1000}},
        {"horizontal, left, longer", line(3000, 1000, 1000, 1000), 10, true, {433, 1000}},
        {"horizontal, past the start", line(1000, 1000, 1100, 1000), 5, false, {816.5f, 1000}},
        {"oblique, longer", line(100, 100, 400, 500), 10, true, {740.2f, 953.6f}},
        {"oblique, shorter", line(100, 100, 400, 500), 10, false, {59.8f, 46.4f}},
    };
    const State st;
    for (const Case& c : cases) {
        const LinItem l = committedLine(c.from, {{}, c.length, c.longer, 1}, st);
        EXPECT_EQ(l.x1, c.from.x1) << c.what;
        EXPECT_EQ(l.y1, c.from.y1) << c.what;
        EXPECT_NEAR(l.x2, c.end.x, 0.001) << c.what;
        EXPECT_NEAR(l.y2, c.end.y, 0.001) << c.what;
    }
    // The oblique line keeps its direction and grows by 10 mm, 567 twips.
    const LinItem grown = committedLine(line(100, 100, 400, 500), {{}, 10, true, 1}, st);
    EXPECT_NEAR(lineLengthMm(grown), 500 / TwipPerMm + 10, 1e-4);
    EXPECT_NEAR((grown.y2 - grown.y1) / (grown.x2 - grown.x1), 4.0 / 3, 1e-6);
    // The move comes first, the length from the moved ends.
    const LinItem both = committedLine(line(200, 900, 200, 600), {{1, -1}, 5, true, 1}, st);
    EXPECT_FLOAT_EQ(both.x1, 200 + TwipPerMm);
    EXPECT_FLOAT_EQ(both.y1, 900 - TwipPerMm);
    EXPECT_FLOAT_EQ(both.x2, 200 + TwipPerMm);
    EXPECT_FLOAT_EQ(both.y2, 600 - TwipPerMm - 5 * TwipPerMm);
}

// 確定 gives a line its thickness and keeps its colour and the fields kept for the file.
TEST(PropertyRules, ALineTakesItsThickness)
{
    LinItem l = line(0, 0, 100, 0, 2);
    l.AlignType = 1;
    l.AlignDistance = 4;
    const State st;
    const LinItem n = committedLine(l, {{}, 0, true, 7}, st);
    EXPECT_EQ(n.Width, 7);
    EXPECT_EQ(n.Color, l.Color);
    EXPECT_EQ(n.AlignType, 1);
    EXPECT_EQ(n.AlignDistance, 4.0f);
    EXPECT_EQ(n.x2, 100.0f);

    struct Case {
        const char* text;
        std::optional<int16_t> width;
    } cases[] = {{"1", 1},
                 {"99", 99},
                 {"2.5", 2},
                 {"1.5", 2},
                 {"7x", 7},
                 {"0", std::nullopt},
                 {"-1", std::nullopt},
                 {"", std::nullopt},
                 {"ab", std::nullopt},
                 {"1e3", std::nullopt},
                 {"0.5", std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_EQ(readThickness(c.text), c.width) << c.text;
    }
}

// The text box's text and font become the string's; the size is rounded half to even.
TEST(PropertyRules, AStringTakesItsTextAndFont)
{
    StrItem s;
    s.Caption = "山田";
    s.FontName = "ＭＳ ゴシック";
    s.FontSize = 10;
    s.Width = 12.25f;
    s.Color = 255;
    s.AlignType = 2;
    s.AlignDistance = 5;
    struct Case {
        double size;
        int16_t stored;
    } cases[] = {{10.5, 10}, {11.5, 12}, {9.75, 10}, {12, 12}};
    for (const Case& c : cases) {
        const StrItem n = committedString(s, {{}, "山田 花子", "IPAMincho", c.size, true, true});
        EXPECT_EQ(n.FontSize, c.stored) << c.size;
        EXPECT_EQ(n.Caption, "山田 花子");
        EXPECT_EQ(n.FontName, "IPAMincho");
        EXPECT_EQ(n.FontBold, -1);
        EXPECT_EQ(n.FontItalic, -1);
        // The width is the caller's to measure; colour and alignment stay.
        EXPECT_EQ(n.Width, 12.25f);
        EXPECT_EQ(n.Color, 255);
        EXPECT_EQ(n.AlignType, 2);
        EXPECT_EQ(n.AlignDistance, 5.0f);
    }
    EXPECT_EQ(committedString(s, {{}, "", "x", 10, false, false}).FontBold, 0);
    EXPECT_TRUE(showsPlaceholder(committedString(s, {{}, "", "x", 10, false, false})));
    StrItem deleted;
    deleted.Deleted = 1;
    EXPECT_FALSE(showsPlaceholder(deleted)) << "a deleted string shows nothing at all";
    EXPECT_FALSE(showsPlaceholder(s));
}

TEST(PropertyRules, LengthsAndTheSpinner)
{
    EXPECT_EQ(lineLengthMm(line(200, 600, 200, 600)), 0.0f);
    EXPECT_FLOAT_EQ(lineLengthMm(line(200, 900, 200, 600)), 300 / TwipPerMm);
    EXPECT_FLOAT_EQ(lineLengthMm(line(3000, 10, 1000, 10)), 2000 / TwipPerMm);
    EXPECT_FLOAT_EQ(lineLengthMm(line(100, 100, 400, 500)), 500 / TwipPerMm);
    EXPECT_EQ(readLength("2.5mm"), 2.5f);
    EXPECT_EQ(readLength(""), 0.0f);
    EXPECT_EQ(readLength("-3e38"), -3e38f);
    EXPECT_EQ(readLength("1e39"), std::nullopt) << "beyond a single";
    EXPECT_EQ(readLength("-1e39"), std::nullopt);

    struct Case {
        const char* text;
        std::optional<std::string> up, down;
    } cases[] = {
        {"99", std::nullopt, "98"}, {"1", "2", std::nullopt}, {"ab", "1", std::nullopt},
        {"", "1", std::nullopt},    {"5", "6", "4"},          {"2.5", "3", "1"},
        {"-5", "-4", std::nullopt}, {"98", "99", "97"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(spinUp(c.text), c.up) << c.text;
        EXPECT_EQ(spinDown(c.text), c.down) << c.text;
    }
}

// The oblique case traces its working values; the other cases and the moves trace nothing. A
// delete names the item and its kind's count.
TEST_F(Properties, TheTraces)
{
    st.dbg.start(dir.file("Debug.txt"));
    committedLine(line(100, 100, 400, 500), {{}, 10, true, 1}, st);
    committedLine(line(200, 900, 200, 600), {{}, 5, false, 1}, st);
    committedLine(line(100, 100, 400, 500), {{}, 10, false, 1}, st);
    EXPECT_TRUE(lengthFits(line(100, 100, 400, 500), {{}, 10, true, 1})) << "the check traces nothing";
    traceDelete(st, {ItemType::String, 2}, 5);
    traceDelete(st, {ItemType::Picture, 0}, 1);
    traceDelete(st, {ItemType::Line, 3}, 4);
    const std::vector<std::string> expected = {
        "\"DBG0\"",
        "\"DataLin(SelectedLin).x2(1) = 400\"",
        "\"DataLin(SelectedLin).x2(1) = 400\"",
        "\"LenLineA = 500, LenLineB = 400, LenLineC = 300\"",
        "\"LenLineA2 = 10, LenLineB2 = 8, LenLineC2 = 6\"",
        "\"optLen(0).Value = True\"",
        "\"DataLin(SelectedLin).x2(2) = 740.2\"",
        "\"DataLin(SelectedLin).x2(1) = 400\"",
        "\"DataLin(SelectedLin).x2(1) = 400\"",
        "\"LenLineA = 500, LenLineB = 400, LenLineC = 300\"",
        "\"LenLineA2 = 10, LenLineB2 = 8, LenLineC2 = 6\"",
        "\"optLen(0).Value = False\"",
        "\"DataLin(SelectedLin).x2(2) = 59.799988\"",
        "\"SelectedStr = 2, NumStr = 5\"",
        "\"SelectedPic = 0, NumPic = 1\"",
        "\"SelectedLin = 3, NumLin = 4\"",
    };
    EXPECT_EQ(dir.readSjis("Debug.txt"), expected);
}

// A caption holds one line: each CR LF, CR and LF is one space, whatever surrounds it.
TEST(PropertyRules, ACaptionHoldsOneLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"株式会社サンプル\n上余白=99", "株式会社サンプル 上余白=99"},
        {"株式会社サンプル\r\n上余白=99", "株式会社サンプル 上余白=99"},
        {"株式会社サンプル\r上余白=99", "株式会社サンプル 上余白=99"},
        {"a\n\nb", "a  b"},
        {"a\r\r\nb", "a  b"},
        {"a\n\rb", "a  b"},
        {"\r\n", " "},
        {"末尾\r", "末尾 "},
        {"一行", "一行"},
        {"", ""},
    };
    StrItem s;
    for (const auto& [typed, caption] : cases) {
        EXPECT_EQ(committedString(s, {{}, typed, "", 10, false, false}).Caption, caption) << typed;
    }
    EXPECT_EQ(captionTooLongMessage(40000), "文字列が長すぎます（40000文字）。32767文字以内にしてください");
}

// A move or a length that would carry a coordinate beyond a single is refused, naming its box:
// a string's place in millimetres and on the card in twips (200 + 56.7 x Left), a picture's
// corner, a line's end points.
TEST(PropertyRules, PlacesMustStayFinite)
{
    StrItem s;
    s.Left = 10;
    s.Top = 20;
    PicItem p;
    p.Left = 1000;
    p.Top = 500;
    const LinItem l = line(200, 900, 200, 600);
    struct Case {
        Offsets move;
        std::optional<PropertyBox> string, picture, line;
    } cases[] = {
        {{-2, 3}, std::nullopt, std::nullopt, std::nullopt},
        {{1e30f, -1e30f}, std::nullopt, std::nullopt, std::nullopt},
        {{1e37f, 0}, PropertyBox::Right, PropertyBox::Right, PropertyBox::Right},  // 5.67e38 twips
        {{0, -1e37f}, PropertyBox::Down, PropertyBox::Down, PropertyBox::Down},
        {{1e38f, 1e38f}, PropertyBox::Right, PropertyBox::Right, PropertyBox::Right},
        {{3.4e38f, 0}, PropertyBox::Right, PropertyBox::Right, PropertyBox::Right},  // the mm themselves
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unplaceable(s, c.move), c.string) << c.move.right << ", " << c.move.down;
        EXPECT_EQ(unplaceable(p, c.move), c.picture) << c.move.right << ", " << c.move.down;
        EXPECT_EQ(unplaceable(l, c.move), c.line) << c.move.right << ", " << c.move.down;
    }

    // The length, for each of the four cases, longer and shorter.
    for (const LinItem& k : {line(200, 900, 200, 600), line(1000, 3000, 3000, 3000), line(100, 100, 400, 500),
                             line(600, 2500, 600, 2500)}) {
        for (const bool longer : {true, false}) {
            EXPECT_TRUE(lengthFits(k, {{}, 1e30f, longer, 1}));
            EXPECT_FALSE(lengthFits(k, {{}, 1e38f, longer, 1})) << k.x2 << ", " << k.y2;
            EXPECT_FALSE(lengthFits(k, {{}, -1e38f, longer, 1})) << k.x2 << ", " << k.y2;
        }
    }
}
