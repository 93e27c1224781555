// A print run from a merge table, on the recording surface: each slot gets the next card of the
// run, with its strings' fields filled from its row, a right-aligned string placed by its own
// text's width, the backs with the rows of the fronts they lie behind, and the fields of both
// faces checked before anything prints.
#include "core/merge/table.h"
#include "core/print/merge_print.h"
#include "print_fixture.h"

#include <gtest/gtest.h>

using namespace pomelda;
using namespace pomelda::test;
using Kind = RecordedCall::Kind;

namespace {

struct MergePrinting : PrintFixture {
    MergePrint merge;

    MergePrinting()
    {
        sheetAtOrigin();  // 2 columns, 5 rows
        TableRead read =
            parseTable("氏名,電話\nA,1\nBB,2\nCCC,3\nDDDD,4\nEEEEE,5\nF,6\nG,7\nH,8\nI,9\nJ,10\nK,11\nL,12\n");
        EXPECT_TRUE(read.ok()) << read.error;
        merge.table = std::make_shared<const MergeTable>(std::move(read.table));
        merge.run.lastRow = 12;
    }

    // The texts printed on each document, with the slot each landed in (from its place).
    std::vector<std::vector<std::pair<int, std::string>>> printed(float pitchX = 91 * TwipPerMm + 2 * TwipPerMm,
                                                                  float pitchY = 55 * TwipPerMm + 2 * TwipPerMm)
    {
        std::vector<std::vector<std::pair<int, std::string>>> out;
        for (const auto& doc : printer.documents()) {
            std::vector<std::pair<int, std::string>> texts;
            for (const RecordedCall& c : doc) {
                if (c.kind == Kind::Print && c.text != " ") {
                    const int column = static_cast<int>(std::floor((c.at.x + 10) / pitchX));
                    const int row = static_cast<int>(std::floor((c.at.y + 10) / pitchY));
                    texts.emplace_back(row * 2 + column, c.text);
                }
            }
            if (!texts.empty() || !doc.empty()) {
                out.push_back(texts);
            }
        }
        while (!out.empty() && out.back().empty()) {
            out.pop_back();
        }
        return out;
    }
};

}  // namespace

// Rows 2 to 4, two cards each, from slot 7: three cards on the first sheet, three on the second
// from its first slot; a string without fields prints on every card, and the slots the run
// leaves empty print nothing.
TEST_F(MergePrinting, EachSlotTakesTheNextCard)
{
    addString("{氏名}");
    merge.run = {2, 4, 2, 7, 0};
    ModelCardView view(st);
    EXPECT_EQ(mergeSheets(st, merge), 2);
    printMergeRun(st, printer, CardFaces{view, view}, progress, merge, PrintSides::Front, RunHooks{});
    using P = std::vector<std::pair<int, std::string>>;
    const auto docs = printed();
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[0], (P{{7, "BB"}, {8, "BB"}, {9, "CCC"}}));
    EXPECT_EQ(docs[1], (P{{0, "CCC"}, {1, "DDDD"}, {2, "DDDD"}}));
    EXPECT_EQ(printer.titles, (std::vector<std::string>{"Pomelda 1/2", "Pomelda 2/2"}));
}

