#pragma once
// Where an aligned string stands: the one rule the preview, the mouse work, the alignment
// commands and the printed card all use, so that the card prints as it is shown.

#include <cstdint>

namespace pomelda {

enum AlignKind : int16_t { AlignFree = 0, AlignLeft = 1, AlignRight = 2, AlignCentre = 3 };

// Left edge of a string, in twips of the device it is drawn on. `cardLeft` and `cardWidth` are
// the card's edge and width, `textWidth` the caption's width as drawn on that device, and
// `freeLeft` the place of an unaligned string (used for AlignType 0 and any unknown value).
// AlignDistance is in millimetres: for left alignment the gap from the card's left edge to the
// text, for right alignment the gap from the text's right end to the card's right edge.
float alignedLeft(int16_t AlignType, float AlignDistance, float cardLeft, float cardWidth, float textWidth,
                  float freeLeft);

}  // namespace pomelda
