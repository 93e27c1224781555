#pragma once
// The rows of a merge run: each slot of the sheet takes the next card, and the cards follow the
// table's rows, each row printed the same number of times side by side (各N枚), from the first
// row of the chosen range to its last. Only the first sheet starts at the start slot; every
// later sheet starts at its first slot.

#include <cstddef>
#include <optional>
#include <string>

namespace pomelda {

// The most cards of one row a run prints (各N枚).
inline constexpr int MaxCopiesEach = 32767;

struct MergeRun {
    size_t firstRow = 1;  // the first row printed, from 1 for the first row below the names
    size_t lastRow = 0;   // the last row printed, counted the same way; the range includes it
    int copiesEach = 1;   // cards of each row, in slots one after the other
    int startSlot = 0;    // the slot of the first card, from 0 row by row; below 0 or past the
                          // sheet counts as 0
    int sheetSlots = 0;   // the slots of one sheet (columns × rows); not `slots`, which Qt takes
};

// Where the k-th card of a run lands, and which row it shows.
struct MergeCard {
    long long sheet = 0;  // from 0
    int slot = 0;         // from 0, row by row
    size_t row = 0;       // the row's index in the table, from 0 (MergeTable::value)
};

// The cards of a run: the rows of the range times copiesEach; 0 for an empty range.
long long runCards(const MergeRun& run);

// The sheets a run takes (for the number dialog, before it starts); 0 when it has no cards or
// the sheet no slots.
long long runSheets(const MergeRun& run);

// The k-th card of the run, from 0; k must be below runCards and the sheet must have slots.
MergeCard runCard(const MergeRun& run, long long k);

// The row that slot `slot` of sheet `sheet` shows (the table's index, from 0), or nothing for a
// slot the run leaves empty: before the start slot on the first sheet, or after the last card.
std::optional<size_t> runRowAt(const MergeRun& run, long long sheet, int slot);

// Why a run cannot print from a table of `tableRows` rows: no rows, a range outside them or
// backwards, or a count of cards a row that is not 1 to MaxCopiesEach. Empty when it can.
std::string runProblem(const MergeRun& run, size_t tableRows);

}  // namespace pomelda
