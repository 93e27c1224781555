#include "core/symbols/qr_code.h"

#include "core/base/units.h"
#include "core/symbols/zint_symbol.h"

#include <cmath>
#include <cstdio>

namespace pomelda {

namespace {

constexpr const char* LevelNames[] = {"L", "M", "Q", "H"};

SymbolResult refused(std::string reason)
{
    return {std::nullopt, std::move(reason)};
}

}  // namespace

std::optional<QrLevel> qrLevelFromText(std::string_view text)
{
    for (int i = 0; i < 4; ++i) {
        if (text == LevelNames[i]) {
            return static_cast<QrLevel>(i);
        }
    }
    return std::nullopt;
}

SymbolResult encodeQr(std::string_view text, QrLevel level, float size)
{
    if (text.empty()) {
        return refused("QRコードの内容が空です");
    }
    const char* levelName = LevelNames[static_cast<int>(level)];
    const std::string tooLong = std::string("内容が長すぎて、誤り訂正 ") + levelName + " の QRコードに入りません";
    // Far beyond what the largest symbol holds (2,953 bytes), and what zint takes at all.
    if (text.size() > ZINT_MAX_DATA_LEN) {
        return refused(tooLong);
    }
    symbols::ZintSymbol s = symbols::makeZintSymbol(BARCODE_QRCODE);
    if (!s) {
        return refused("QRコードを作れません");
    }
    s->option_1 = static_cast<int>(level) + 1;
    // The modules are read from zint's raster at one pixel a module, which costs a tenth of
    // what its vectors do; the rectangles are made here, a run of a row one rectangle.
    const int rc = ZBarcode_Encode_and_Buffer(s.get(), reinterpret_cast<const unsigned char*>(text.data()),
                                              static_cast<int>(text.size()), 0);
    if (rc >= ZINT_ERROR || !s->bitmap || s->bitmap_width != s->width || s->bitmap_height != s->width) {
        return refused(rc == ZINT_ERROR_TOO_LONG ? tooLong : std::string("QRコードを作れません"));
    }

    const int across = s->width + 2 * QrQuietZone;
    const float module = size / static_cast<float>(across);
    if (!(module >= QrMinModuleMm * TwipPerMm)) {
        char least[32];
        std::snprintf(least, sizeof least, "%.1f", std::ceil(across * QrMinModuleMm * 10 - 1e-3f) / 10);
        return refused(std::string("QRコードが小さすぎます: この内容には一辺 ") + least + " mm 以上が要ります");
    }

    SymbolGeometry g;
    g.width = size;
    g.height = size;
    const int n = s->width;
    // Three bytes (red, green, blue) a pixel, black on white.
    const auto dark = [&](int x, int y) { return s->bitmap[(static_cast<size_t>(y) * n + x) * 3] < 128; };
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n;) {
            if (!dark(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < n && dark(x, y)) {
                ++x;
            }
            g.bars.push_back({static_cast<float>(QrQuietZone + start) * module,
                              static_cast<float>(QrQuietZone + y) * module, static_cast<float>(x - start) * module,
                              module});
        }
    }
    return {std::move(g), {}};
}

}  // namespace pomelda
