#include "core/shell/app_flow.h"

#include "core/base/folder.h"
#include "core/layout/layout_file.h"
#include "core/printer/profile.h"
#include "core/shell/settings.h"

namespace pomelda {

bool startupLoad(State& st)
{
    // A save killed part way leaves its temporary file; the next start sweeps it away.
    removeStaleTempFiles(st.folder);
    if (!loadProfile(st)) {
        return false;
    }
    if (!ReadXX(st)) {
        return false;
    }
    if (chkOutCol(st)) {
        endProgram(st);
        return false;
    }
    return true;
}

ExitOutcome exitRequested(State& st)
{
    st.flgFin = 1;
    st.ModeInpStr = 1;
    putDbg(st, "flgFin = 1");
    if (st.flgChange == 1) {
        switch (st.ui->askYesNoOrCancel(SaveQuestion)) {
        case Platform::Answer::Yes: return ExitOutcome::OpenNameDialog;
        case Platform::Answer::No: break;
        case Platform::Answer::Cancel:
            // Withdrawn: no exit is under way any more, and nothing was written.
            st.flgFin = 0;
            putDbg(st, "flgFin = 0");
            return ExitOutcome::Cancelled;
        }
    }
    WriteX(st);
    endProgram(st);
    return ExitOutcome::Ended;
}

}  // namespace pomelda
