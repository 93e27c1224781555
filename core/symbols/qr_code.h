#pragma once
// QR codes, encoded by libzint into the squares of their dark modules.
//
// The text is put into the symbol as its UTF-8 bytes in byte mode, without an ECI designator:
// what the phones' readers decode as UTF-8 (they tell UTF-8 by its bytes, and some older ones
// stumble over an ECI). Runs of digits or capitals may take the denser modes, as any encoder
// does; the text read back is the same.

#include "core/symbols/symbol.h"

#include <optional>
#include <string_view>

namespace pomelda {

// The error-correction levels, from the least (about 7 % of the symbol may be lost) to the most
// (about 30 %).
enum class QrLevel { L, M, Q, H };

// The level a layout names: "L", "M", "Q" or "H"; nothing for anything else.
std::optional<QrLevel> qrLevelFromText(std::string_view text);

// The least module printed: below it a phone's camera no longer reads a symbol on a card.
inline constexpr float QrMinModuleMm = 0.25f;
// The quiet zone around the symbol, in modules.
inline constexpr int QrQuietZone = 4;

// The QR code of `text` at `level`, in the smallest version that holds it, as a square `size`
// twips on a side with its quiet zone of four modules inside it: the dark modules as rectangles,
// each run of them along a row one rectangle. Refused with the reason when the text is empty,
// too long for any QR code at that level, or needs more modules than `size` holds at the least
// module.
SymbolResult encodeQr(std::string_view text, QrLevel level, float size);

}  // namespace pomelda
