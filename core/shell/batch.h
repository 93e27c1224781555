#pragma once
// The batch output, `pomelda --pdf FILE [--sheets N | --slot K] [--sharp-pictures] [LAYOUT]`: a
// layout printed into one PDF file with no window (or, with --calibration-mark, the printer's
// calibration mark; with --outline, the outline of the layout's slots). This is the part that
// needs no Qt: the command line (with --help and --version), a desktop that writes its messages to a stream and answers
// every question No, and the flow that loads the program's files and prints. It writes none of them: no Quarn.hst, no
// layout, no Debug.txt, and it does not seed the data folder.

#include "core/base/platform.h"
#include "core/layout/model.h"
#include "core/print/composer.h"
#include "core/print/merge_print.h"
#include "core/print/print_run.h"
#include "core/print/printer_surface.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace pomelda {

inline constexpr const char* BatchUsage =
    "使い方: pomelda --pdf FILE [--sheets N | --slot K] [--side front|back|both] [--sharp-pictures] "
    "[--merge CSV] [--rows A-B] [--copies-each N] [--start-slot K] [LAYOUT] | "
    "pomelda --pdf FILE "
    "--calibration-mark | pomelda --pdf FILE --outline [LAYOUT]";

// What the window program says, on one line, when there is no display to open it on.
inline constexpr const char* NoDisplayMessage =
    "pomelda: 画面がないのでウィンドウを開けません（DISPLAY も WAYLAND_DISPLAY もありません）。"
    "画面なしで印刷するには PDF 出力を使ってください: pomelda --pdf FILE [LAYOUT]";

// The text of `pomelda --help`, ending with a line break.
std::string helpText();

// Whether the window program has somewhere to show itself: a display named by DISPLAY or
// WAYLAND_DISPLAY, or a Qt platform chosen with QT_QPA_PLATFORM or Qt's option -platform
// (offscreen, say). Each value is the variable's, or null when it is not set; `args` is the
// command line less the program's name.
bool haveDisplay(const char* display, const char* waylandDisplay, const char* qpaPlatform,
                 const std::vector<std::string>& args);

// The exit statuses of the batch output.
enum BatchExit : int {
    BatchWritten = 0,       // the PDF file was written
    BatchFailed = 1,        // nothing usable was written: the reason is on the stream
    BatchBadArguments = 2,  // the command line was wrong: the reason and the usage are on the stream
};

struct BatchArgs {
    bool help = false;       // --help (or -h) anywhere: print the help and do nothing else
    bool version = false;    // --version anywhere (and no --help before it)
    bool requested = false;  // the command line names --pdf, --sheets, --slot, --calibration-mark or --outline
    std::string pdf;         // FILE as given, relative to the caller's working folder
    int sheets = 1;
    int slot = -1;                 // the test print's slot; -1 for a print run of `sheets` sheets
    bool calibrationMark = false;  // the calibration mark alone, on one page, instead of a layout
    bool outline = false;          // the outline of the layout's slots, on one page, instead of its cards
    bool sharpPictures = false;    // --sharp-pictures: pictures from their files at the PDF's resolution
    // --side: the faces printed; both (the default) prints the front alone for a layout without a back
    PrintSides side = PrintSides::Both;
    // --merge CSV: the merge table, in place of the one the layout remembers; relative to the
    // caller's working folder
    std::string merge;
    size_t firstRow = 0;        // --rows A-B: the rows printed, from 1; 0 for every row of the table
    size_t lastRow = 0;         // 0 with firstRow set: to the table's last row
    int copiesEach = 1;         // --copies-each N: cards of each row, side by side
    int startSlot = 0;          // --start-slot K: the slot of the first card, on the first sheet only
    bool mergeOptions = false;  // --rows, --copies-each or --start-slot given
    std::string layout;         // a layout file's path, or a bare layout name; empty for the one Quarn.hst remembers
    std::string profile;        // --profile NAME: a printer profile's name; empty for the one Quarn.hst remembers
    bool layoutIsPath = false;
    std::string error;  // what is wrong with the command line, empty when nothing is
    bool ok() const { return error.empty(); }
};

// A layout on the command line is a file's path when it holds a "/" or ends in ".qrn" in any
// letter case (mine.qrn, ~/cards/mine.QRN, ./mine); anything else is a bare layout name, the
// file name less ".qrn", in the program's folder.
bool isLayoutPath(std::string_view layout);

// Reads the command line, less the program's name. --help and --version win over everything
// else. Options take their value as the next argument or after "=" (--sheets 3, --sheets=3).
// Without --pdf, --sheets, --slot, --calibration-mark, --outline or --sharp-pictures the command
// line is the window program's (Qt's own options), and `requested` is false.
BatchArgs parseBatchArgs(const std::vector<std::string>& args);

