// Times the encoding of symbols as a merged run makes them, one a card: 10,000 JAN13 barcodes
// of different numbers, with their digits, and 10,000 QR codes of different 100-character URLs,
// at level M on a 20 mm square.
//
// What we hold the encoders to: a card's barcode and QR code together within 1 ms, so that a
// run of 10,000 cards spends at most 10 s encoding. Exits 1 when the goal is missed.
//
// Usage: bench_symbols [repetitions]   (default 5; the median of the repetitions is shown)

#include "core/base/units.h"
#include "core/symbols/barcode.h"
#include "core/symbols/qr_code.h"
#include "timing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using pomelda::bench::Clock;
using pomelda::bench::median;
using pomelda::bench::msSince;

constexpr int Symbols = 10000;

std::string number12(int i)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "4901%08d", i);
    return buf;
}

// A URL of exactly 100 characters, different for each card.
std::string url(int i)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06d", i);
    std::string u = "https://members.example.jp/card/view?member=" + std::string(buf) + "&office=tokyo&from=pomelda&t=";
    u.resize(100, 'x');
    return u;
}

}  // namespace

int main(int argc, char** argv)
{
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<std::string> numbers, urls;
    for (int i = 0; i < Symbols; ++i) {
        numbers.push_back(number12(i));
        urls.push_back(url(i));
    }
    std::vector<double> jan, qr;
    size_t marks = 0;
    for (int r = 0; r < reps; ++r) {
        auto t0 = Clock::now();
        for (const auto& n : numbers) {
            const pomelda::SymbolResult s = pomelda::encodeBarcode(0, n, 12, true, 15 * pomelda::TwipPerMm);
            if (!s) {
                std::fprintf(stderr, "bench_symbols: %s refused: %s\n", n.c_str(), s.reason.c_str());
                return 1;
            }
            marks += s.geometry->bars.size();
        }
        jan.push_back(msSince(t0));
        t0 = Clock::now();
        for (const auto& u : urls) {
            const pomelda::SymbolResult s = pomelda::encodeQr(u, pomelda::QrLevel::M, 20 * pomelda::TwipPerMm);
            if (!s) {
                std::fprintf(stderr, "bench_symbols: %s refused: %s\n", u.c_str(), s.reason.c_str());
                return 1;
            }
            marks += s.geometry->bars.size();
        }
        qr.push_back(msSince(t0));
    }
    const double janMs = median(jan), qrMs = median(qr);
    const double perCard = (janMs + qrMs) / Symbols;
    std::printf("%d JAN13 barcodes: %.1f ms (%.1f us each)\n", Symbols, janMs, janMs * 1000 / Symbols);
    std::printf("%d QR codes of 100 characters: %.1f ms (%.1f us each)\n", Symbols, qrMs, qrMs * 1000 / Symbols);
    std::printf("a card's barcode and QR code: %.3f ms (goal: at most 1 ms); %zu rectangles in all\n", perCard, marks);
    return perCard <= 1.0 ? 0 : 1;
}
