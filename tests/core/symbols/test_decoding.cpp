// The symbols read back by a barcode reader: each geometry is drawn into a plain raster of its
// own at 600 and at 300 dpi (a printer's pixels, the bars rounded to them), written as a PGM file, and decoded by
// zbarimg (Debian's zbar-tools). Without zbarimg the tests skip, saying so; where the tools are required
// (POMELDA_REQUIRE_PRINT set and not 0, as in CI) they fail instead.

#include "core/symbols/barcode.h"
#include "core/symbols/qr_code.h"
#include "core/symbols/vcard.h"
#include "support/test_folder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace pomelda;

namespace {

constexpr float Mm = TwipPerMm;
constexpr int Margin = 60;  // white pixels around the symbol, beyond its own quiet zone

std::string findProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) {
            end = dirs.size();
        }
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return {};
}

// The geometry's rectangles in black on white, one byte a pixel.
void writePgm(const SymbolGeometry& g, const std::string& file, int dpi)
{
    const auto px = [dpi](float twips) { return static_cast<int>(std::lround(twips * dpi / 1440.0f)); };
    const int w = px(g.width) + 2 * Margin, h = px(g.height) + 2 * Margin;
    std::vector<unsigned char> image(static_cast<size_t>(w) * h, 255);
    for (const auto& r : g.bars) {
        for (int y = Margin + px(r.top); y < Margin + px(r.bottom()) && y < h; ++y) {
            for (int x = Margin + px(r.left); x < Margin + px(r.right()) && x < w; ++x) {
                image[static_cast<size_t>(y) * w + x] = 0;
            }
        }
    }
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr) << file;
    std::fprintf(f, "P5\n%d %d\n255\n", w, h);
    std::fwrite(image.data(), 1, image.size(), f);
    std::fclose(f);
}

class Decoding : public ::testing::Test {
protected:
    void SetUp() override
    {
        zbarimg_ = findProgram("zbarimg");
        if (zbarimg_.empty()) {
            const char* require = std::getenv("POMELDA_REQUIRE_PRINT");
            if (require && *require && std::string(require) != "0") {
                FAIL()
                    << "zbarimg is missing, and POMELDA_REQUIRE_PRINT is set: install zbar-tools (scripts/deps test)";
            }
            GTEST_SKIP() << "zbarimg is missing: install zbar-tools (scripts/deps test) to read the symbols back";
        }
    }

    // What zbarimg reads in the symbol drawn at `dpi`: its symbology and value,
    // "EAN-13:4901234567894".
    std::string decode(const SymbolGeometry& g, int dpi)
    {
        const std::string file = dir_.file("symbol" + std::to_string(count_++) + ".pgm");
        writePgm(g, file, dpi);
        const std::string command = "'" + zbarimg_ + "' --quiet '" + file + "' 2>/dev/null";
        FILE* p = ::popen(command.c_str(), "r");
        EXPECT_NE(p, nullptr);
        if (!p) {
            return {};
        }
        std::string out;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) {
            out.append(buf, n);
        }
        ::pclose(p);
        if (!out.empty() && out.back() == '\n') {
            out.pop_back();
        }
        return out;
    }

    std::string zbarimg_;
    test::TestFolder dir_;
    int count_ = 0;
};

TEST_F(Decoding, EveryBarcodeKindReadsBack)
{
    struct Case {
        int kind;
        const char* value;
        const char* read;
    };
    const Case cases[] = {
        {0, "490123456789", "EAN-13:4901234567894"},
        {0, "4569951116179", "EAN-13:4569951116179"},
        {1, "4901234", "EAN-8:49012347"},
        {2, "0123456789", "Codabar:A0123456789A"},
        {2, "C12-34$5D", "Codabar:C12-34$5D"},
        {3, "POMELDA-21", "CODE-39:POMELDA-21"},
        {4, "12345678", "I2/5:12345678"},
    };
    for (const auto& c : cases) {
        for (bool hri : {true, false}) {
            const SymbolResult r = encodeBarcode(c.kind, c.value, 0, hri, 15 * Mm);
            ASSERT_TRUE(r) << c.value << ": " << r.reason;
            for (int dpi : {600, 300}) {
                EXPECT_EQ(decode(*r.geometry, dpi), c.read) << c.value << " at " << dpi << " dpi";
            }
        }
    }
}

TEST_F(Decoding, QrCodesWithJapaneseTextReadBack)
{
    const std::string vcard = vCard({"山田 太郎", "株式会社ポメルダ", "03-1234-5678", "taro@example.jp"});
    const std::string texts[] = {
        "山田太郎",
        "ポメルダ名刺 https://example.jp/名刺?id=42&会員=はい",
        "https://example.jp/",
        vcard,
    };
    for (const auto& text : texts) {
        for (QrLevel level : {QrLevel::L, QrLevel::H}) {
            const SymbolResult r = encodeQr(text, level, 25 * Mm);
            ASSERT_TRUE(r) << text << ": " << r.reason;
            for (int dpi : {600, 300}) {
                EXPECT_EQ(decode(*r.geometry, dpi), "QR-Code:" + text) << dpi << " dpi";
            }
        }
    }
}

TEST_F(Decoding, AQrCodeAtTheLeastModuleReadsBackAt300Dpi)
{
    // The smallest square the text is taken in, half a millimetre at a time from 5 mm: its
    // module is little above 0.25 mm, three pixels of a 300 dpi printer.
    const std::string text = "ポメルダ名刺 https://example.jp/名刺?id=42&会員=はい";
    float side = 5;
    SymbolResult r = encodeQr(text, QrLevel::M, side * Mm);
    while (!r && side < 50) {
        side += 0.5f;
        r = encodeQr(text, QrLevel::M, side * Mm);
    }
    ASSERT_TRUE(r) << r.reason;
    EXPECT_LT(r.geometry->bars.front().height, 0.27f * Mm);
    EXPECT_EQ(decode(*r.geometry, 300), "QR-Code:" + text);
}

}  // namespace
