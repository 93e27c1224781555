/*
 * Splits a string into the pieces a vertical column is made of, and prints such a column on
 * surfaces that can only print across. The UTF-8 text is decoded to code points, these are grouped
 * into runs by how they stand, and the runs are cut into cells, each printed as one line. The
 * fallback printing and the fallback width use the same cells, so they agree on what stands side
 * by side.
 */
#include "core/print/vertical_runs.h"

#include "core/base/utf8.h"
#include "core/print/printer_surface.h"

#include <algorithm>

namespace pomelda {
namespace {

bool asciiDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

}  // namespace

std::u32string codePoints(std::string_view s)
{
    std::u32string out;
    // The byte count is enough room, since each step below uses up at least one byte and adds one
    // code point.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t c = 0;
        const size_t n = utf8Decode(s, i, c);
        out += n > 0 ? c : U'\uFFFD';
        // A byte that does not decode is skipped alone and shown as U+FFFD, so the loop always
        // moves on.
        i += n > 0 ? n : 1;
    }
    return out;
}

bool turnedInVertical(char32_t c)
{
    switch (c) {
    case U'\u00A7':  // §
    case U'\u00A9':  // ©
    case U'\u00AE':  // ®
    case U'\u00B1':  // ±
    case U'\u00BC':
    case U'\u00BD':
    case U'\u00BE':  // ¼ ½ ¾
    case U'\u00D7':  // ×
    case U'\u00F7':  // ÷
    case U'\u2025':  // ‥
    case U'\u2026':  // …
        return false;
    default: break;
    }
    // Latin, Greek, Cyrillic and the other horizontal scripts below the Hangul jamo, and the
    // general punctuation (dashes, quotes); half-width signs of the half-width forms block.
    return c < 0x1100 || (c >= 0x2000 && c <= 0x206F) || (c >= 0xFFE8 && c <= 0xFFEE);
}

std::vector<VerticalRun> verticalRuns(std::u32string_view text, bool uprightNumbers)
{
    std::vector<VerticalRun> runs;
    // A digit is judged by the whole number around it, so all digits of a number get the same
    // kind.
    const auto kindAt = [&](size_t i) {
        if (uprightNumbers && asciiDigit(text[i])) {
            size_t first = i;
            while (first > 0 && asciiDigit(text[first - 1])) {
                --first;
            }
            size_t last = i;
            while (last + 1 < text.size() && asciiDigit(text[last + 1])) {
                ++last;
            }
            // `last` is inclusive: "12" gives a difference of 1 and stands side by side, "123"
            // gives 2 and is turned like other ASCII text.
            if (last - first < 2) {
                return VerticalRunKind::SideBySide;
            }
        }
        return turnedInVertical(text[i]) ? VerticalRunKind::Turned : VerticalRunKind::Upright;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const VerticalRunKind kind = kindAt(i);
        // Two side-by-side numbers never merge, because the character between them has another
        // kind. An upright character, "12" and another upright one give the runs 0 to 1, 1 to 3
        // and 3 to 4.
        if (!runs.empty() && runs.back().kind == kind && runs.back().end == i) {
            runs.back().end = i + 1;
        } else {
            runs.push_back({kind, i, i + 1});
        }
    }
    return runs;
}

std::vector<std::string> verticalCells(std::string_view utf8, bool uprightNumbers)
{
    const std::u32string text = codePoints(utf8);
    std::vector<std::string> cells;
    for (const VerticalRun& run : verticalRuns(text, uprightNumbers)) {
        if (run.kind == VerticalRunKind::SideBySide) {
            std::string cell;
            for (size_t i = run.begin; i < run.end; ++i) {
                utf8Append(cell, text[i]);
            }
            cells.push_back(std::move(cell));
            continue;
        }
        // Turned runs are cut into single characters just like upright ones; only a short number
        // shares a cell.
        for (size_t i = run.begin; i < run.end; ++i) {
            utf8Append(cells.emplace_back(), text[i]);
        }
    }
    return cells;
}

// ---- A surface that cannot shape vertical text ------------------------------------------

void PrinterSurface::printVertical(const std::string& text, bool uprightNumbers)
{
    // Each character cell on a line of its own, at the column's left edge: the characters stand
    // one below the other, never across.
    const float x = currentX();
    float y = currentY();
    for (const std::string& cell : verticalCells(text, uprightNumbers)) {
        setCurrentX(x);
        setCurrentY(y);
        const float width = textWidth(cell);
        print(cell);
        // The cell's width serves as the least step down, for a surface whose print() does not
        // move y: from 410 with a width of 100, the next cell starts at 510. If print() moved
        // further, that position wins.
        y = std::max(currentY(), y + width);
    }
}

// A side-by-side number is measured as one cell, both digits together; empty text gives 0.
float PrinterSurface::verticalWidth(const std::string& text, bool uprightNumbers)
{
    float widest = 0;
    for (const std::string& cell : verticalCells(text, uprightNumbers)) {
        widest = std::max(widest, textWidth(cell));
    }
    return widest;
}

}  // namespace pomelda
