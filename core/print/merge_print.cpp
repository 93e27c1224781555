/*
 * Fills a card layout's fields from table rows and prints the result sheet by sheet. The checks
 * gather the field names of both faces and compare them with the table, then test the chosen rows
 * and the sheet count. Printing wraps each face in a view that substitutes the current row's text,
 * and hands the shared sheet printer a callback that picks the row for each slot.
 */
#include "core/print/merge_print.h"

#include <algorithm>

namespace pomelda {

std::vector<std::string> layoutFieldNames(const Document& doc)
{
    std::vector<std::string> names;
    for (const Side side : {Side::Front, Side::Back}) {
        const Face& face = faceOf(doc, side);
        for (int i = 0; i < face.NumStr && static_cast<size_t>(i) < face.DataStr.size(); ++i) {
            const StrItem& s = face.DataStr[static_cast<size_t>(i)];
            if (s.Deleted != 0) {
                continue;
            }
            for (std::string& name : fieldNames(s.Caption)) {
                // The linear search keeps first-seen order, which a set would lose.
                if (std::find(names.begin(), names.end(), name) == names.end()) {
                    names.push_back(std::move(name));
                }
            }
        }
    }
    return names;
}

MergeRun sheetRun(const Document& doc, const MergeRun& run)
{
    MergeRun r = run;
    r.sheetSlots = slotsPerSheet(doc);
    return r;
}

long long mergeSheets(const Document& doc, const MergePrint& merge)
{
    return runSheets(sheetRun(doc, merge.run));
}

std::string mergePrintProblem(const Document& doc, const MergeTable& table, const MergeRun& run)
{
    if (std::string missing = missingColumnsMessage(layoutFieldNames(doc), table); !missing.empty()) {
        return missing;
    }
    // The rows are checked before the sheets are counted from them.
    if (std::string problem = runProblem(run, table.rowCount()); !problem.empty()) {
        return problem;
    }
    if (runSheets(sheetRun(doc, run)) > MaxSheets) {
        return TooManyMergeSheetsMessage;
    }
    return {};
}

std::string MergeCardView::shownText(int i) const
{
    // A string without fields leaves an empty optional here, so later rows skip the parsing and
    // ask the base view directly.
    auto [at, added] = fields_.try_emplace(i);
    if (added) {
        FieldText text(base_.shownText(i));
        if (text.hasFields()) {
            at->second.emplace(std::move(text));
        }
    }
    return at->second ? at->second->forRow(table_, row_) : base_.shownText(i);
}

bool printMergeRun(State& st, PrinterSurface& printer, const CardFaces& faces, PrintProgress& progress,
                   const MergePrint& merge, PrintSides sides, const RunHooks& hooks, bool quiet, int first, int count)
{
    const MergeRun run = sheetRun(st, merge.run);
    const long long all = std::min<long long>(runSheets(run), MaxSheets);
    // An empty run or a start past its end counts as finished, not stopped.
    if (first < 0 || first >= all) {
        return true;
    }
    // With 10 sheets in all and first 8, a count of 5 or of -1 gives 2.
    const int sheets = static_cast<int>(count < 0 ? all - first : std::min<long long>(count, all - first));
    MergeCardView front(faces.front, *merge.table);
    MergeCardView back(faces.back, *merge.table);
    SheetRange range;
    range.first = first;
    range.total = static_cast<int>(all);
    // Captures this function's locals by reference, so the range must not outlive the call.
    range.cardAt = [&](int sheet, int slot, Side side) {
        // A back card is the back of the front card it lies behind.
        const std::optional<size_t> row = runRowAt(run, sheet, side == Side::Back ? backingSlot(st, slot) : slot);
        if (!row) {
            return false;
        }
        (side == Side::Back ? back : front).showRow(*row);
        return true;
    };
    return printSheetRange(st, printer, CardFaces{front, back}, progress, sheets, sides, hooks, quiet, range);
}

}  // namespace pomelda
