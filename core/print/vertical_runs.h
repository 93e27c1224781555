#pragma once
// How the characters of a string written top to bottom (縦書き) stand in its column: Japanese
// characters upright, one below the other, in the vertical forms of the face; Latin letters,
// digits and the other characters of horizontal scripts turned a quarter clockwise, as a run
// laid across and turned; and, where the string asks for it, a number of one or two digits
// upright side by side in one character's place (縦中横). The screen and the printer shape each
// run with their fonts (gui/fonts/vertical_text.h); this is the one rule of which run is which.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pomelda {

enum class VerticalRunKind {
    Upright,     // shaped top to bottom, in the face's vertical forms
    Turned,      // laid across and turned a quarter clockwise
    SideBySide,  // laid across, upright, in one character's place (縦中横)
};

// A run of characters [begin, end), counted in code points of the text.
struct VerticalRun {
    VerticalRunKind kind = VerticalRunKind::Upright;
    size_t begin = 0;
    size_t end = 0;
    friend bool operator==(const VerticalRun&, const VerticalRun&) = default;
};

// The code points of UTF-8 text; a byte that starts no valid sequence is U+FFFD.
std::u32string codePoints(std::string_view utf8);

// Whether a character is turned a quarter in vertical writing: the letters, digits, signs and
// punctuation of the horizontal scripts (Latin, Greek, Cyrillic, half-width forms of the general
// punctuation), but not the few signs that stand upright in Japanese setting (§ © ® ± × ÷, the
// fractions, the ellipsis). Full-width forms and every Japanese character stand upright.
bool turnedInVertical(char32_t c);

// The text cut into its runs, in order, each as long as it can be. With `uprightNumbers`, a run
// of one or two ASCII digits with no digit before or after it stands side by side; longer numbers
// are turned as any Latin text is.
std::vector<VerticalRun> verticalRuns(std::u32string_view text, bool uprightNumbers);

// The runs as the UTF-8 text of each character cell: an upright or turned character alone, or the
// digits that stand side by side together. What a surface that cannot shape vertical text stacks
// one below the other.
std::vector<std::string> verticalCells(std::string_view utf8, bool uprightNumbers);

}  // namespace pomelda
