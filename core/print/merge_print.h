#pragma once
// A print run from a merge table: each slot of each sheet takes the next card of the run
// (run.h), and every string of either face shows its fields filled from that card's row. The
// cards differ, so each one is drawn in its slot; a string without fields prints the same on
// every card, and is placed, like every string, by the width of the text it prints.

#include "core/merge/fields.h"
#include "core/merge/run.h"
#include "core/merge/table.h"
#include "core/print/print_run.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace pomelda {

// The table of a run and the run's rows, as the number dialog or the command line chose them.
// The run's slots are the sheet's: the print sets them.
struct MergePrint {
    std::shared_ptr<const MergeTable> table;
    MergeRun run;
};

// The names of the fields in the strings of both faces of `doc` (deleted strings left out),
// each once, the front's first.
std::vector<std::string> layoutFieldNames(const Document& doc);

// The run of `merge` on the sheet of `doc`: its slots set to the sheet's.
MergeRun sheetRun(const Document& doc, const MergeRun& run);

// The sheets a run of `merge` takes on the sheet of `doc` (runSheets).
long long mergeSheets(const Document& doc, const MergePrint& merge);

// Why a run from `table` cannot print `doc`: a field that no column names
// (missingColumnsMessage), the rows or the cards a row (runProblem), or more sheets than a run
// prints. Empty when it can.
std::string mergePrintProblem(const Document& doc, const MergeTable& table, const MergeRun& run);

// The message of a run that would take more than MaxSheets sheets.
inline constexpr const char* TooManyMergeSheetsMessage =
    "差し込み印刷の用紙が32767枚を超えます。印刷する行の範囲か1行あたりの枚数を減らしてください。";

// A face of the card as one row of the table shows it: the strings of `base` with their fields
// filled from the row, everything else as `base` has it. Each string's text is taken apart once.
class MergeCardView : public CardView {
public:
    MergeCardView(CardView& base, const MergeTable& table) : base_(base), table_(table) {}

    // The row the card shows, from 0.
    void showRow(size_t row) { row_ = row; }

    TwipsRect card() const override { return base_.card(); }
    ScreenScale screen() const override { return base_.screen(); }
    std::string shownText(int i) const override;
    bool pictureShown(int i) const override { return base_.pictureShown(i); }
    TwipsRect pictureBox(int i) const override { return base_.pictureBox(i); }
    std::shared_ptr<const PixelGrid> picturePixels(int i, int32_t width, int32_t height) override
    {
        return base_.picturePixels(i, width, height);
    }
    std::shared_ptr<const FilePicture> pictureFile(int i) override { return base_.pictureFile(i); }

private:
    CardView& base_;
    const MergeTable& table_;
    size_t row_ = 0;
    // The text of each string taken apart, by its index.
    mutable std::unordered_map<int, std::optional<FieldText>> fields_;
};

// Prints the sheets of the merged run `merge` (all of them, or `count` from sheet `first`, from
// 0): in each slot the card of the row runRowAt gives it, a back card with the row of the front
// slot it backs; the slots the run leaves empty print nothing. The caller has checked the run
// (mergePrintProblem). Returns false when the run was stopped, as printRun does.
bool printMergeRun(State& st, PrinterSurface& printer, const CardFaces& faces, PrintProgress& progress,
                   const MergePrint& merge, PrintSides sides, const RunHooks& hooks, bool quiet = false, int first = 0,
                   int count = -1);

}  // namespace pomelda
