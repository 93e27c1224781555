// QR codes as squares: the modules inside the quiet zone, the levels, and the texts that are
// too long or too dense for their size, refused in their Japanese words.

#include "core/symbols/qr_code.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace pomelda;

namespace {

constexpr float Mm = TwipPerMm;

// The symbol's modules, dark or light, read back from the rectangles: each rectangle must lie
// on whole modules inside the quiet zone, and no module may be covered twice.
struct Modules {
    int across = 0;  // the symbol's modules on a side, the quiet zone not counted
    std::vector<int> covered;
    bool dark(int x, int y) const { return covered[y * across + x] > 0; }
};

Modules modulesOf(const SymbolGeometry& g, int across)
{
    Modules m{across, std::vector<int>(across * across, 0)};
    const float module = g.width / (across + 2 * QrQuietZone);
    for (const auto& r : g.bars) {
        const float x = r.left / module - QrQuietZone;
        const float y = r.top / module - QrQuietZone;
        const float w = r.width / module;
        const float h = r.height / module;
        for (float v : {x, y, w, h}) {
            EXPECT_NEAR(v, std::round(v), 1e-3f) << "a rectangle off the modules";
        }
        const int x0 = static_cast<int>(std::lround(x)), y0 = static_cast<int>(std::lround(y));
        const int x1 = x0 + static_cast<int>(std::lround(w)), y1 = y0 + static_cast<int>(std::lround(h));
        EXPECT_TRUE(x0 >= 0 && y0 >= 0 && x1 <= across && y1 <= across) << "a rectangle in the quiet zone";
        for (int yy = std::max(y0, 0); yy < std::min(y1, across); ++yy) {
            for (int xx = std::max(x0, 0); xx < std::min(x1, across); ++xx) {
                ++m.covered[yy * across + xx];
            }
        }
    }
    for (int c : m.covered) {
        EXPECT_LE(c, 1) << "a module covered twice";
    }
    return m;
}

// The modules on a side: the extent of the dark modules, which the finder patterns reach.
int acrossOf(const SymbolGeometry& g, float module)
{
    float right = 0;
    for (const auto& r : g.bars) {
        right = std::max(right, r.right());
    }
    return static_cast<int>(std::lround(right / module)) - QrQuietZone;
}

TEST(QrCode, ModulesInsideTheQuietZone)
{
    const float size = 20 * Mm;
    const SymbolResult r = encodeQr("https://example.jp/", QrLevel::M, size);
    ASSERT_TRUE(r) << r.reason;
    const SymbolGeometry& g = *r.geometry;
    EXPECT_FLOAT_EQ(g.width, size);
    EXPECT_FLOAT_EQ(g.height, size);
    EXPECT_TRUE(g.texts.empty());
    // 19 bytes at M take version 2: 25 modules, and 4 of quiet zone on each side.
    const float module = size / (25 + 8);
    EXPECT_EQ(acrossOf(g, module), 25);
    const Modules m = modulesOf(g, 25);
    // The three finder patterns: a dark ring of 7, a light ring inside it, a dark 3 x 3 core.
    for (auto [ox, oy] : {std::pair{0, 0}, std::pair{18, 0}, std::pair{0, 18}}) {
        EXPECT_TRUE(m.dark(ox, oy) && m.dark(ox + 6, oy + 6) && m.dark(ox + 6, oy) && m.dark(ox, oy + 6));
        EXPECT_FALSE(m.dark(ox + 1, oy + 1) || m.dark(ox + 5, oy + 5));
        EXPECT_TRUE(m.dark(ox + 2, oy + 2) && m.dark(ox + 3, oy + 3) && m.dark(ox + 4, oy + 4));
    }
    // A run of a row is one rectangle: no two rectangles of a row touch.
    int dark = 0;
    for (int c : m.covered) {
        dark += c;
    }
    EXPECT_LT(g.bars.size() * 2, static_cast<size_t>(dark));
    for (size_t i = 1; i < g.bars.size(); ++i) {
        EXPECT_NEAR(g.bars[i].height, module, 1e-3f);
        if (g.bars[i].top == g.bars[i - 1].top) {
            EXPECT_GT(g.bars[i].left, g.bars[i - 1].right() + module / 2) << "a run cut in two";
        }
    }
}

TEST(QrCode, AHigherLevelTakesMoreModules)
{
    const std::string url = "https://example.jp/members/card?id=0123456789&name=%E5%B1%B1%E7%94%B0&from=pomelda-21";
    // 87 bytes: version 5 (37 modules) at L, version 9 (53 modules) at H.
    const float moduleL = 40 * Mm / (37 + 8), moduleH = 40 * Mm / (53 + 8);
    EXPECT_EQ(acrossOf(*encodeQr(url, QrLevel::L, 40 * Mm).geometry, moduleL), 37);
    EXPECT_EQ(acrossOf(*encodeQr(url, QrLevel::H, 40 * Mm).geometry, moduleH), 53);
}

TEST(QrCode, Refusals)
{
    struct Case {
        std::string text;
        QrLevel level;
        float sizeMm;
        const char* reason;
    };
    const Case cases[] = {
        {"", QrLevel::M, 20, "QRコードの内容が空です"},
        // The largest symbol holds 2,953 bytes at L and 1,273 at H.
        {std::string(2954, 'a'), QrLevel::L, 200, "内容が長すぎて、誤り訂正 L の QRコードに入りません"},
        {std::string(1274, 'a'), QrLevel::H, 200, "内容が長すぎて、誤り訂正 H の QRコードに入りません"},
        {std::string(100000, 'a'), QrLevel::L, 200, "内容が長すぎて、誤り訂正 L の QRコードに入りません"},
        // HELLO is version 1: 21 modules and 8 of quiet zone, 29 x 0.25 mm = 7.25 mm at least.
        {"HELLO", QrLevel::M, 7.2f, "QRコードが小さすぎます: この内容には一辺 7.3 mm 以上が要ります"},
        {"HELLO", QrLevel::M, 0, "QRコードが小さすぎます: この内容には一辺 7.3 mm 以上が要ります"},
        {"HELLO", QrLevel::M, NAN, "QRコードが小さすぎます: この内容には一辺 7.3 mm 以上が要ります"},
    };
    for (const auto& c : cases) {
        const SymbolResult r = encodeQr(c.text, c.level, c.sizeMm * Mm);
        EXPECT_FALSE(r) << c.reason;
        EXPECT_EQ(r.reason, c.reason);
    }
    EXPECT_TRUE(encodeQr(std::string(2953, 'a'), QrLevel::L, 200 * Mm));
    EXPECT_TRUE(encodeQr(std::string(1273, 'a'), QrLevel::H, 200 * Mm));
    EXPECT_TRUE(encodeQr("HELLO", QrLevel::M, 7.25f * Mm));
}

TEST(QrCode, LevelsByName)
{
    EXPECT_EQ(qrLevelFromText("L"), QrLevel::L);
    EXPECT_EQ(qrLevelFromText("M"), QrLevel::M);
    EXPECT_EQ(qrLevelFromText("Q"), QrLevel::Q);
    EXPECT_EQ(qrLevelFromText("H"), QrLevel::H);
    for (const char* bad : {"", "l", "MM", "Ｍ", "X"}) {
        EXPECT_EQ(qrLevelFromText(bad), std::nullopt) << bad;
    }
}

}  // namespace
