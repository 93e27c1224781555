#pragma once
// Where an aligned string stands: the one rule the preview, the mouse work, the alignment
// commands and the printed card all use, so that the card prints as it is shown. And the
// alignment commands themselves: what 左揃え, 右揃え, 中央揃え and 解除 make of a string's record,
// each handed to the editor as one step.

#include "core/base/units.h"
#include "core/layout/model.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace pomelda {

class Editor;

enum AlignKind : int16_t { AlignFree = 0, AlignLeft = 1, AlignRight = 2, AlignCentre = 3 };

// Left edge of a string, in twips of the device it is drawn on. `cardLeft` and `cardWidth` are
// the card's edge and width, `textWidth` the caption's width as drawn on that device, and
// `freeLeft` the place of an unaligned string (used for AlignType 0 and any unknown value).
// AlignDistance is in millimetres: for left alignment the gap from the card's left edge to the
// text, for right alignment the gap from the text's right end to the card's right edge.
float alignedLeft(int16_t AlignType, float AlignDistance, float cardLeft, float cardWidth, float textWidth,
                  float freeLeft);

// 左揃え (AlignMode 1) and 右揃え (AlignMode 2): `s` tied to the card's left or right edge at
// `distance` mm, the card being the reference.
StrItem alignedAtDistance(StrItem s, int16_t AlignMode, float distance);
// 中央揃え: `s` centred on the card; its distance is kept for a later left or right alignment.
StrItem centred(StrItem s);
// 解除: `s` no longer aligned. An aligned string keeps the place it shows, its label's left
// edge `shownLeft`, which becomes its Left: otherwise the next refresh would put it back where
// it stood before it was aligned. A string that stands free from its Left keeps it unchanged.
StrItem unlocked(StrItem s, Twips shownLeft);

// The commands on string `i` of the editor's document, each one step of its history. Left and
// right alignment mark the layout changed; centring and releasing do not. False, and nothing
// changed, when `i` is not a live string of the layout.
bool alignStringAt(Editor& editor, int i, int16_t AlignMode, float distance);
bool centreString(Editor& editor, int i);
bool unlockString(Editor& editor, int i, Twips shownLeft);

// The number dialog in its alignment-distance mode: the prompt before the box, the distance the
// box shows when it opens (that of an aligned string, empty for a free one), and the distance a
// text in the box gives: its leading number in mm, 0 when there is none or it does not fit a
// single.
std::string distancePrompt(int16_t AlignMode);
std::string shownDistance(const StrItem& s);
float distanceFromText(std::string_view text);

}  // namespace pomelda
