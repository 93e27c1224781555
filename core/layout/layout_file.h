#pragma once
// The layout file (.qrn): Japanese key=value lines in Shift_JIS. ReadXX loads the file of the
// current layout name into the model, WriteXX writes the model back, chkOutCol checks the
// barcode items after a load.

#include "core/layout/layout_fields.h"
#include "core/layout/model.h"
#include "core/merge/table_path.h"

#include <string>
#include <string_view>

namespace pomelda {

// The sheet keys, in the order the writer writes them. The item keys are in layout_fields.h.
inline constexpr const char* BufPara[8] = {"上余白", "左余白", "ラベル幅",         "ラベル高さ",
                                           "列数",   "行数",   "横方向ﾗﾍﾞﾙ間余白", "縦方向ﾗﾍﾞﾙ間余白"};
// The sheet's paper, after the eight sheet keys: written only when it is not A4, so that a
// layout on A4 writes as it always did; a file without it is on A4.
inline constexpr const char* PaperKey = "用紙";
// The sheet held turned (Document::Landscape), after the paper: "用紙の向き=横", written only for
// such a sheet. Any other value is a sheet held upright.
inline constexpr const char* OrientationKey = "用紙の向き";
inline constexpr const char* LandscapeWord = "横";
// The merge table the layout remembers (Document::MergeFile), "差し込みファイル=PATH" after the
// orientation (MergeFileKey), written only when one is chosen.

// One line of a layout file: a sheet key, or a line of an item section, which goes to the
// section's parser (setParaStr and its siblings).
void setPara(State& st, std::string_view Str1);

// Passes every line of a layout file's bytes to setPara, in file order, and works out the
// pitch. A line longer than MaxLineBytes is skipped unseen. Does not empty the model first.
void loadLayoutLines(State& st, std::string_view fileBytes);

// Empties the model as a load does and reads the file of XNameQrn into it. When the file cannot
// be read (missing, not a regular file, larger than MaxTextFileBytes, or needing more memory
// than there is), tells the user and falls back to "Sample", and ends the program when
// "Sample" cannot be read either. Returns false when the program has been ended.
bool ReadXX(State& st);

// True when some barcode item has an output column that is not a number, after telling the user.
bool chkOutCol(const State& st);

// Whether the text of panel box `f`, as WriteXX writes it, reads back to the value the model
// holds for it. A text the reader would skip ("12mm", an empty box) or read as another number
// does not; the width and height, written from the model, always do.
bool panelTextReadsBack(const State& st, PanelField f);

// What WriteXX writes, in UTF-8 with CR LF line ends, traced as the writer traces it.
std::string layoutText(const State& st);

// Writes the model to the file of XNameQrn. On success clears flgChange and returns true; on a
// failure the old file stays as it was, the user is told, and flgChange keeps its value.
bool WriteXX(State& st);

}  // namespace pomelda
