/*
 * Turns a value and a kind index into bars and digit texts measured in twips, or into a reason for
 * refusal. encodeBarcode drives it: prepare checks the value by the rules of its kind and rewrites
 * it into what zint expects, zint encodes that, and the resulting vector is scaled from modules to
 * the item's size. Refusals travel as texts for the user, and the first one found ends the work.
 * The checks before prepare matter, since the helpers for the kinds rely on a non-empty value and
 * a valid kind.
 */
#include "core/symbols/barcode.h"

#include "core/base/text.h"
#include "core/symbols/zint_symbol.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pomelda {

namespace {

// Indexed by the number of the kind, so the order has to follow BarcodeKind.
constexpr const char* KindNames[BarcodeKindCount] = {"JAN13", "JAN8", "NW7", "CODE39", "ITF"};

// The digits under the bars, in modules: the font's em, the space between the bars and the
// line, and how far a JAN's guard bars reach down between the digits.
constexpr float JanTextEm = 10;
constexpr float OtherTextEm = 8;
constexpr float OtherTextGap = 1;
constexpr float JanGuardDescent = 5;
constexpr float JanDigitPitch = 7;

// True for an empty string as well, so janCheckDigit("") gives 0, not -1.
bool allDigits(std::string_view s)
{
    for (char c : s) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

bool isNw7StartStop(char c)
{
    return c >= 'A' && c <= 'D';
}

bool isNw7Data(char c)
{
    return (c >= '0' && c <= '9') || std::string_view("-$:/.+").find(c) != std::string_view::npos;
}

bool isCode39Data(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
           std::string_view(" -.$/+%").find(c) != std::string_view::npos;
}

// A length in millimetres for a message, to a tenth, rounded up so that the length asked for
// is enough: "8.3".
std::string mmText(float mm)
{
    // The small amount taken off keeps float noise from adding a tenth: 8.3 may come out a hair
    // above 83 tenths and still has to print as 8.3, while 7.25 rises to 7.3.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", std::ceil(mm * 10 - 1e-3f) / 10);
    return buf;
}

// What zint is given for a value of a kind, or why the kind cannot take the value.
struct Prepared {
    std::string data;
    // Empty when the value was accepted; encodeBarcode tells the two outcomes apart by this field
    // alone.
    std::string reason;
};

// `length` counts the digits without the check digit, 12 or 7; one more digit is taken as the
// check digit and compared.
Prepared janData(std::string_view value, size_t length, const char* name)
{
    if (!allDigits(value) || (value.size() != length && value.size() != length + 1)) {
        return {{},
                std::string(name) + " は数字" + std::to_string(length) + "桁か" + std::to_string(length + 1) +
                    "桁です"};
    }
    const std::string_view number = value.substr(0, length);
    if (value.size() == length + 1) {
        const int check = janCheckDigit(number);
        if (value[length] - '0' != check) {
            return {{},
                    std::string(name) + " のチェックデジットが違います（" + std::to_string(length + 1) + "桁目は " +
                        std::to_string(check) + " です）"};
        }
    }
    // zint is always given the number without its check digit, and works it out itself.
    return {std::string(number), {}};
}

Prepared nw7Data(std::string_view value)
{
    const bool first = isNw7StartStop(value.front());
    const bool last = isNw7StartStop(value.back());
    // The size test refuses "AA", which has nothing between its ends, and a lone "A", which is its
    // own first and last character and would make size() - 2 below wrap around.
    if (first != last || (first && value.size() < 3)) {
        return {{}, "NW7 のスタート・ストップ文字（A～D）は始めと終わりの両方に置きます"};
    }
    const std::string_view inner = first ? value.substr(1, value.size() - 2) : value;
    for (char c : inner) {
        if (!isNw7Data(c)) {
            return {{}, "NW7 に使えるのは数字と - $ : / . + です（始めと終わりには A～D も置けます）"};
        }
    }
    return {first ? std::string(value) : "A" + std::string(value) + "A", {}};
}

Prepared code39Data(std::string_view value)
{
    std::string_view inner = value;
    // The size test keeps a lone "*" from counting as both ends; it then fails the character
    // check. "**" is stripped to nothing and refused as empty.
    if (inner.size() >= 2 && inner.front() == '*' && inner.back() == '*') {
        inner = inner.substr(1, inner.size() - 2);
    }
    if (inner.empty()) {
        return {{}, "バーコードの値が空です"};
    }
    for (char c : inner) {
        if (!isCode39Data(c)) {
            return {{}, "CODE39 に使えるのは英大文字、数字、空白と - . $ / + % です"};
        }
    }
    // The asterisks are left off because zint adds the start and stop itself.
    return {std::string(inner), {}};
}

Prepared prepare(BarcodeKind kind, std::string_view value)
{
    switch (kind) {
    case BarcodeKind::Jan13: return janData(value, 12, "JAN13");
    case BarcodeKind::Jan8: return janData(value, 7, "JAN8");
    case BarcodeKind::Nw7: return nw7Data(value);
    case BarcodeKind::Code39: return code39Data(value);
    case BarcodeKind::Itf:
        // ITF encodes its digits in pairs, hence the even count.
        if (!allDigits(value) || value.size() % 2 != 0) {
            return {{}, "ITF は偶数桁の数字です"};
        }
        return {std::string(value), {}};
    }
    return {};
}

int symbologyOf(BarcodeKind kind)
{
    switch (kind) {
    case BarcodeKind::Jan13:
    // One symbology serves both kinds: zint tells them apart by the number of digits, 12 or 7.
    case BarcodeKind::Jan8: return BARCODE_EANX;
    case BarcodeKind::Nw7: return BARCODE_CODABAR;
    case BarcodeKind::Code39: return BARCODE_CODE39;
    case BarcodeKind::Itf: return BARCODE_C25INTER;
    }
    return 0;
}

SymbolResult refused(std::string reason)
{
    return {std::nullopt, std::move(reason)};
}

}  // namespace

int janCheckDigit(std::string_view digits)
{
    if (!allDigits(digits)) {
        return -1;
    }
    int sum = 0;
    // The weights alternate by 4 - weight: 3, 1, 3. For 490123456789 the sum is 126, so the check
    // digit is 4. The outer % 10 below turns a 10 into 0 when the sum is already a multiple of 10.
    int weight = 3;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        sum += (*it - '0') * weight;
        weight = 4 - weight;
    }
    return (10 - sum % 10) % 10;
}

