#pragma once
// Start-up and leaving, as far as they need no window.

#include "core/layout/model.h"

namespace pomelda {

inline constexpr const char* SaveQuestion = "データが変更されています。現在のデータを保存しますか？";

// Removes the temporary files that interrupted saves left behind, loads the printer profile and then the layout (the
// layout's margins are read net of the profile's offsets), and checks the barcode items. Returns false when the program
// has been ended on the way.
bool startupLoad(State& st);

enum class ExitOutcome {
    Ended,           // the settings file was written and the program ended
    OpenNameDialog,  // the user wants to save first: the name dialog is to be opened
    Cancelled,       // the save question was withdrawn (Esc): nothing written, the program runs on
};

// F1, the 終 了 button, the menu's 終了 and the close box: asks to save unsaved changes, or
// writes the settings file and ends the program. The question withdrawn leaves everything as it
// was, flgFin 0.
ExitOutcome exitRequested(State& st);

}  // namespace pomelda
