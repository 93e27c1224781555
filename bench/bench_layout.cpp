// Times WriteXX and ReadXX on layouts of 1,000, 10,000 and 32,767 string items (the most a
// 16-bit count allows), through real files in a temporary folder.
//
// What we hold the file code to: the largest layout written and read back in under 0.3 s
// together, and at most 40 times the cost of the small one, so that nothing in the reader or
// the writer grows faster than the file. Exits 1 when a goal is missed.
//
// Usage: bench_layout [repetitions]   (default 5; the median of the repetitions is shown)

#include "core/base/platform.h"
#include "core/base/save_text.h"
#include "core/base/sjis.h"
#include "core/base/textfile.h"
#include "core/layout/layout_file.h"
#include "core/layout/model.h"
#include "support/fake_platform.h"
#include "support/test_folder.h"
#include "timing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using pomelda::test::FakePlatform;
using pomelda::test::TestFolder;

// Texts of the kind a card holds, so that the Shift_JIS conversion does its usual work.
const char* const Captions[] = {
    "株式会社サンプル工房", "山田 花子",
    "企画開発部　主任",     "〒100-0001 東京都千代田区千代田1-2-3",
    "TEL 03-1234-5678",     "E-mail: hanako.yamada@sample-kobo.example",
    "ｻﾝﾌﾟﾙ ｺｳﾎﾞｳ",          "㈱サンプル①～髙橋",
};
const char* const Fonts[] = {"ＭＳ ゴシック", "ＭＳ 明朝", "ＭＳ Ｐゴシック", "ＭＳ Ｐ明朝", ""};

void fillLayout(pomelda::State& st, int items)
{
    st.panel[pomelda::PanelField::TopMargin] = std::string("11");
    st.panel[pomelda::PanelField::LeftMargin] = std::string("14");
    st.panel[pomelda::PanelField::Col] = std::string("2");
    st.panel[pomelda::PanelField::Row] = std::string("5");
    st.panel[pomelda::PanelField::GapX] = std::string("0");
    st.panel[pomelda::PanelField::GapY] = std::string("0");
    st.WidthLabel = 91;
    st.HeightLabel = 55;
    st.DataStr.assign(static_cast<size_t>(items), pomelda::StrItem{});
    for (int i = 0; i < items; ++i) {
        pomelda::StrItem& s = st.DataStr[static_cast<size_t>(i)];
        s.Top = static_cast<float>(i % 550) * 0.1f;
        s.Left = static_cast<float>(i % 91) + 0.25f;
        s.Width = 20.5f + static_cast<float>(i % 7);
        s.FontSize = static_cast<int16_t>(7 + i % 10);
        s.FontName = Fonts[i % 5];
        s.FontBold = (i % 3 == 0) ? -1 : 0;
        s.FontItalic = (i % 4 == 0) ? -1 : 0;
        s.Caption = std::string(Captions[i % 8]) + " " + std::to_string(i + 1);
        s.Color = (i * 7919) % 0x1000000;
        s.AlignType = static_cast<int16_t>(i % 4);
        s.AlignDistance = (s.AlignType == 1 || s.AlignType == 2) ? 6.5f : 0.0f;
    }
    st.NumStr = static_cast<int16_t>(items);
}

using pomelda::bench::Clock;
using pomelda::bench::median;
using pomelda::bench::msSince;

struct Timing {
    double writeMs = 0;
    double readMs = 0;
    double total() const { return writeMs + readMs; }
};

// One size: the median write and read over `reps` rounds. Exits when the file does not come back
// with the items that were written, since then the figures would mean nothing.
Timing run(int items, int reps, const std::string& folder)
{
    FakePlatform ui;
    ui.whenDry = true;
    pomelda::State model;
    model.ui = &ui;
    model.folder = folder;
    model.XNameQrn = "bench" + std::to_string(items);
    fillLayout(model, items);

    std::vector<double> writes;
    std::vector<double> reads;
    for (int r = 0; r < reps; ++r) {
        auto t0 = Clock::now();
        bool written = pomelda::WriteXX(model);
        writes.push_back(msSince(t0));

        pomelda::State back;
        back.ui = &ui;
        back.folder = folder;
        back.XNameQrn = model.XNameQrn;
        t0 = Clock::now();
        bool read = pomelda::ReadXX(back);
        reads.push_back(msSince(t0));

        if (!written || !read || back.NumStr != items || !ui.messages.empty() || !ui.questions.empty() ||
            back.DataStr[static_cast<size_t>(items) - 1].Caption != model.DataStr.back().Caption) {
            std::fprintf(stderr, "bench_layout: %d items did not survive the round trip\n", items);
            for (const auto& m : ui.messages) {
                std::fprintf(stderr, "  message: %s\n", m.c_str());
            }
            std::exit(2);
        }
    }
    return {median(writes), median(reads)};
}

// Where the time of one size goes: the steps of WriteXX and ReadXX run one by one, the same
// calls in the same order, so that a missed goal points at the step to look at.
void breakdown(int items, int reps, const std::string& folder)
{
    FakePlatform ui;
    ui.whenDry = true;
    pomelda::State model;
    model.ui = &ui;
    fillLayout(model, items);
    const std::string path = folder + "/steps.qrn";

    std::vector<double> steps[5];
    for (int r = 0; r < reps; ++r) {
        auto t0 = Clock::now();
        const std::string text = pomelda::layoutText(model);
        steps[0].push_back(msSince(t0));
        t0 = Clock::now();
        std::string encoded;
        pomelda::encodeForSave(&ui, text, encoded);
        steps[1].push_back(msSince(t0));
        t0 = Clock::now();
        pomelda::writeFileAtomic(path, encoded);
        steps[2].push_back(msSince(t0));

        t0 = Clock::now();
        pomelda::TextLines file;
        pomelda::readText(path, file);
        steps[3].push_back(msSince(t0));
        t0 = Clock::now();
        pomelda::State back;
        back.ui = &ui;
        pomelda::loadLayoutLines(back, file.bytes);
        steps[4].push_back(msSince(t0));
    }
    const char* names[5] = {"layoutText (the file as text)", "encodeForSave (UTF-8 to CP932)",
                            "writeFileAtomic (write, fsync, rename)", "readText (the file's bytes)",
                            "loadLayoutLines (decode and parse by line)"};
    std::printf("steps for %d items (median ms):\n", items);
    for (int i = 0; i < 5; ++i) {
        std::printf("  %-42s %8.2f\n", names[i], median(steps[i]));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    TestFolder tmp;
    if (tmp.path().empty()) {
        std::fprintf(stderr, "bench_layout: cannot make a temporary folder\n");
        return 2;
    }

    const int sizes[] = {1000, 10000, 32767};
    Timing t[3];
    std::printf("%8s %10s %10s %10s   (median of %d)\n", "items", "write ms", "read ms", "total ms", reps);
    for (int i = 0; i < 3; ++i) {
        t[i] = run(sizes[i], reps, tmp.path());
        std::printf("%8d %10.2f %10.2f %10.2f\n", sizes[i], t[i].writeMs, t[i].readMs, t[i].total());
    }
    const double ratio = t[2].total() / t[0].total();
    std::printf("32767 / 1000 total: %.1f x\n", ratio);
    breakdown(sizes[2], reps, tmp.path());

    const bool fastEnough = t[2].total() < 300.0;
    const bool linear = ratio <= 40.0;
    std::printf("goal: 32767 items under 300 ms: %s; at most 40 x the 1000 cost: %s\n", fastEnough ? "met" : "MISSED",
                linear ? "met" : "MISSED");
    return fastEnough && linear ? 0 : 1;
}
