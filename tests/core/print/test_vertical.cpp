// Strings written top to bottom (縦書き): the layout file's two flags, written only when on and
// read as ON or nothing; the rule of which characters stand upright, which are turned and which
// stand side by side; and the composer handing such a string to the printer as one, placed by
// its column's width, with a surface that cannot shape it still stacking its characters.
#include "core/design/alignment.h"
#include "core/layout/layout_file.h"
#include "core/print/vertical_runs.h"
#include "print_fixture.h"

#include <gtest/gtest.h>

using namespace pomelda;
using namespace pomelda::test;
using Kind = RecordedCall::Kind;

namespace {

struct Vertical : PrintFixture {
    Vertical()
    {
        st.XNameQrn = "Foo";
        st.WidthLabel = 91;
        st.HeightLabel = 55;
    }
    std::vector<std::string> written() { return WriteXX(st) ? dir.readSjis("Foo.qrn") : std::vector<std::string>{}; }
};

// A surface that knows nothing of vertical text: it keeps the printer surface's own fallback.
struct Plain : RecordingSurface {
    void printVertical(const std::string& text, bool upright) override { PrinterSurface::printVertical(text, upright); }
    float verticalWidth(const std::string& text, bool upright) override
    {
        return PrinterSurface::verticalWidth(text, upright);
    }
};

}  // namespace

TEST_F(Vertical, FlagsAreWrittenOnlyWhenOnAndReadBack)
{
    StrItem& across = addString("山田太郎");
    across.Top = 5;
    const std::vector<std::string> before = written();
    ASSERT_EQ(before.size(), 8u + 13);
    for (const std::string& line : before) {
        EXPECT_EQ(line.find("縦書き"), std::string::npos) << line;
        EXPECT_EQ(line.find("縦中横"), std::string::npos) << line;
    }

    st.DataStr[0].Vertical = -1;
    StrItem& numbers = addString("12月");
    numbers.Vertical = -1;
    numbers.UprightNumbers = -1;
    // The back's strings share the table.
    ensureElement(st.otherFace.DataStr, 0);
    st.otherFace.DataStr[0].Caption = "裏";
    st.otherFace.DataStr[0].Vertical = -1;
    st.otherFace.NumStr = 1;
    const std::vector<std::string> lines = written();
    ASSERT_EQ(lines.size(), 8u + 14 + 15 + 14);
    // After the fields every string has, in the table's order.
    EXPECT_EQ(lines[8 + 12], "文字列1基準位置からの距離=0");
    EXPECT_EQ(lines[8 + 13], "文字列1縦書き=ON");
    EXPECT_EQ(lines[8 + 14 + 13], "文字列2縦書き=ON");
    EXPECT_EQ(lines[8 + 14 + 14], "文字列2縦中横=ON");
    EXPECT_EQ(lines.back(), "裏文字列1縦書き=ON");

    const State saved = st;
    ASSERT_TRUE(ReadXX(st));
    EXPECT_EQ(st.NumStr, 2);
    EXPECT_EQ(st.DataStr[0], saved.DataStr[0]);
    EXPECT_EQ(st.DataStr[1].Vertical, -1);
    EXPECT_EQ(st.DataStr[1].UprightNumbers, -1);
    EXPECT_EQ(st.otherFace.DataStr[0].Vertical, -1);
    EXPECT_EQ(st.otherFace.DataStr[0].UprightNumbers, 0);
}

// Only ON (its blanks trimmed, as every value's are) sets the flag; any other value reads as off,
// and the rest of the string and the file read as they would without the line.
TEST_F(Vertical, AnyOtherValueReadsAsOff)
{
    const struct {
        const char* value;
        int16_t read;
    } cases[] = {{"ON", -1}, {" ON ", -1}, {"on", 0}, {"On", 0},   {"OFF", 0},
                 {"-1", 0},  {"1", 0},     {"", 0},   {"ＯＮ", 0}, {"ONE", 0}};
    for (const auto& c : cases) {
        st = State{};
        attach(st);
        for (const std::string& line : {std::string("文字列1内容=縦"), std::string("文字列1縦書き=") + c.value,
                                        std::string("文字列1縦中横=") + c.value, std::string("文字列1上余白=4")}) {
            setPara(st, line);
        }
        EXPECT_EQ(st.NumStr, 1) << c.value;
        EXPECT_EQ(st.DataStr[0].Vertical, c.read) << c.value;
        EXPECT_EQ(st.DataStr[0].UprightNumbers, c.read) << c.value;
        EXPECT_EQ(st.DataStr[0].Caption, "縦") << c.value;
        EXPECT_FLOAT_EQ(st.DataStr[0].Top, 4) << c.value;
    }
}

