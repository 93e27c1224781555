#pragma once
// How an item looks on the screen and on the printer: the font of a string item and the Qt
// colour of a colour value of the model.

#include "core/layout/model.h"

#include <QColor>
#include <QFont>

namespace pomelda {

// A string item with no font name is drawn in this face.
inline constexpr const char* DefaultFace = "ＭＳ ゴシック";

// The largest size a string is drawn and measured at, in points. Near 18,000 pixels FreeType's
// metrics wrap round (the ascent turns negative) and the text vanishes; 1,000 pt stays below
// that up to a 1200-dpi printer, and is already 35 cm, several times a card's height.
inline constexpr int MaxDrawnPointSize = 1000;

// The font a string item is drawn and measured in: its face (or the default face), size, bold
// and italic. The size is kept within 1 pt and MaxDrawnPointSize; the item keeps its own.
QFont itemFont(const StrItem& s);

// A colour value of the model: red + 256 x green + 65536 x blue, red in the lowest byte.
QColor colorOf(int32_t value);

// The light cyan of the main window's panels.
inline constexpr int32_t LightCyan = 0x00FFFFC0;

}  // namespace pomelda
