#pragma once
// Encoding the lines of a file that is about to be saved, with the user's say on characters
// that Shift_JIS cannot hold: they are named before anything is written, and the save goes on
// with "?" in their place only when the user agrees.

// Every reader and writer of the program's files finds them through the folder's lookup.
#include "core/base/folder.h"
#include "core/base/platform.h"
#include "core/base/textfile.h"

#include <string>
#include <vector>

namespace pomelda {

// Encodes the UTF-8 content of a file into `bytes`. Returns false when the user declined the
// replacement; then nothing must be written.
bool encodeForSave(Platform* ui, std::string_view text, std::string& bytes);

// Saves UTF-8 text as the file name + ext of `folder` (an existing file whose extension differs
// only in letter case is the one rewritten): characters the code page cannot hold are asked
// about first, and the file is then saved by writeFileAtomic. A failure is reported as
// "[name]がひらけません。(Err:n)" or "[name]に書込めません。", a line break and `failedLine`;
// with no `failedLine` failures stay silent. A name that would reach into another folder cannot
// be opened. Returns true when the file was written.
bool saveText(Platform* ui, const std::string& folder, const std::string& name, const std::string& ext,
              std::string_view text, WriteFaults* faults, const char* failedLine);

}  // namespace pomelda