TEST(VerticalRuns, EachCharacterStandsAsJapaneseSettingHasIt)
{
    using K = VerticalRunKind;
    const struct {
        const char* text;
        bool uprightNumbers;
        std::vector<VerticalRun> runs;
    } cases[] = {
        {"縦書きー「」、。", false, {{K::Upright, 0, 8}}},
        {"TEL 03", false, {{K::Turned, 0, 6}}},
        {"山田TEL", false, {{K::Upright, 0, 2}, {K::Turned, 2, 5}}},
        // Side by side: one or two digits, not three; only with the option.
        {"12月", false, {{K::Turned, 0, 2}, {K::Upright, 2, 3}}},
        {"12月3日", true, {{K::SideBySide, 0, 2}, {K::Upright, 2, 3}, {K::SideBySide, 3, 4}, {K::Upright, 4, 5}}},
        {"03-1234", true, {{K::SideBySide, 0, 2}, {K::Turned, 2, 7}}},
        // Two numbers side by side in a row are one run, cut into cells by the text's digits.
        {"1 2", true, {{K::SideBySide, 0, 1}, {K::Turned, 1, 2}, {K::SideBySide, 2, 3}}},
        // Full-width forms and the signs Japanese setting keeps upright.
        {"ＴＥＬ１２", true, {{K::Upright, 0, 5}}},
        {"×…©", false, {{K::Upright, 0, 3}}},
        {"a—b", false, {{K::Turned, 0, 3}}},
        {"", true, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(verticalRuns(codePoints(c.text), c.uprightNumbers), c.runs) << c.text;
    }
    EXPECT_EQ(verticalCells("12月 3", true), (std::vector<std::string>{"12", "月", " ", "3"}));
    EXPECT_EQ(codePoints("a\xFF縦"), U"a\uFFFD縦");
}

// A free vertical string prints where a string across would, as one call with its flags; an
// aligned one is placed by its column's width, not by the width of its text laid across.
TEST_F(Vertical, TheComposerPrintsTheColumnWhereTheStringStands)
{
    sheetAtOrigin();
    StrItem& free = addString("縦書き");
    free.Left = 10;
    free.Top = 5;
    free.Vertical = -1;
    StrItem& right = addString("TEL 12");
    right.Vertical = -1;
    right.UprightNumbers = -1;
    right.AlignType = AlignRight;
    right.AlignDistance = 2;
    print();
    const std::vector<RecordedCall> down = printer.of(Kind::PrintVertical);
    ASSERT_EQ(down.size(), 2u);
    EXPECT_EQ(down[0].text, "縦書き");
    EXPECT_FALSE(down[0].uprightNumbers);
    EXPECT_FLOAT_EQ(down[0].at.x, 10 * 56.7f);
    EXPECT_FLOAT_EQ(down[0].at.y, 5 * 56.7f);
    EXPECT_EQ(down[0].font.name, "IPAGothic");
    EXPECT_EQ(down[1].text, "TEL 12");
    EXPECT_TRUE(down[1].uprightNumbers);
    // The card's right edge less 2 mm and one column (the recording surface's 100 twips).
    const float cardLeft = 120 - 200;
    EXPECT_NEAR(down[1].at.x, cardLeft + 91 * 56.7f - (100 + 2 * 56.7f), 0.01f);
    // Neither is printed across; only the fixed blanks are.
    for (const RecordedCall& c : printer.of(Kind::Print)) {
        EXPECT_EQ(c.text, " ");
    }
    EXPECT_EQ(printer.of(Kind::VerticalWidth).size(), 2u);
    EXPECT_TRUE(printer.of(Kind::TextWidth).empty());
}

TEST_F(Vertical, ASurfaceThatCannotShapeItStacksTheCharacters)
{
    Plain plain;
    plain.setFont("IPAGothic", 10, false, false);
    plain.setCurrentX(300);
    plain.setCurrentY(1000);
    plain.printVertical("縦12月", true);
    const std::vector<RecordedCall> lines = plain.of(Kind::Print);
    ASSERT_EQ(lines.size(), 3u);
    const char* cells[] = {"縦", "12", "月"};
    // Each cell one below the other at the column's edge, as far apart as it is wide.
    const float at[] = {1000, 1100, 1300};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(lines[k].text, cells[k]);
        EXPECT_FLOAT_EQ(lines[k].at.x, 300);
        EXPECT_FLOAT_EQ(lines[k].at.y, at[k]);
    }
    EXPECT_FLOAT_EQ(plain.verticalWidth("縦12月", true), 200);
    EXPECT_FLOAT_EQ(plain.verticalWidth("縦12月", false), 100);
}
