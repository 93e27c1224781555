#pragma once
// The batch output of the executable: `pomelda --pdf FILE ...` (see core/shell/batch.h)
// prints a layout into one PDF file on Qt's offscreen platform, with no window and no widget.

#include "core/shell/batch.h"

namespace pomelda {

// Runs the batch output for the parsed command line and returns the exit status: 0 only when
// the PDF file was written. Every message goes to standard error. `argv0` is the program's
// name as started.
int runBatch(const BatchArgs& args, char* argv0);

}  // namespace pomelda
