// Feeds arbitrary bytes to the merge table reader, writes a table it read back out as CSV and
// reads that again. Beyond the sanitizers' own checks it holds the reader to its bounds and its
// message: a table read has at most MaxTableColumns columns, rows on rising lines and values of
// UTF-8 text, and reads back to itself; a table refused has one message and nothing in it. The
// fields of a text are filled in from the rows as their values stand.

#include "core/base/text.h"
#include "core/merge/fields.h"
#include "core/merge/table.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_csv: %s\n", what);
        std::abort();
    }
}

// A field as a CSV writer quotes it: in quotes, each quote doubled.
void appendQuoted(std::string& out, std::string_view field)
{
    out += '"';
    for (char c : field) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
}

std::string written(const pomelda::MergeTable& t)
{
    std::string out;
    for (size_t c = 0; c < t.columnCount(); ++c) {
        out += c == 0 ? "" : ",";
        appendQuoted(out, t.columnName(c));
    }
    out += "\r\n";
    for (size_t r = 0; r < t.rowCount(); ++r) {
        for (size_t c = 0; c < t.columnCount(); ++c) {
            out += c == 0 ? "" : ",";
            appendQuoted(out, t.value(r, c));
        }
        out += "\r\n";
    }
    return out;
}

bool hasBrace(std::string_view s)
{
    return s.find_first_of("{}") != std::string_view::npos || s.find("\xEF\xBD\x9B") != std::string_view::npos ||
           s.find("\xEF\xBD\x9D") != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const pomelda::TableRead read = pomelda::parseTable(bytes);
    if (!read.ok()) {
        check(read.error.rfind("差し込みファイル", 0) == 0, "a refusal that does not name the table");
        check(read.table.columnCount() == 0 && read.table.rowCount() == 0, "a refused table keeps what it read");
        return 0;
    }
    const pomelda::MergeTable& t = read.table;
    check(t.columnCount() >= 1 && t.columnCount() <= pomelda::MaxTableColumns, "a table past its columns");
    size_t line = 0;
    for (size_t r = 0; r < t.rowCount(); ++r) {
        check(t.lineOf(r) > line && t.lineOf(r) >= 2, "rows that do not stand on rising lines below the names");
        line = t.lineOf(r);
        for (size_t c = 0; c < t.columnCount(); ++c) {
            const std::string_view v = t.value(r, c);
            // U+FFFD may stand in a UTF-8 table, never in one decoded from Shift_JIS.
            check(v.find('\0') == std::string_view::npos, "a value that holds a NUL");
            check(t.encoding == pomelda::TableEncoding::Utf8 || v.find("\xEF\xBF\xBD") == std::string_view::npos,
                  "a value of bytes that were no Shift_JIS");
        }
    }

    const pomelda::TableRead again = pomelda::parseTable(written(t));
    check(again.ok(), "a table written back is refused");
    check(again.table.columnNames() == t.columnNames(), "the names read back otherwise");
    check(again.table.rowCount() == t.rowCount(), "the rows read back otherwise");
    for (size_t r = 0; r < t.rowCount(); ++r) {
        for (size_t c = 0; c < t.columnCount(); ++c) {
            check(again.table.value(r, c) == t.value(r, c), "a value reads back otherwise");
        }
    }

    // A field of each named column is that column's value, on one line.
    for (size_t c = 0; c < t.columnCount() && t.rowCount() > 0; ++c) {
        const std::string& name = t.columnName(c);
        if (name.empty() || hasBrace(name)) {
            continue;
        }
        const pomelda::FieldText field("{" + name + "}");
        check(field.names().size() == 1 && field.names()[0] == name, "a field names another column");
        check(field.forRow(t, 0) == pomelda::oneLine(t.value(0, c)), "a field is not its value");
    }
    // The bytes as a text: every field it names is a name without braces, and a text without
    // braces comes back as it is.
    const pomelda::FieldText text(bytes);
    for (const std::string& name : text.names()) {
        check(!name.empty() && !hasBrace(name), "a field whose name holds a brace");
    }
    if (!hasBrace(bytes) && t.rowCount() > 0) {
        check(text.forRow(t, 0) == bytes, "a text without fields changes");
    }
    return 0;
}
