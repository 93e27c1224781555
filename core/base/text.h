#pragma once
// Small helpers for the UTF-8 text the program works in, and the key=value line syntax shared
// by the layout file, the printer profile and the debug switch.

#include <string>
#include <string_view>

namespace pomelda {

// Removes ASCII spaces at both ends; full-width spaces are part of the text and stay.
std::string_view trimSpaces(std::string_view s);

// Number of characters (not bytes) in UTF-8 text.
size_t charCount(std::string_view s);

// The text as one line: every line break (CR LF, a CR alone, an LF alone) becomes one space.
// A value of a key=value file holds one line, and so does a caption, however the text got its
// breaks (a pasted address of two lines, a hand-edited file).
std::string oneLine(std::string_view s);
// The same, appended to `out` without a buffer of its own.
void appendOneLine(std::string& out, std::string_view s);

inline bool startsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

// One key=value line taken apart.
struct KvLine {
    bool comment = false;    // the first character is an apostrophe
    size_t Pos = 0;          // character position of the first "=", from 1; 0 when there is none
    std::string_view key;    // before the "=", spaces trimmed
    std::string_view value;  // after the "=", spaces trimmed
    // Usable as an entry: not a comment, and an "=" that is not the first character.
    bool usable() const { return !comment && Pos > 1; }
};

KvLine splitKv(std::string_view line);

}  // namespace pomelda

namespace pomelda {

// The program's files are opened by bare names in its folder; a name that would reach into
// another folder is treated like a file that is not there.
inline bool isBareFileName(std::string_view name)
{
    return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace pomelda
