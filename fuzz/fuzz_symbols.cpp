// Feeds arbitrary values to the barcode and QR code encoders and to the vCard writer. The first
// four bytes choose the barcode's kind (an index beyond the table too), its 桁数, whether its
// digits are printed with the QR code's level, and the barcode's height with the QR code's side;
// the rest is the value. An
// encoding either gives marks or a reason, never both; every mark lies inside the symbol (a QR
// code's inside its quiet zone) with a size above 0; and the vCard keeps one property a line
// whatever breaks its values hold.

#include "core/symbols/barcode.h"
#include "core/symbols/qr_code.h"
#include "core/symbols/vcard.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_symbols: %s\n", what);
        std::abort();
    }
}

void checkMarks(const pomelda::SymbolResult& r, float inset)
{
    check(r.geometry.has_value() != !r.reason.empty(), "an encoding gives both marks and a reason, or neither");
    if (!r) {
        return;
    }
    const pomelda::SymbolGeometry& g = *r.geometry;
    check(std::isfinite(g.width) && std::isfinite(g.height) && g.width > 0 && g.height > 0, "a symbol has no size");
    check(!g.bars.empty(), "a symbol has no bars");
    const float slack = 0.01f;
    for (const auto& b : g.bars) {
        check(b.width > 0 && b.height > 0, "a bar of no size");
        check(b.left >= inset - slack && b.top >= inset - slack && b.right() <= g.width - inset + slack &&
                  b.bottom() <= g.height - inset + slack,
              "a bar outside the symbol");
    }
    for (const auto& t : g.texts) {
        check(!t.text.empty() && t.points > 0, "an empty line of digits");
        check(t.box.left >= 0 && t.box.right() <= g.width + slack && t.box.bottom() <= g.height + slack,
              "a line of digits outside the symbol");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) {
        return 0;
    }
    const int kind = data[0] % 7 - 1;  // -1 to 5: one beyond each end of the kind table
    const int digits = data[1] % 20 - 1;
    const bool hri = (data[2] & 1) != 0;
    const auto level = static_cast<pomelda::QrLevel>((data[2] >> 1) & 3);
    const float height = static_cast<float>(data[3] % 32) * pomelda::TwipPerMm;  // 0 to 31 mm
    const float side = static_cast<float>(data[3] >> 1) * pomelda::TwipPerMm;    // 0 to 127 mm
    const std::string_view value(reinterpret_cast<const char*>(data) + 4, size - 4);

    const pomelda::SymbolResult bar = pomelda::encodeBarcode(kind, value, digits, hri, height);
    checkMarks(bar, 0);
    if (bar) {
        check(kind >= 0 && kind < pomelda::BarcodeKindCount, "a barcode of no kind");
        check(digits <= 0 || value.size() == static_cast<size_t>(digits), "a value of another 桁数 is taken");
        check(bar.geometry->texts.empty() != hri, "the digits are printed against the item's choice");
    }

    const pomelda::SymbolResult qr = pomelda::encodeQr(value, level, side);
    if (qr) {
        check(qr.geometry->width == side && qr.geometry->height == side, "a QR code of another size");
        checkMarks(qr, 0);
        // The quiet zone: nothing within four modules of the edge. The module is the least
        // rectangle's height, every rectangle being one row high.
        const float m = qr.geometry->bars.front().height;
        check(m >= pomelda::QrMinModuleMm * pomelda::TwipPerMm * 0.999f, "a QR module below the least");
        for (const auto& b : qr.geometry->bars) {
            check(std::fabs(b.height - m) < 0.01f, "a rectangle more than a row high");
            check(b.left >= 4 * m - 0.01f && b.top >= 4 * m - 0.01f && b.right() <= side - 4 * m + 0.01f &&
                      b.bottom() <= side - 4 * m + 0.01f,
                  "a module in the quiet zone");
        }
    } else {
        checkMarks(qr, 0);
    }

    const std::string card =
        pomelda::vCard({std::string(value), std::string(value), std::string(value), std::string(value)});
    size_t lines = 0;
    for (size_t at = 0; at < card.size();) {
        const size_t end = card.find("\r\n", at);
        check(end != std::string::npos, "a vCard line without its CR LF");
        const std::string_view line(card.data() + at, end - at);
        check(line.find('\r') == std::string_view::npos && line.find('\n') == std::string_view::npos,
              "a line break inside a vCard value");
        at = end + 2;
        ++lines;
    }
    check(lines == (value.empty() ? 5u : 8u), "a vCard with another number of lines");
    return 0;
}
