#pragma once
// The print commands as far as they need no window: the sheet settings refreshed from the panel,
// the number of sheets read from the number dialog, the run over every slot of every sheet, and
// the start-slot dialog's miniature of the sheet with its slot choice.

#include "core/base/units.h"
#include "core/layout/model.h"
#include "core/print/composer.h"
#include "core/print/printer_surface.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pomelda {

inline constexpr const char* DiskSpaceMessage = "印刷処理はハードディスクに処理ファイルを作成します。\r\nハードディスク"
                                                "上に十分な空き領域がないとエラーになります。";

// Reads the eight panel texts into the sheet settings (leading numbers; counts rounded half to
// even), works out yy0, xx0, NextX and NextY. Values that do not fit keep the model's.
void refreshSheetFromPanel(State& st);

// Makes `st` a print to a file: a PDF page is the paper itself, drawn from its corner and
// stretched by nothing, so the printer profile's offsets and scales, which tell where a printer
// puts its drawing origin and how it stretches, are left out (0 and 1, the back page's with
// them), and the margins net of them are the panel's own. The file then holds the sheet as the
// print preview shows it.
void leaveOutPrinterOffsets(State& st);

// The prompt of the number dialog in its sheet-count mode: "1面 10枚(2×5)を".
std::string sheetCountPrompt(const Document& st);

// The most sheets one print run prints, from the window and in the batch alike: the run counts
// its sheets in 16 bits.
inline constexpr int MaxSheets = 32767;

// The number of sheets the number box asks for: its leading number, minus 1, rounded half to
// even into 16 bits, plus 1; 0 when that is below 1 or above MaxSheets ("3" 3, "2.5" 3, "1.5" 1,
// "" 0, "-2" 0, "32768" 0).
int sheetsToPrint(std::string_view text);

// The message of a number box that gives no sheets (empty, 0, negative, no number, too many).
inline constexpr const char* NoSheetsMessage = "印刷する枚数を1から32767までの数で入力してください。";

// What a print run shows while it prints, and how it is told to stop.
struct RunHooks {
    // The number dialog's lblCount, before each card: the sheet and the card in it, "1 枚目 (3/10)".
    std::function<void(const std::string&)> sheetCaption;
    std::function<void(const std::string&)> slotCaption;  // the main window's lblMsg(6): "/3", then ""
    // Asked after every card: true ends the run there, the sheet under way ended as a document.
    std::function<bool()> stopRequested = {};
};

// The title of a print of the layout `layout` (its name, "Pomelda" when it has none), and of
// sheet `sheet` of a run of `sheets` ("Card 2/3"): each sheet is a job of its own, and a print
// service that keeps one file a job (cups-pdf) names the file by it.
std::string printTitle(const std::string& layout);
std::string sheetTitle(const std::string& layout, int sheet, int sheets);

// The number dialog's progress: sheet `sheet`, card `card` of `cards` in it ("1 枚目 (3/10)").
std::string sheetProgressCaption(int sheet, int card, int cards);

// The slots of one sheet: columns x rows of the model, none when either is 0 or below, at most
// as many as StartPos can count.
int slotsPerSheet(const Document& st);

// Prints `sheets` sheets: every slot of every sheet through PrnEach, each sheet ending its own
// document. With `quiet` (Enter on the focused 確 定) no orientation is set and no caption is
// shown. The disk-space message is the caller's. A sheet without slots prints nothing, not even
// an empty document (slotsPerSheet tells the caller beforehand). Sets flgTest to 0.
//
// After every card hooks.stopRequested is asked; when it says so, the run stops after that card
// and ends the sheet's document, so that what was sent is a whole page. Returns false when it
// was stopped.
bool printRun(State& st, PrinterSurface& printer, CardView& view, PrintProgress& progress, int sheets,
              const RunHooks& hooks, bool quiet = false);

// Which faces of the card a print puts on paper: the front as every layout prints, the backs
// alone (a second pass of the printed stack through a printer that prints one side), or both.
enum class PrintSides { Front, Back, Both };

// The faces a print of `asked` prints of `doc`: a layout without a back prints its front for
// Both, as it always printed. Back stays Back (the caller says there is nothing to print).
PrintSides sidesOf(const Document& doc, PrintSides asked);

// The card's two faces as the composer reads them, each shown by a view of its own.
struct CardFaces {
    CardView& front;
    CardView& back;
    CardView& of(Side side) const { return side == Side::Back ? back : front; }
};

