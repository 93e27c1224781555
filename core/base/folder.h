#pragma once
// The program's folder as a set of named files: extensions compare without regard to letter
// case, so that a profile or layout the chooser lists is also the one that loads and the one a
// save rewrites; and the temporary files of an interrupted save are swept away at start-up.

#include <string>
#include <string_view>
#include <vector>

namespace pomelda {

// Whether `s` ends in `tail`, the ASCII letters compared without regard to case.
bool endsWithAnyCase(std::string_view s, std::string_view tail);

// The file name under which `name` + `ext` lives in `folder`: `name` + `ext` itself when an
// entry of that name exists; else an entry whose name is `name` followed by `ext` in other
// letter case (the first in byte order when there are several, so the choice does not depend
// on the directory's order); else `name` + `ext`, the name a new file gets. Only the extension
// is compared without regard to case.
std::string programFileName(const std::string& folder, std::string_view name, std::string_view ext);

// The entries of `folder` whose names end in `ext` in any letter case, each without the
// extension, in the order the directory lists them.
std::vector<std::string> namesWithExtension(const std::string& folder, std::string_view ext);

// True for the name of a temporary file that a save of the program's files makes: the name of a
// layout, profile or settings file followed by ".tmp-" and six letters or digits.
bool isSaveTempName(std::string_view name);

// A temporary file younger than this may belong to a save still under way in a second copy of
// the program, so it is left alone.
inline constexpr int StaleTempSeconds = 300;

// Removes the temporary files that interrupted saves left in `folder`: regular files (never
// links or folders) whose name passes isSaveTempName and that were last modified at least
// StaleTempSeconds ago. Returns how many were removed. Failures are ignored.
int removeStaleTempFiles(const std::string& folder);

}  // namespace pomelda
