/*
 * Turns a text with braces into literal pieces and fields once, then joins those pieces again for
 * each row with the table's values put in. The FieldText constructor does all the scanning, so
 * forRow only walks pieces_ and can run for row after row without parsing. fieldNames and
 * mergeFields each build a FieldText for one use, parsing anew at every call.
 * missingColumnsMessage checks such names against a table.
 */
#include "core/merge/fields.h"

#include "core/base/text.h"

#include <algorithm>

namespace pomelda {
namespace {

// The two kinds of brace, each as its opening and closing bytes.
struct Braces {
    std::string_view open;
    std::string_view close;
};
constexpr Braces Ascii{"{", "}"};
constexpr Braces FullWidth{"\xEF\xBD\x9B", "\xEF\xBD\x9D"};  // ｛ ｝

// An i equal to s.size() simply fails to match, but a larger one makes compare throw.
bool at(std::string_view s, size_t i, std::string_view token)
{
    return s.compare(i, token.size(), token) == 0;
}

// The length of the brace at s[i], of either kind, opening or closing; 0 when there is none.
size_t braceAt(std::string_view s, size_t i)
{
    for (const Braces& b : {Ascii, FullWidth}) {
        if (at(s, i, b.open) || at(s, i, b.close)) {
            return b.open.size();
        }
    }
    return 0;
}

}  // namespace

FieldText::FieldText(std::string_view text)
{
    std::string literal;
    const auto flush = [&] {
        if (!literal.empty()) {
            pieces_.push_back({std::move(literal), -1});
            // A moved-from string has no specified value, so it is emptied before gathering the
            // next literal.
            literal.clear();
        }
    };
    size_t i = 0;
    while (i < text.size()) {
        const Braces* kind = nullptr;
        if (at(text, i, Ascii.open) || at(text, i, Ascii.close)) {
            kind = &Ascii;
        } else if (at(text, i, FullWidth.open) || at(text, i, FullWidth.close)) {
            kind = &FullWidth;
        }
        if (kind == nullptr) {
            literal += text[i++];
            continue;
        }
        const bool opening = at(text, i, kind->open);
        const std::string_view brace = opening ? kind->open : kind->close;
        const size_t after = i + brace.size();
        // Tested before a field is tried, so {{{a}}} gives a literal {, the field a and a literal
        // }.
        if (at(text, after, brace)) {
            literal += brace;  // doubled: one brace
            i = after + brace.size();
            continue;
        }
        if (opening) {
            // The name runs to the next brace of either kind; it is a field when that brace
            // closes this one's kind and the name is not empty.
            size_t end = after;
            while (end < text.size() && braceAt(text, end) == 0) {
                ++end;
            }
            if (end > after && end < text.size() && at(text, end, kind->close)) {
                flush();
                std::string name(text.substr(after, end - after));
                // A repeated name shares one index: {a}{b}{a} refers to 0, 1 and 0.
                auto found = std::find(names_.begin(), names_.end(), name);
                if (found == names_.end()) {
                    found = names_.insert(names_.end(), name);
                }
                const size_t stop = end + kind->close.size();
                // The field is kept with its braces, because forRow prints it so when the table
                // lacks the column.
                pieces_.push_back({std::string(text.substr(i, stop - i)), static_cast<int>(found - names_.begin())});
                i = stop;
                continue;
            }
        }
        literal += brace;  // a brace that opens or closes no field
        // Only the brace is consumed, so what follows is scanned again: in {a{b} the first brace
        // and the a are literal, and {b} is still a field.
        i = after;
    }
    flush();
}

std::string FieldText::forRow(const MergeTable& table, size_t row) const
{
    std::string out;
    for (const Piece& p : pieces_) {
        if (p.field < 0) {
            out += p.text;
        } else if (const auto column = table.columnOf(names_[static_cast<size_t>(p.field)])) {
            // The value is not scanned for fields, so braces in it print as they are. row must be
            // below rowCount, which value does not check.
            appendOneLine(out, table.value(row, *column));
        } else {
            out += p.text;
        }
    }
    return out;
}

std::vector<std::string> fieldNames(std::string_view text)
{
    return FieldText(text).names();
}

std::string mergeFields(std::string_view text, const MergeTable& table, size_t row)
{
    return FieldText(text).forRow(table, row);
}

std::string missingColumnsMessage(const std::vector<std::string>& names, const MergeTable& table)
{
    std::string list;
    // These views point into names, which outlives them.
    std::vector<std::string_view> told;
    for (const std::string& name : names) {
        if (table.columnOf(name) || std::find(told.begin(), told.end(), name) != told.end()) {
            continue;
        }
        told.push_back(name);
        list += "「" + name + "」";
    }
    return list.empty() ? std::string() : list + "という列が差し込みファイルにありません";
}

}  // namespace pomelda