// Each card's right-aligned string is measured in its own text: its right edge stays where the
// alignment puts it, whatever the text's length; a fixed string's place is the same everywhere.
TEST_F(MergePrinting, AnAlignedStringIsPlacedByItsOwnText)
{
    StrItem& s = addString("{氏名}様");
    s.AlignType = 2;  // right
    s.AlignDistance = 5;
    addString("Fixed").Left = 3;
    printer.widthRule = [](const std::string& text, const RecordedFont&) { return 100.0f * text.size(); };
    merge.run = {1, 2, 1, 0, 0};
    ModelCardView view(st);
    printMergeRun(st, printer, CardFaces{view, view}, progress, merge, PrintSides::Front, RunHooks{});
    std::vector<float> rightEdges;
    std::vector<float> fixedAt;
    std::vector<std::string> measured;
    for (const RecordedCall& c : printer.calls) {
        if (c.kind == Kind::TextWidth) {
            measured.push_back(c.text);
        }
        if (c.kind == Kind::Print && c.text != " ") {
            (c.text == "Fixed" ? fixedAt : rightEdges).push_back(c.at.x + 100.0f * c.text.size());
        }
    }
    ASSERT_EQ(rightEdges.size(), 2u);
    // Slot 1 lies one pitch to the right of slot 0.
    EXPECT_FLOAT_EQ(rightEdges[1] - rightEdges[0], 93 * TwipPerMm);
    EXPECT_EQ(measured, (std::vector<std::string>{"A様", "Fixed", "BB様", "Fixed"}));
    ASSERT_EQ(fixedAt.size(), 2u);
    EXPECT_FLOAT_EQ(fixedAt[1] - fixedAt[0], 93 * TwipPerMm);
}

// Both faces: each back card shows the row of the front card it lies behind (the columns
// mirrored for the turn of the sheet), on the sheet's back page.
TEST_F(MergePrinting, ABackShowsTheRowOfItsFront)
{
    addString("{氏名}");
    ensureElement(st.otherFace.DataStr, 0);
    st.otherFace.NumStr = 1;
    st.otherFace.DataStr[0].Caption = "{電話}";
    st.otherFace.DataStr[0].FontSize = 10;
    merge.run = {1, 3, 1, 0, 0};
    ModelCardView front(st);
    ModelCardView back(st, {}, {}, Side::Back);
    printMergeRun(st, printer, CardFaces{front, back}, progress, merge, PrintSides::Both, RunHooks{});
    std::vector<std::string> texts;
    for (const RecordedCall& c : printer.calls) {
        if (c.kind == Kind::Print && c.text != " ") {
            texts.push_back(c.text);
        }
        if (c.kind == Kind::NewPage) {
            texts.emplace_back("|");
        }
    }
    // Back slot 0 backs front slot 1 (row 2), back slot 1 front slot 0 (row 1), back slot 3 front
    // slot 2 (row 3); back slot 2 backs the empty front slot 3.
    EXPECT_EQ(texts, (std::vector<std::string>{"A", "BB", "CCC", "|", "2", "1", "3"}));
}

// Before anything prints: every field of either face must be a column, the rows in the table and
// the cards a row in range.
TEST_F(MergePrinting, TheRunIsCheckedFirst)
{
    addString("{部署} {氏名}");
    addString("{部署}").Deleted = 0;
    ensureElement(st.otherFace.DataStr, 1);
    st.otherFace.NumStr = 2;
    st.otherFace.DataStr[0].Caption = "{役職}";
    st.otherFace.DataStr[1].Caption = "{住所}";
    st.otherFace.DataStr[1].Deleted = 1;  // a deleted string prints nothing, and needs no column
    EXPECT_EQ(layoutFieldNames(st), (std::vector<std::string>{"部署", "氏名", "役職"}));
    EXPECT_EQ(mergePrintProblem(st, *merge.table, {1, 12, 1, 0, 0}),
              "「部署」「役職」という列が差し込みファイルにありません");
    st.DataStr[0].Caption = "{氏名}";
    st.DataStr[1].Caption = "{電話}";
    st.otherFace.DataStr[0].Caption = "";
    EXPECT_EQ(mergePrintProblem(st, *merge.table, {1, 12, 1, 0, 0}), "");
    EXPECT_EQ(mergePrintProblem(st, *merge.table, {1, 13, 1, 0, 0}),
              "印刷する行を1から12までの範囲で、始め・終わりの順に入力してください。");
    // 12 rows of 32767 cards on 10 slots: far more sheets than a run prints.
    EXPECT_EQ(mergePrintProblem(st, *merge.table, {1, 12, 32767, 0, 0}),
              "差し込み印刷の用紙が32767枚を超えます。印刷する行の範囲か1行あたりの枚数を減らしてください。");
}
