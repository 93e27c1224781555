/*
 * Checks how a print run lays the rows of a table out on sheets of card slots, and which message
 * stops a run that cannot print. The layout is asked for in both directions, from a slot to its
 * row with runRowAt and from a card to its sheet and slot with runCard, and the two answers must
 * agree.
 */
#include "core/merge/run.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace pomelda;

namespace {

// The rows that the slots of every sheet show, counted from 1 as the user counts them; 0 for an
// empty slot.
std::vector<std::vector<int>> sheetsOf(const MergeRun& run)
{
    std::vector<std::vector<int>> sheets;
    for (long long s = 0; s < runSheets(run); ++s) {
        std::vector<int> slots;
        for (int k = 0; k < run.sheetSlots; ++k) {
            // runRowAt counts rows from 0 and gives nothing for an empty slot; adding 1 leaves 0
            // free to mean empty.
            const std::optional<size_t> row = runRowAt(run, s, k);
            slots.push_back(row ? static_cast<int>(*row) + 1 : 0);
        }
        sheets.push_back(slots);
    }
    return sheets;
}

}  // namespace

TEST(MergeRun, EachSlotTakesTheNextCard)
{
    using Sheets = std::vector<std::vector<int>>;
    // The numbers of a run are first row, last row, cards for each row, start slot and slots on a
    // sheet. Rows count from 1, the start slot from 0.
    struct Case {
        const char* what;
        MergeRun run;
        long long cards;
        Sheets sheets;
    } cases[] = {
        {"12 rows on sheets of 10",
         {1, 12, 1, 0, 10},
         12,
         {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {11, 12, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"10 rows fill one sheet", {1, 10, 1, 0, 10}, 10, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}},
        // The start slot (the fourth, from 0: 3) on the first sheet only, two cards of each row
        // of rows 2 to 7.
        {"start slot 3, 2 each, rows 2-7",
         {2, 7, 2, 3, 10},
         12,
         {{0, 0, 0, 2, 2, 3, 3, 4, 4, 5}, {5, 6, 6, 7, 7, 0, 0, 0, 0, 0}}},
        {"start slot 9, 2 rows", {1, 2, 1, 9, 10}, 2, {{0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"more cards of a row than slots", {3, 4, 5, 0, 4}, 10, {{3, 3, 3, 3}, {3, 4, 4, 4}, {4, 4, 0, 0}}},
        {"one row", {12, 12, 1, 0, 10}, 1, {{12, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"a start slot past the sheet counts as 0", {1, 3, 1, 10, 10}, 3, {{1, 2, 3, 0, 0, 0, 0, 0, 0, 0}}},
        {"a backward range prints nothing", {5, 4, 1, 0, 10}, 0, {}},
        {"a sheet without slots prints nothing", {1, 12, 1, 0, 0}, 12, {}},
    };
    for (const Case& c : cases) {
        // The card count ignores the slots: a sheet without slots still has 12 cards but 0 sheets,
        // which is why the loop below skips such a run.
        EXPECT_EQ(runCards(c.run), c.cards) << c.what;
        EXPECT_EQ(runSheets(c.run), static_cast<long long>(c.sheets.size())) << c.what;
        EXPECT_EQ(sheetsOf(c.run), c.sheets) << c.what;
        // The k-th card lands where the slots show its row.
        for (long long k = 0; c.run.sheetSlots > 0 && k < runCards(c.run); ++k) {
            const MergeCard card = runCard(c.run, k);
            EXPECT_EQ(runRowAt(c.run, card.sheet, card.slot), std::optional<size_t>(card.row)) << c.what << " " << k;
        }
    }
    // The 10,000 rows of a large run, two of each, take 2,000 sheets of 10.
    const MergeRun large{1, 10000, 2, 0, 10};
    EXPECT_EQ(runSheets(large), 2000);
    // 10,000 rows of two make 20,000 cards, so the last is card 19,999 from 0: sheet 1999, slot 9,
    // row 9999.
    const MergeCard last = runCard(large, runCards(large) - 1);
    EXPECT_EQ(last.sheet, 1999);
    EXPECT_EQ(last.slot, 9);
    EXPECT_EQ(last.row, 9999u);
}

// A table without rows gets its own message although its run, 1 to 0, is also a backward range.
// The copies limit is tested on both sides: 32767 passes and 32768 is refused.
TEST(MergeRun, TellsWhyARunCannotPrint)
{
    const std::string range = "印刷する行を1から12までの範囲で、始め・終わりの順に入力してください。";
    const std::string copies = "1行あたりの枚数を1から32767までの数で入力してください。";
    struct Case {
        MergeRun run;
        size_t rows;
        std::string message;
    } cases[] = {
        {{1, 12, 1, 0, 10}, 12, ""},
        {{1, 1, 32767, 0, 10}, 1, ""},
        {{1, 0, 1, 0, 10}, 0, "差し込みファイルに印刷する行がありません。"},
        {{0, 3, 1, 0, 10}, 12, range},
        {{5, 4, 1, 0, 10}, 12, range},
        {{1, 13, 1, 0, 10}, 12, range},
        {{1, 12, 0, 0, 10}, 12, copies},
        {{1, 12, 32768, 0, 10}, 12, copies},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(runProblem(c.run, c.rows), c.message) << c.run.firstRow << "-" << c.run.lastRow;
    }
}
