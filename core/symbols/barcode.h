#pragma once
// Barcodes of the five kinds a barcode item names, encoded by libzint into bars and the digits
// printed under them.
//
// Module widths are fixed for print: JAN13 and JAN8 at their standard 0.33 mm module (a JAN13
// with its quiet zones is 37.29 mm wide, a JAN8 26.73 mm), NW7, CODE39 and ITF at a narrow bar
// of 0.25 mm. Every kind keeps its quiet zones (JAN13 11 and 7 modules, JAN8 7 and 7, the others
// 10 on each side) inside the symbol's width.

#include "core/symbols/symbol.h"

#include <string_view>

namespace pomelda {

// The kinds in the order of the layout file's kind table: a barcode item's 種別 is an index.
enum class BarcodeKind { Jan13 = 0, Jan8 = 1, Nw7 = 2, Code39 = 3, Itf = 4 };
inline constexpr int BarcodeKindCount = 5;

inline constexpr float JanModuleMm = 0.33f;
inline constexpr float NarrowBarMm = 0.25f;
// The least height of the bars, the digits under them not counted.
inline constexpr float MinBarHeightMm = 5;

// The check digit of a JAN (EAN) number without it: 12 digits for a JAN13, 7 for a JAN8. From
// the last digit leftwards the digits are weighted 3, 1, 3, 1...; the check digit takes the sum
// up to the next multiple of 10. -1 when `digits` holds anything but the digits 0 to 9.
int janCheckDigit(std::string_view digits);

// The barcode of `kind` (the index of the kind table) for `value`, `height` twips high in all,
// with the digits under the bars when `hri` is set.
//
// `digits` (the item's 桁数) is the number of characters the value must have as it is given:
// it catches a number that lost its leading zeros on the way into the table. 0 or less checks
// nothing.
//
// JAN13 takes 12 digits and adds the check digit, or 13 and checks it; JAN8 likewise 7 or 8.
// NW7 takes a value with its start and stop characters (A to D at both ends) or without them,
// when A is put at both ends. CODE39 takes a value with or without the asterisks of its start
// and stop. ITF takes an even number of digits. Anything else is refused with the reason.
SymbolResult encodeBarcode(int kind, std::string_view value, int digits, bool hri, float height);

}  // namespace pomelda
