#pragma once
// The layout file (.qrn): Japanese key=value lines in Shift_JIS. ReadXX loads the file of the
// current layout name into the model, WriteXX writes the model back, chkOutCol checks the
// barcode items after a load.

#include "core/layout/model.h"

#include <string>
#include <string_view>
#include <vector>

namespace pomelda {

// The constant key tables, in the order the writer writes them.
inline constexpr const char* BufPara[8] = {"上余白", "左余白", "ラベル幅", "ラベル高さ",
                                           "列数", "行数", "横方向ﾗﾍﾞﾙ間余白", "縦方向ﾗﾍﾞﾙ間余白"};
inline constexpr const char* BufParaBar[7] = {"上余白", "左余白", "高さ", "種別", "桁数", "ＨＲＩ", "出力列"};
inline constexpr const char* BufParaStr[13] = {"上余白", "左余白", "幅", "文字サイズ", "フォント名",
                                               "太字", "斜体", "内容", "色", "位置揃え種別",
                                               "位置揃え対象種別", "位置揃え対象番号", "基準位置からの距離"};
inline constexpr const char* BufParaPic[9] = {"上余白", "左余白", "高さ", "幅", "ファイル名", "位置揃え種別",
                                              "位置揃え対象種別", "位置揃え対象番号", "基準位置からの距離"};
inline constexpr const char* BufParalin[10] = {"X1", "Y1", "X2", "Y2", "太さ", "色", "位置揃え種別",
                                               "位置揃え対象種別", "位置揃え対象番号", "基準位置からの距離"};
inline constexpr const char* BarKind[5] = {"JAN13", "JAN8", "NW7", "CODE39", "ITF"};
inline constexpr const char* OnOff[2] = {"ON", "OFF"};  // -1 and 0
inline constexpr const char* ItemKind[3] = {"文字列", "画像", "直線"};
inline constexpr const char* BarSection = "バーコード";

// One line of a layout file, and one line of each item section with the character position
// of its first "=".
void setPara(State& st, std::string_view Str1);
void setParaStr(State& st, std::string_view Str1, size_t Pos);
void setParaPic(State& st, std::string_view Str1, size_t Pos);
void setParaLin(State& st, std::string_view Str1, size_t Pos);
void setParaBar(State& st, std::string_view Str1, size_t Pos);

// Empties the model as a load does, then passes every line to setPara and works out the pitch.
void loadLayoutLines(State& st, const std::vector<std::string_view>& lines);

// Reads the file of XNameQrn; when it cannot be opened, tells the user and falls back to
// "Sample", and ends the program when "Sample" cannot be opened either. Returns false when the
// program has been ended.
bool ReadXX(State& st);

// True when some barcode item has an output column that is not a number, after telling the user.
bool chkOutCol(const State& st);

// What WriteXX writes, in UTF-8 with CR LF line ends, traced as the writer traces it.
std::string layoutText(const State& st);

// Writes the model to the file of XNameQrn. On success clears flgChange and returns true; on a
// failure the old file stays as it was, the user is told, and flgChange keeps its value.
bool WriteXX(State& st);

}  // namespace pomelda
