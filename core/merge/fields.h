#pragma once
// Fields in a text: {列名} or ｛列名｝ names a column of the merge table, and stands for that
// row's value on each card. {{ and }} stand for one brace, and so do ｛｛ and ｝｝. A brace that
// opens no field ({ with no closing brace of its own kind after it, {}, or a name holding a
// brace) and a brace that closes none print as they stand.

#include "core/merge/table.h"

#include <string>
#include <string_view>
#include <vector>

namespace pomelda {

// A text taken apart once into its literal pieces and its fields, to be filled in for row
// after row.
class FieldText {
public:
    explicit FieldText(std::string_view text);

    bool hasFields() const { return !names_.empty(); }
    // The names of its fields, each once, in the order they first appear.
    const std::vector<std::string>& names() const { return names_; }

    // The text for row `row` of `table`: each field replaced by the row's value in its column,
    // the value's line breaks each made a space (a text on the card is one line), and the
    // doubled braces made single. A field whose column the table lacks stays as written. A text
    // without braces comes back as it is.
    std::string forRow(const MergeTable& table, size_t row) const;

private:
    struct Piece {
        std::string text;  // the literal text, or the field as written
        int field = -1;    // the field's index in names_, or -1 for literal text
    };
    std::vector<Piece> pieces_;
    std::vector<std::string> names_;
};

// The names of the fields of `text`, each once, in the order they first appear.
std::vector<std::string> fieldNames(std::string_view text);

// `text` for row `row` of `table`, as FieldText::forRow makes it.
std::string mergeFields(std::string_view text, const MergeTable& table, size_t row);

// The message that refuses a print whose texts name columns the table does not have:
// 「部署」という列が差し込みファイルにありません, every missing name once, in the order of
// `names`. Empty when the table has them all.
std::string missingColumnsMessage(const std::vector<std::string>& names, const MergeTable& table);

}  // namespace pomelda
