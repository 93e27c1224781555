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
};

// F1, the 終 了 button and the menu's 終了: asks to save unsaved changes, or writes the settings
// file and ends the program.
ExitOutcome exitRequested(State& st);

}  // namespace pomelda
