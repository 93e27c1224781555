#pragma once
// The rules of the property dialog: what 確定 makes of an item's record, the check that every
// close of the dialog runs on its position boxes, the thickness spinner, and the trace of a
// delete. The dialog reads its boxes, hands their texts here and gives the record these rules
// compute to the editor, so that each 確定 is one step of the history.
//
// Units follow the model: a string moves in millimetres, a picture and a line in twips of the
// main window (the millimetres typed times TwipPerMm).

#include "core/design/editor.h"
#include "core/layout/model.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pomelda {

// The dialog's four boxes txtInput(0) to txtInput(3), by their index.
enum class PropertyBox : int { Right = 0, Down = 1, Length = 2, Thickness = 3 };
inline constexpr int PropertyBoxCount = 4;

// What a close refused for a position box says.
inline constexpr const char* InvalidInputMessage = "入力が不正です";
// What 確定 says of a thickness no line can be drawn with.
inline constexpr const char* ThicknessRangeMessage = "太さは1から99までの数値を入力してください";
inline constexpr int16_t MinThickness = 1;
inline constexpr int16_t MaxThickness = 99;

// What 確定 says of a text longer than a string item may hold.
inline constexpr int MaxCaptionChars = 32767;
std::string captionTooLongMessage(size_t chars);

// What a string item shows on the card while its text is empty, so that it can still be seen
// and clicked.
inline constexpr const char* EmptyCaptionPlaceholder = "?";

// The item a right-click made the edit target: SelectedKind and its index.
ItemRef selectedItem(const EditState& st);

// The position fine adjustment, in millimetres: to the right and downwards.
struct Offsets {
    float right = 0;
    float down = 0;
};

// The close check of the position boxes: the offsets they hold, or the first box (Right before
// Down) whose text is not a number. An empty box is not a number, nor is one beyond single
// precision.
struct PositionCheck {
    std::optional<Offsets> offsets;
    PropertyBox bad = PropertyBox::Right;  // meaningful without offsets
};
PositionCheck checkPositionBoxes(std::string_view right, std::string_view down);

// The place box at fault when moving the item by `move` would carry one of its coordinates beyond
// what a single holds: a string's place in millimetres or where the card shows it in twips, a
// picture's corner or a line's end points in twips. Nothing when every coordinate stays finite.
std::optional<PropertyBox> unplaceable(const StrItem& s, Offsets move);
std::optional<PropertyBox> unplaceable(const PicItem& p, Offsets move);
std::optional<PropertyBox> unplaceable(const LinItem& l, Offsets move);

// What the dialog holds for a string item: the move, and the text and font of its text box.
struct StringEdit {
    Offsets move;
    std::string caption;
    std::string fontName;
    double fontSize = 0;  // points, as the text box's font has it
    bool bold = false;
    bool italic = false;
};

// A string item after 確定: moved, with the text box's text made one line and its font, the size
// rounded to whole points (halves to even: 10.5 gives 10, 11.5 gives 12). Its Width is left as it was: the caller
// measures the label in the new font.
StrItem committedString(const StrItem& s, const StringEdit& e);

// A picture item after 確定: moved; its size and file stay.
PicItem committedPicture(const PicItem& p, Offsets move);

// What the dialog holds for a line item.
struct LineEdit {
    Offsets move;
    float length = 0;    // mm by which the line gets longer or shorter
    bool longer = true;  // 長く; false for 短く
    int16_t thickness = 1;
};

// A line item after 確定: moved, then made longer or shorter by moving its end point (x2, y2)
// along the line, its start staying, then given its thickness. A single point grows downwards
// (or upwards for 短く); shortening past the start carries the end onto the other side. The
// oblique case traces its working values.
LinItem committedLine(const LinItem& l, const LineEdit& e, const Environment& env);

// Whether 確定 gives the line end points a single holds; false when the move or the length box
// would carry one beyond (the length box is then at fault unless unplaceable names a box).
bool lengthFits(const LinItem& l, const LineEdit& e);

// A line's length in millimetres.
float lineLengthMm(const LinItem& l);

// The length box's value in millimetres: its leading number, 0 without one; nothing when that
// number is beyond what a single holds.
std::optional<float> readLength(std::string_view text);

// The thickness box's value rounded to a whole number (halves to even), or nothing when it is
// below MinThickness or above MaxThickness: such a line cannot be drawn.
std::optional<int16_t> readThickness(std::string_view text);

// The thickness spinner: the box's new text, or nothing when it stays. ▲ gives the rounded
// value plus 1 while the value is below 99, ▼ minus 1 while it is above 1; a text without a
// number counts as 0.
std::optional<std::string> spinUp(std::string_view text);
std::optional<std::string> spinDown(std::string_view text);

// Whether a string item shows the placeholder on the card once the dialog closes: a live item
// whose text is empty.
bool showsPlaceholder(const StrItem& s);

// The trace of a delete: "SelectedStr = 2, NumStr = 5" for string item 2 of five.
void traceDelete(const Environment& env, ItemRef item, int16_t count);

}  // namespace pomelda
