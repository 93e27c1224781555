#pragma once
// Encoding the lines of a file that is about to be saved, with the user's say on characters
// that Shift_JIS cannot hold: they are named before anything is written, and the save goes on
// with "?" in their place only when the user agrees.

#include "common/platform.h"

#include <string>
#include <vector>

namespace pomelda {

// Encodes the UTF-8 content of a file into `bytes`. Returns false when the user declined the
// replacement; then nothing must be written.
bool encodeForSave(Platform* ui, std::string_view text, std::string& bytes);

}  // namespace pomelda
