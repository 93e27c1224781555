#pragma once
// The file a picture item shows. The card, the printed card and the batch output all take it
// from here, so that an item of no name shows the same picture everywhere.

#include <string>

namespace pomelda {

// The picture shipped beside the program: what an item shows that names no file, or whose file
// is there but cannot be shown.
inline constexpr const char* PlaceholderPicture = "Msgbox02.ico";

// The file picture item `name` shows: the one it names, or the placeholder when it names none.
inline std::string pictureFileOf(const std::string& name)
{
    return name.empty() ? std::string(PlaceholderPicture) : name;
}

}  // namespace pomelda
