#pragma once
// The batch output, `pomelda --pdf FILE [--sheets N | --slot K] [LAYOUT]`: a layout printed into
// one PDF file with no window. This is the part that needs no Qt: the command line, a desktop
// that writes its messages to a stream and answers every question No, and the flow that loads
// the program's files and prints. It writes none of them: no Quarn.hst, no layout, no Debug.txt.

#include "core/base/platform.h"
#include "core/layout/model.h"
#include "core/print/composer.h"
#include "core/print/printer_surface.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace pomelda {

inline constexpr const char* BatchUsage = "使い方: pomelda --pdf FILE [--sheets N | --slot K] [LAYOUT]";

// The exit statuses of the batch output.
enum BatchExit : int {
    BatchWritten = 0,       // the PDF file was written
    BatchFailed = 1,        // nothing usable was written: the reason is on the stream
    BatchBadArguments = 2,  // the command line was wrong: the reason and the usage are on the stream
};

// The largest sheet count: the print run counts its sheets in 16 bits.
inline constexpr int MaxBatchSheets = 32767;

struct BatchArgs {
    bool requested = false;  // the command line names --pdf, --sheets or --slot
    std::string pdf;         // FILE as given, relative to the caller's working folder
    int sheets = 1;
    int slot = -1;       // the test print's slot; -1 for a print run of `sheets` sheets
    std::string layout;  // a bare layout name; empty for the one Quarn.hst remembers
    std::string error;   // what is wrong with the command line, empty when nothing is
    bool ok() const { return error.empty(); }
};

// Reads the command line, less the program's name. Options take their value as the next
// argument or after "=" (--sheets 3, --sheets=3). Without --pdf, --sheets or --slot the command
// line is the window program's (Qt's own options), and `requested` is false.
BatchArgs parseBatchArgs(const std::vector<std::string>& args);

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

// Loads what the batch output prints, in st.folder: the layout and profile names that Quarn.hst
// remembers (its debug switch is not applied: the batch output keeps no log), the profile (with
// the usual fall-back to the default one), the layout LAYOUT or the remembered one (with the
// usual fall-back to "Sample" for a remembered one only: a layout named on the command line is
// printed or nothing is), the barcode check, the sheet panel's texts as a refresh of the card
// fills them, and the sheet settings read back from them, as a print command refreshes them.
// Then checks that the slot exists on the sheet. Reports on st.ui. Writes nothing and removes
// nothing.
BatchExit loadForBatch(State& st, const BatchArgs& args);

// Prints what the command line asks for on `printer`: the print run of args.sheets sheets,
// every slot of every sheet, a document a sheet; or the test print of slot args.slot, one card
// on one page. Progress is not shown. The layout must have been loaded by loadForBatch.
void printForBatch(State& st, const BatchArgs& args, PrinterSurface& printer, CardView& view);

}  // namespace pomelda
