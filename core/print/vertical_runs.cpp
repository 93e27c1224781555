#include "core/print/vertical_runs.h"

#include "core/print/printer_surface.h"

#include <algorithm>

namespace pomelda {
namespace {

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool asciiDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

}  // namespace

std::u32string codePoints(std::string_view s)
{
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        size_t n = 0;
        char32_t c = 0;
        char32_t least = 0;
        if (b < 0x80) {
            n = 1;
            c = b;
        } else if (b >= 0xC2 && b < 0xE0) {
            n = 2;
            c = b & 0x1F;
            least = 0x80;
        } else if (b >= 0xE0 && b < 0xF0) {
            n = 3;
            c = b & 0x0F;
            least = 0x800;
        } else if (b >= 0xF0 && b < 0xF5) {
            n = 4;
            c = b & 0x07;
            least = 0x10000;
        }
        bool valid = n > 0 && i + n <= s.size();
        for (size_t k = 1; valid && k < n; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            valid = (t & 0xC0) == 0x80;
            c = (c << 6) | (t & 0x3F);
        }
        valid = valid && c >= least && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        out += valid ? c : U'\uFFFD';
        i += valid ? n : 1;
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
            if (last - first < 2) {
                return VerticalRunKind::SideBySide;
            }
        }
        return turnedInVertical(text[i]) ? VerticalRunKind::Turned : VerticalRunKind::Upright;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const VerticalRunKind kind = kindAt(i);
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
                appendUtf8(cell, text[i]);
            }
            cells.push_back(std::move(cell));
            continue;
        }
        for (size_t i = run.begin; i < run.end; ++i) {
            appendUtf8(cells.emplace_back(), text[i]);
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
        y = std::max(currentY(), y + width);
    }
}

float PrinterSurface::verticalWidth(const std::string& text, bool uprightNumbers)
{
    float widest = 0;
    for (const std::string& cell : verticalCells(text, uprightNumbers)) {
        widest = std::max(widest, textWidth(cell));
    }
    return widest;
}

}  // namespace pomelda