// The print run of `sides`. Front is printRun. Back prints each sheet's backs on the back page
// (backSlotOnPrinter), a document a sheet. Both prints each sheet's front page and then its back
// page as one document of two pages, front, back, front, back..., asking the printer for
// two-sided printing about the long edge for the run (and giving it back its own after). A stop
// ends the sheet's document where it is, as printRun does.
bool printRun(State& st, PrinterSurface& printer, const CardFaces& faces, PrintProgress& progress, int sheets,
              PrintSides sides, const RunHooks& hooks, bool quiet = false);

// Which sheets of a longer run a print prints, and which of their slots get a card: the run of a
// merge table (merge_print.h), whose cards differ from slot to slot and may leave slots empty.
struct SheetRange {
    int first = 0;  // the sheets before the first one printed, in the whole run
    int total = 0;  // the sheets of the whole run, for the titles; 0 for those printed
    // Asked before each slot of a page (the sheet from 0 in the whole run, the slot, the page's
    // face): false leaves the slot empty; true has the faces ready to print its card.
    std::function<bool(int sheet, int slot, Side side)> cardAt;
};

// The print run of `sides` over `sheets` sheets of `range`, as printRun prints them.
bool printSheetRange(State& st, PrinterSurface& printer, const CardFaces& faces, PrintProgress& progress, int sheets,
                     PrintSides sides, const RunHooks& hooks, bool quiet, const SheetRange& range);

// Whether a print of the card at `slot`, or of every slot of the sheet when `slot` is below 0,
// puts any card on the paper: a card's rectangle on the printer (through the profile's scales)
// that meets the printable area, even in part. Margins or printer offsets that put every card
// off the page would print blank paper and report it as printed; the print commands refuse such
// a print with NoCardOnPaperMessage instead. A sheet without slots has no card to put.
bool anyCardOnPaper(const State& st, PrinterSurface& printer, int slot = -1);
// The same for a print of `sides`, `slot` being the front's slot chosen (its back lands in
// backingSlot on the back page): Both needs a card on either page.
bool anyCardOnPaper(const State& st, PrinterSurface& printer, PrintSides sides, int slot = -1);
inline constexpr const char* NoCardOnPaperMessage =
    "用紙の上に印刷される名刺がありません。\r\n上余白・左余白とプリンタの基準位置を確認してください。";

// A picture item whose file is not there at print time: its number (1 for the first item, as
// the layout file counts it), the file it names, and its face.
struct MissingPicture {
    int item = 0;
    std::string file;
    Side side = Side::Front;
};

// The picture items of the face `side` that the card prints (those `view`, a view of that face,
// shows) whose file is missing: the file the item names, or the placeholder for an item that
// names none, looked for where `pathOf` puts a relative name (by default the program's folder).
// A file that is there but cannot be read is no missing file: the card shows the placeholder.
std::vector<MissingPicture> missingPictures(const State& st, const CardView& view,
                                            const std::function<std::string(const std::string&)>& pathOf = {},
                                            Side side = Side::Front);

// The name of picture item `item` of `side` as the layout file has it: 画像3, 裏画像3.
std::string pictureItemName(int item, Side side);

// The warning shown before such a print, naming each item and its file (the first
// MaxMissingNamed of them, then how many more).
inline constexpr int MaxMissingNamed = 10;
std::string missingPicturesMessage(const std::vector<MissingPicture>& missing);

// The start-slot dialog's miniature: one rectangle a slot, row by row, touching without gaps.
struct Miniature {
    float WidthShp = 0;           // twips
    float HeightShp = 0;          // twips
    std::vector<TwipsRect> Shp1;  // the slot rectangles, slot i at index i
};

// The miniature in a dialog of `dialogWidth` x `dialogHeight` twips, from the panel's columns,
// rows, card width and card height. A sheet with no columns or rows, or a card of no width or
// height, has no slots (nothing divides by zero).
Miniature buildMiniature(const Document& st, float dialogWidth, float dialogHeight);

// The slot a press at `p` (twips of the dialog) chooses, -1 for none; on a shared edge the
// lower-numbered slot. Traced as the dialog traces it, "StartPos = " included; the slot itself
// goes into StartPos through testPrint.
int chooseSlot(const State& st, const Miniature& m, TwipsPoint p);

// The test print of one card at `slot`: StartPos = slot, high print quality, portrait, and
// PrnEach with flgTest 1, so that the card is one page of its own.
void testPrint(State& st, PrinterSurface& printer, CardView& view, PrintProgress& progress, int slot);

// The test print of `sides` for the front's slot `slot`: Front is testPrint; Back prints the back
// card alone in the slot of the back page that backs it (backingSlot), one page; Both prints the
// front card, then its back there, as one document of two pages asked two-sided about the long
// edge. StartPos is `slot` afterwards.
void testPrint(State& st, PrinterSurface& printer, const CardFaces& faces, PrintProgress& progress, int slot,
               PrintSides sides);

}  // namespace pomelda
