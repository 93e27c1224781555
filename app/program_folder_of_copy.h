#pragma once
// The program's folder of this copy of the executable, for the window program and the batch
// output alike.

#include "core/shell/program_folder.h"

namespace pomelda {

// Beside the executable for a portable copy; otherwise the user's data folder, seeded with the
// shipped files installed with it. Needs the application object (the executable's folder).
ProgramFolder programFolderOfThisCopy();
// The same for the executable's folder `exeFolder` (QCoreApplication::applicationDirPath()),
// which needs no application object and so may run on another thread.
ProgramFolder programFolderOfThisCopy(const std::string& exeFolder);

// The same folder for a run that only reads: nothing is created or seeded, and `shipped` names
// the installed shipped files for a folder that lacks them.
ProgramFolder programFolderToRead();

}  // namespace pomelda