SymbolResult encodeBarcode(int kindIndex, std::string_view value, int digits, bool hri, float height)
{
    // Has to come before the cast and the lookup in KindNames.
    if (kindIndex < 0 || kindIndex >= BarcodeKindCount) {
        return refused("バーコードの種別が分かりません");
    }
    const auto kind = static_cast<BarcodeKind>(kindIndex);
    const char* name = KindNames[kindIndex];
    if (value.empty()) {
        return refused("バーコードの値が空です");
    }
    Prepared prepared = prepare(kind, value);
    if (!prepared.reason.empty()) {
        return refused(prepared.reason);
    }
    // Counted on the value as given, not on the prepared data: "A123A" has 5 characters, and
    // asterisks typed around a CODE39 value count too.
    const size_t length = charCount(value);
    if (digits > 0 && length != static_cast<size_t>(digits)) {
        return refused("値は" + std::to_string(length) + "桁ですが、桁数は" + std::to_string(digits) + "です");
    }

    symbols::ZintSymbol s = symbols::makeZintSymbol(symbologyOf(kind));
    if (!s) {
        return refused(std::string("値を ") + name + " のバーコードにできません");
    }
    s->output_options = BARCODE_QUIET_ZONES;
    s->show_hrt = hri ? 1 : 0;
    const int rc =
        ZBarcode_Encode_and_Buffer_Vector(s.get(), reinterpret_cast<const unsigned char*>(prepared.data.data()),
                                          static_cast<int>(prepared.data.size()), 0);
    // Codes below ZINT_ERROR are warnings, and the symbol is still used.
    if (rc >= ZINT_ERROR || !s->vector) {
        if (rc == ZINT_ERROR_TOO_LONG) {
            return refused(std::string("値が長すぎて ") + name + " のバーコードにできません");
        }
        return refused(std::string("値を ") + name + " のバーコードにできません");
    }

    const bool jan = kind == BarcodeKind::Jan13 || kind == BarcodeKind::Jan8;
    const float module = (jan ? JanModuleMm : NarrowBarMm) * TwipPerMm;
    const float em = jan ? JanTextEm : OtherTextEm;
    const float gap = jan ? 0 : OtherTextGap;
    // The digits take their room out of the total height: 10 modules of 0.33 mm, or 3.3 mm, for a
    // JAN, and 9 of 0.25 mm, or 2.25 mm, for the others.
    const float textHeight = hri ? (em + gap) * module : 0;
    const float barHeight = height - textHeight;
    // Written as a negation so that a NaN height is refused too.
    if (!(barHeight >= MinBarHeightMm * TwipPerMm)) {
        return refused("バーコードの高さが足りません: " + mmText(MinBarHeightMm + textHeight / TwipPerMm) +
                       " mm 以上にしてください");
    }

    SymbolGeometry g;
    g.width = s->vector->width * module;
    g.height = height;
    // The bars all stand as high as the shortest; a JAN's guard bars, which zint draws longer,
    // reach down between the digits.
    float shortest = 0;
    for (const zint_vector_rect* r = s->vector->rectangles; r; r = r->next) {
        // 0 stands for no bar seen yet.
        shortest = shortest == 0 ? r->height : std::min(shortest, r->height);
    }
    for (const zint_vector_rect* r = s->vector->rectangles; r; r = r->next) {
        // The margin absorbs float differences between bars of equal height. Without digits no bar
        // reaches down, as barHeight is then the full height.
        const bool guard = hri && jan && r->height > shortest + 0.01f;
        g.bars.push_back(
            {r->x * module, 0, r->width * module, guard ? barHeight + JanGuardDescent * module : barHeight});
    }
    if (hri) {
        for (const zint_vector_string* t = s->vector->strings; t; t = t->next) {
            const std::string_view text = reinterpret_cast<const char*>(t->text);
            // A JAN's digits stand one to each seven modules between its guard bars; zint's
            // suggested width for them is wider than that room.
            const float across = jan ? JanDigitPitch * static_cast<float>(text.size()) : t->width;
            // Centred on t->x unless halign says left (1) or right (2).
            float left = t->x - across / 2;
            if (t->halign == 1) {
                left = t->x;
            } else if (t->halign == 2) {
                left = t->x - across;
            }
            // The right edge is taken from the unclipped left one. A text from -1 to 11 becomes 0
            // to 11; clipping the left first would push its right edge to 12.
            const float right = std::min(left + across, s->vector->width);
            left = std::max(left, 0.0f);
            // The last value is the em in points, at 20 twips a point.
            g.texts.push_back({std::string(text),
                               {left * module, barHeight + gap * module, (right - left) * module, em * module},
                               em * module / 20});
        }
    }
    return {std::move(g), {}};
}

}  // namespace pomelda