// Why the PDF may not be written at `path`: it names something other than a regular file (a
// folder, a FIFO, a device or a socket, after following links), which a new file must never
// replace, or a regular file the user may not write. Empty for a regular file the user may
// write or a name that does not exist yet.
std::string pdfTargetProblem(const std::string& path);

// The desktop of the batch output: every message is written to `out` as one line (line breaks
// within it kept), prefixed "pomelda: "; a question is written the same way and answered No;
// ending the program is left to the state, which records it.
class StreamPlatform : public Platform {
public:
    explicit StreamPlatform(std::ostream& out) : out_(out) {}
    void msgBox(const std::string& text) override;
    bool askYesNo(const std::string& text) override;
    void endProgram() override {}

private:
    std::ostream& out_;
};

// Where the batch output reads from besides the program's folder (st.folder), which it never
// creates or seeds and which may not exist at all on a first run.
struct BatchSources {
    std::string shippedFolder;  // the installed shipped files, read where the program's folder lacks one
    std::string layoutFolder;   // set by loadForBatch: the folder of the layout file it read

    // The file `name` + `ext` as the batch reads it: the program's folder's own (the extension
    // in any letter case), else the installed copy when it is one of the shipped files. Empty
    // when there is neither. A file of the user's is never passed over, even one that cannot be
    // read.
    std::string programFile(const State& st, const std::string& name, const std::string& ext) const;
    // The folder whose Msgbox02.ico is the placeholder: the program's folder when it has one.
    std::string placeholderFolder(const State& st) const;
    // The path of the picture file an item names (not empty): an absolute name as it stands, a
    // relative one beside the layout file when it is there, else in the program's folder; the
    // placeholder's name, when neither has it, among the installed shipped files.
    std::string picturePath(const State& st, const std::string& name) const;
};

// Loads what the batch output prints, in st.folder, as quietly as a run that succeeds must be
// (for the calibration mark, the remembered names and the profile alone):
// - the layout and profile names that Quarn.hst remembers (its debug switch is not applied: the
//   batch output keeps no log); without a Quarn.hst, or with empty names, "Sample" and the
//   default profile, without a word;
// - the profile, falling back to the default one with the usual message when the remembered
//   one is missing; a profile named by --profile is read or nothing is printed (a name the
//   profile chooser would not take, or one with no file, is told);
// - the layout: a file by its path (args.layoutIsPath, absolute or relative to the current
//   folder), a bare name from the program's folder, or the remembered one, which alone falls
//   back to "Sample" with the usual message (a layout named on the command line is printed or
//   nothing is);
// - the barcode check, the sheet panel's texts as a refresh of the card fills them, and the
//   sheet settings read back from them, as a print command refreshes them;
// - the sheet's slots: a sheet without any (slotsPerSheet) prints nothing, and --slot must name
//   one of them.
// Shipped files missing from the program's folder are read from sources.shippedFolder. Reports
// on st.ui. Writes nothing and removes nothing.
BatchExit loadForBatch(State& st, const BatchArgs& args, BatchSources& sources);

// Names on st.ui each picture file the printed card shows that is not there (the card shows only
// an empty frame for it, and the print has nothing of it), once, with the numbers of the picture
// items that name it. Nothing else changes: the run prints on.
// `view` shows the face `side`, whose items are named as the layout file names them (裏画像 on
// the back).
void reportMissingPictures(const State& st, const BatchSources& sources, const CardView& view, Side side = Side::Front);

// Prints what the command line asks for on `printer`: the print run of args.sheets sheets,
// every slot of every sheet, a document a sheet; or the test print of slot args.slot, one card
// on one page; or the calibration mark of ﾌﾟﾘﾝﾀ設定, alone on one page; or the outline of every slot
// of the sheet, on one page. Progress is not shown. The layout must have been loaded by
// loadForBatch. False, with the reason on st.ui and nothing drawn, when no card of it would land
// on the paper (anyCardOnPaper). The faces are args.side's (sidesOf): `back` shows the back of
// the card, and is needed only for a layout that has one; --side back of a layout without one
// prints nothing and says so.
bool printForBatch(State& st, const BatchArgs& args, PrinterSurface& printer, CardView& view, CardView* back = nullptr,
                   const MergePrint* merge = nullptr);

// The merge table of a print of the layout loaded (args.merge, else the one the layout
// remembers, read from its folder) and the run's rows; none for a print without a table (or for
// the mark and the outline, which print no card). False, with the one message on st.ui, when
// the table cannot be read or the run cannot print from it (mergePrintProblem): nothing is then
// printed.
bool mergeForBatch(const State& st, const BatchArgs& args, const BatchSources& sources,
                   std::optional<MergePrint>& merge);

// The message of --side back for layout `layout`, which has no back.
std::string noBackMessage(const std::string& layout);

}  // namespace pomelda
