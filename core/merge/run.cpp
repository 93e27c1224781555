/*
 * Computes where the cards of a run land, and which row each shows, from the run's numbers alone,
 * with no stored list. runCard goes from card to slot, and runRowAt goes back, bounding the card
 * number by runCards.
 */
#include "core/merge/run.h"

namespace pomelda {
namespace {

long long startOf(const MergeRun& run)
{
    return run.startSlot >= 0 && run.startSlot < run.sheetSlots ? run.startSlot : 0;
}

}  // namespace

long long runCards(const MergeRun& run)
{
    // Checked first because the unsigned subtraction below would wrap for a backward range.
    if (run.firstRow < 1 || run.lastRow < run.firstRow || run.copiesEach < 1) {
        return 0;
    }
    return static_cast<long long>(run.lastRow - run.firstRow + 1) * run.copiesEach;
}

long long runSheets(const MergeRun& run)
{
    const long long cards = runCards(run);
    if (cards == 0 || run.sheetSlots <= 0) {
        return 0;
    }
    // Rounds up: start slot 3, 10 cards and 8 slots give 20 / 8, so 2 sheets.
    return (startOf(run) + cards + run.sheetSlots - 1) / run.sheetSlots;
}

MergeCard runCard(const MergeRun& run, long long k)
{
    // With startSlot 3, sheetSlots 8, firstRow 2 and copiesEach 2, card 5 has place 8: sheet 1,
    // slot 0, row 3.
    const long long place = startOf(run) + k;
    MergeCard c;
    c.sheet = place / run.sheetSlots;
    c.slot = static_cast<int>(place % run.sheetSlots);
    c.row = run.firstRow - 1 + static_cast<size_t>(k / run.copiesEach);
    return c;
}

std::optional<size_t> runRowAt(const MergeRun& run, long long sheet, int slot)
{
    if (run.sheetSlots <= 0 || slot < 0 || slot >= run.sheetSlots || sheet < 0) {
        return std::nullopt;
    }
    // Negative for slots before the start slot on sheet 0.
    const long long k = sheet * run.sheetSlots + slot - startOf(run);
    if (k < 0 || k >= runCards(run)) {
        return std::nullopt;
    }
    return runCard(run, k).row;
}

std::string runProblem(const MergeRun& run, size_t tableRows)
{
    if (tableRows == 0) {
        return "差し込みファイルに印刷する行がありません。";
    }
    if (run.firstRow < 1 || run.lastRow < run.firstRow || run.lastRow > tableRows) {
        return "印刷する行を1から" + std::to_string(tableRows) + "までの範囲で、始め・終わりの順に入力してください。";
    }
    if (run.copiesEach < 1 || run.copiesEach > MaxCopiesEach) {
        return "1行あたりの枚数を1から" + std::to_string(MaxCopiesEach) + "までの数で入力してください。";
    }
    return {};
}

}  // namespace pomelda
