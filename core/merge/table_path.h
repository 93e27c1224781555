#pragma once
// The table a layout remembers, under 差し込みファイル=PATH: relative to the layout's folder
// when the table lies in it or below it, so that the folder can be moved or copied whole with
// its tables, else the absolute path.

#include <string>

namespace pomelda {

// The key of the remembered table in the layout file.
inline constexpr const char* MergeFileKey = "差し込みファイル";

// What the layout keeps for the table at `path` (absolute, or relative to the current folder)
// of a layout in `layoutFolder`: the path from the folder, with "/" between its parts, when the
// table's folder is the layout's folder or lies below it (the folders compared with their links
// resolved, the file's own name kept as it is); else the absolute path. Empty for an empty path.
std::string rememberedTablePath(const std::string& path, const std::string& layoutFolder);

// The path of the table a layout in `layoutFolder` remembers as `stored`: a relative one is
// taken from the layout's folder, an absolute one as it stands. Empty for an empty `stored`.
std::string rememberedTableFile(const std::string& stored, const std::string& layoutFolder);

}  // namespace pomelda
