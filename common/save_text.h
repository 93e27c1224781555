#pragma once
// Encoding the lines of a file that is about to be saved, with the user's say on characters
// that Shift_JIS cannot hold: they are named before anything is written, and the save goes on
// with "?" in their place only when the user agrees.

#include "common/platform.h"

#include <string>
#include <vector>

namespace pomelda {

// Encodes `lines` into `encoded`. Returns false when the user declined the replacement; then
// nothing must be written.
bool encodeForSave(Platform* ui, const std::vector<std::string>& lines, std::vector<std::string>& encoded);

}  // namespace pomelda
