#pragma once
// The settings-and-history file Quarn.hst: the debug switch, the last layout name and the last
// printer profile name, one per line; then, when it is on, the switch for sharp pictures
// ("SHARP=ON"), which a reader of three lines passes over.

#include "core/layout/model.h"

#include <string_view>

namespace pomelda {

// The key of the fourth line, the switch for pictures printed sharp (State::SharpPictures).
inline constexpr std::string_view SharpPicturesKey = "SHARP";

// Applies the debug switch line. Only start-up calls it.
void setDbg(State& st, std::string_view Str1);

// Reads Quarn.hst into FlgDbg, XNameQrn, XNamePrn and SharpPictures (off without its line).
// When it cannot be read, tells the user and starts with the layout "Sample", no profile name,
// the log and sharp pictures off. Returns whether the file was read. Without `applyDebugSwitch` the first line is
// passed over: the log stays off and Debug.txt is not touched (the batch output writes no file but its PDF).
bool readSettings(State& st, bool applyDebugSwitch = true);

// Writes Quarn.hst from the current state: three lines, and the fourth when SharpPictures is on.
// A failure is given up silently: the old file stays as it was and the program goes on. So is a write that would go
// outside the folder or break the file: Quarn.hst is written only as a plain file of its own (never through a symbolic
// link or into a file with a second hard link), and only when neither name holds a line break.
void WriteX(State& st);

}  // namespace pomelda
