#pragma once
// The three add buttons: 文字列追加, 直線追加 and 画像追加. Each new item is staged below or beside
// the card, where the user finds it and drags it into place. Adding does not mark the layout
// changed: an added item the user never touched is not worth a save question.

#include "core/base/units.h"
#include "core/layout/model.h"
#include "core/layout/picture_file.h"

#include <optional>

namespace pomelda {

// The lower panel Shape1 begins at this y; new strings and lines are staged just above it.
inline constexpr float LowerPanelTop = 3720;

// A new string's font. A new picture item shows PlaceholderPicture until the user chooses one.
inline constexpr const char* NewStringFont = "ＭＳ ゴシック";

struct AddedString {
    int index = -1;
    TwipsPoint labelAt;  // where Label1(index) is staged, top-left, in twips of the client area
};

// Adds a string item captioned 文字列 and the new count, in ＭＳ ゴシック 10 pt, black, not
// aligned. Its record already holds the staged place in mm, so that a layout saved or printed
// before the string is first moved has it where it is shown. Nothing when the count is at its
// 16-bit limit. `card` is the card rectangle Shp0 as shown.
std::optional<AddedString> addString(State& st, const TwipsRect& card);

// The record's width once Label1(index) shows the new caption: the label's width in mm.
void takeStringWidth(State& st, int index, Twips labelWidth);

// Adds a black horizontal line 2600 twips long, thickness 1, just above the lower panel. Its
// element takes the record's ends. Nothing when the count is at its 16-bit limit.
std::optional<int> addLine(State& st, const TwipsRect& card);

// Adds a 500 x 500 twips picture item showing PlaceholderPicture, staged 40 twips right of the
// card. Its record already holds the staged place, so that a layout saved before the picture is
// first moved has it where it is shown; pic1(index) takes the record's place and size. Nothing
// when the count is at its 16-bit limit.
std::optional<int> addPicture(State& st, const TwipsRect& card);

}  // namespace pomelda
