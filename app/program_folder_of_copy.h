#pragma once
// The program's folder of this copy of the executable, for the window program and the batch
// output alike.

#include "core/shell/program_folder.h"

namespace pomelda {

// Beside the executable for a portable copy; otherwise the user's data folder, seeded with the
// shipped files installed with it. Needs the application object (the executable's folder).
ProgramFolder programFolderOfThisCopy();

}  // namespace pomelda
