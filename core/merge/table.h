#pragma once
// The merge table (差し込みファイル): a CSV file whose first row names the columns and whose
// every other row is one card's values. Its bytes are UTF-8 (with or without a BOM) or
// Shift_JIS (code page 932, as the program's other files), told apart by the bytes themselves;
// its fields are separated by commas or by tabs, told apart by the row of names. A field in
// double quotes may hold the separator, line breaks (CR LF, LF or CR) and quotes written twice.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pomelda {

// The largest table read, in bytes of the file: ten thousand cards of ten columns take about
// 2 MB. A larger file is refused before anything of it is read.
inline constexpr size_t MaxTableBytes = size_t{16} << 20;
// The most columns a table may name. A row may hold more fields only when they are empty.
inline constexpr size_t MaxTableColumns = 1000;

enum class TableEncoding { Utf8, ShiftJis };

class MergeTable {
public:
    size_t columnCount() const { return names_.size(); }
    // The rows below the names, from 0.
    size_t rowCount() const { return rows_.size(); }
    // The name of column `column` (from 0), as the first row writes it; it may be empty.
    const std::string& columnName(size_t column) const { return names_[column]; }
    const std::vector<std::string>& columnNames() const { return names_; }
    // The column of that name, exactly as written; none for an empty name.
    std::optional<size_t> columnOf(std::string_view name) const;
    // The value of a row in a column, in UTF-8 with its line breaks as the file has them; empty
    // for a column past the end of a short row. Both must be in range.
    std::string_view value(size_t row, size_t column) const;
    // The line of the file on which a row starts, from 1 (the names are on line 1 or below).
    size_t lineOf(size_t row) const { return rows_[row].line; }

    TableEncoding encoding = TableEncoding::Utf8;
    char separator = ',';

private:
    friend class TableBuilder;
    struct Row {
        uint32_t firstField;  // index into ends_
        uint32_t fields;      // the fields the row holds, at most the columns
        uint32_t line;
    };
    std::vector<std::string> names_;
    std::unordered_map<std::string, size_t> byName_;
    // Every value of every row back to back, and where each ends: a short row costs nothing for
    // the fields it lacks, and a value costs four bytes beside its text.
    std::string text_;
    std::vector<uint32_t> ends_;
    std::vector<Row> rows_;
};

// A table read, or the one message that tells why it could not be.
struct TableRead {
    MergeTable table;
    std::string error;  // empty when the table was read
    bool ok() const { return error.empty(); }
};

// Reads a table from the bytes of its file, in time and memory linear in their size. More than
// MaxTableBytes are refused unread.
TableRead parseTable(std::string_view bytes);

// Opens and reads the table at `path`, the user's choice, for a layout kept in `layoutFolder`.
// Only a regular file is opened: a folder, a FIFO, a device or a socket is refused without
// ever being read from, as is a symbolic link whose file lies outside the layout's folder. A
// plain path anywhere is taken.
TableRead openTable(const std::string& path, const std::string& layoutFolder);

}  // namespace pomelda
