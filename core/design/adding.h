#pragma once
// The three add buttons: 文字列追加, 直線追加 and 画像追加. Each new item is staged below or beside
// the card, where the user finds it and drags it into place. These functions make the new
// records; the window hands them to the editor, whose adds do not mark the layout changed: an
// added item the user never touched is not worth a save question.

#include "core/base/units.h"
#include "core/layout/model.h"
#include "core/layout/picture_file.h"

#include <optional>

namespace pomelda {

// The lower panel Shape1 begins at this y; new strings and lines are staged just above it.
inline constexpr float LowerPanelTop = 3720;

// A new string's font. A new picture item shows PlaceholderPicture until the user chooses one.
inline constexpr const char* NewStringFont = "ＭＳ ゴシック";

struct NewString {
    int index = -1;      // the index it takes: the end of the strings
    StrItem record;      // its Width is the label's, once the label shows the caption
    TwipsPoint labelAt;  // where Label1(index) is staged, top-left, in twips of the client area
};

// The string 文字列追加 adds to `doc`: captioned 文字列 and the count it makes, in ＭＳ ゴシック
// 10 pt, black, not aligned. Its record already holds the staged place in mm, so that a layout
// saved or printed before the string is first moved has it where it is shown. Nothing when the
// count is at its 16-bit limit. `card` is the card rectangle Shp0 as shown.
std::optional<NewString> newString(const Document& doc, const TwipsRect& card);

// A black horizontal line 2600 twips long, thickness 1, just above the lower panel.
LinItem newLine(const TwipsRect& card);

// A 500 x 500 twips picture item showing PlaceholderPicture, staged 40 twips right of the card.
// Its record already holds the staged place, so that a layout saved before the picture is first
// moved has it where it is shown.
PicItem newPicture(const TwipsRect& card);

}  // namespace pomelda
