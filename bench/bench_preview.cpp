// Times the card preview on layouts at the 16-bit limit: 32,767 strings, 32,767 pictures all
// naming one file, 32,767 lines, each kind alone and all three together, and 32,767 strings every
// one of them written top to bottom (縦書き, shaped by HarfBuzz), through the real main window on
// Qt's offscreen platform, in a temporary folder.
//
// For each layout: start-up to the shown window (frmMain::load), the first paint of the client
// area, a full refresh (dspData), the paint that follows it, a repaint with nothing changed (an
// expose, a window grab), a paint of everything again from scratch (as after a change to every
// element, with the texts already laid out), and leaving (F1 and closing the window).
//
// What we hold the preview to, on every layout: the first paint under 300 ms, a full refresh
// with the paint that shows it under 300 ms, a repaint under 100 ms, and start-up without a
// crash.
//
// Then the print preview (frmPreview) of a run of three sheets of the layout of 32,767 strings,
// printing to an A4 PDF file: opening it until its first sheet is shown, turning to the next
// sheet, one zoom step in and one out, and 全体表示 back to the window's size. Each within
// 300 ms.
//
// Each goal is printed with PASS or FAIL; exits 1 when one is missed.
//
// Usage: bench_preview [repetitions [layout]]   (default 3, every layout; the median of the
// repetitions is shown. The layout is one of the names in the first column, or "print
// preview".)

#include "gui/fonts/fonts.h"
#include "support/window_session.h"
#include "timing.h"
#include "widgets/design/card_preview.h"
#include "widgets/print/frmPreview.h"
#include "widgets/print/print_session.h"
#include "widgets/shell/frmMain.h"

#include <QApplication>
#include <QLabel>
#include <QPrinter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using pomelda::bench::Clock;
using pomelda::bench::median;
using pomelda::bench::msSince;
using pomelda::test::Session;

constexpr int Limit = 32767;

struct Layout {
    const char* name;
    int strings;
    int pictures;
    int lines;
    bool vertical = false;  // every string written top to bottom
};

QStringList layoutOf(const Layout& l)
{
    QStringList lines = pomelda::test::crowdedLayout(l.strings, l.pictures, l.lines);
    if (l.vertical) {
        for (int i = 0; i < l.strings; ++i) {
            lines << QStringLiteral("文字列%1縦書き=ON").arg(i + 1);
        }
    }
    return lines;
}

enum Step { Start, FirstPaint, Refresh, PaintAfterRefresh, RefreshShown, Repaint, FullRepaint, Leave, Steps };
const char* const StepNames[Steps] = {"start-up",   "1st paint", "refresh",   "paint",
                                      "refr+paint", "repaint",   "all again", "leave"};

struct Goal {
    Step step;
    double ms;
};
const Goal Goals[] = {{FirstPaint, 300}, {RefreshShown, 300}, {Repaint, 100}};

// One round of one layout; exits when the layout did not come up whole, since then the figures
// would mean nothing.
void runOnce(const Layout& l, double (&ms)[Steps])
{
    Session s;
    s.write(QStringLiteral("Card.qrn"), layoutOf(l));

    auto t0 = Clock::now();
    frmMain& w = s.start();
    ms[Start] = msSince(t0);
    if (!s.loaded || !w.isVisible() || s.st.NumStr != l.strings || s.st.NumPic != l.pictures ||
        s.st.NumLin != l.lines || !s.ui.messages.empty()) {
        std::fprintf(stderr, "bench_preview: %s did not start as it should\n", l.name);
        for (const auto& m : s.ui.messages) {
            std::fprintf(stderr, "  message: %s\n", m.c_str());
        }
        std::exit(2);
    }

    t0 = Clock::now();
    w.client()->grab();
    ms[FirstPaint] = msSince(t0);

    t0 = Clock::now();
    w.dspData();
    ms[Refresh] = msSince(t0);

    t0 = Clock::now();
    w.client()->grab();
    ms[PaintAfterRefresh] = msSince(t0);
    ms[RefreshShown] = ms[Refresh] + ms[PaintAfterRefresh];

    t0 = Clock::now();
    const QImage shot = w.client()->grab().toImage();
    ms[Repaint] = msSince(t0);
    if (shot.isNull()) {
        std::fprintf(stderr, "bench_preview: %s gave no picture\n", l.name);
        std::exit(2);
    }

    // Everything painted again from scratch, as after a change to every element.
    t0 = Clock::now();
    w.preview()->repaintAll();
    w.client()->grab();
    ms[FullRepaint] = msSince(t0);

    t0 = Clock::now();
    w.keyF1();
    s.w.reset();
    ms[Leave] = msSince(t0);
    if (s.ui.ended != 1) {
        std::fprintf(stderr, "bench_preview: %s did not end on F1\n", l.name);
        std::exit(2);
    }
}

// The print preview of a run of three sheets of 32,767 strings.
enum PreviewStep { Open, Turn, ZoomIn, ZoomOut, Fit, PreviewSteps };
const char* const PreviewStepNames[PreviewSteps] = {"open", "turn", "zoom in", "zoom out", "fit"};
constexpr double PreviewGoalMs = 300;

void previewOnce(double (&ms)[PreviewSteps])
{
    Session s;
    s.write(QStringLiteral("Card.qrn"), pomelda::test::crowdedLayout(Limit, 0, 0));
    frmMain& w = s.start();
    if (!s.loaded || s.st.NumStr != Limit) {
        std::fprintf(stderr, "bench_preview: the layout of strings did not start as it should\n");
        std::exit(2);
    }
    QPrinter& printer = w.printSession().printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(s.file(QStringLiteral("run.pdf")));
    printer.setPageSize(QPageSize(QPageSize::A4));
    QCoreApplication::processEvents();

    // Each step is timed to the sheet on the screen: the window's own events included.
    const auto shown = [](frmPreview* p) {
        QCoreApplication::processEvents();
        auto* page = p->findChild<QLabel*>(QStringLiteral("picPage"));
        if (page == nullptr || page->pixmap().isNull()) {
            std::fprintf(stderr, "bench_preview: the print preview shows no sheet\n");
            std::exit(2);
        }
    };
    auto t0 = Clock::now();
    frmPreview* p = frmPreview::open(s.st, w, w.printSession(), 3);
    shown(p);
    ms[Open] = msSince(t0);

    t0 = Clock::now();
    p->showSheet(2);
    shown(p);
    ms[Turn] = msSince(t0);
    if (p->sheet() != 2) {
        std::fprintf(stderr, "bench_preview: the print preview did not turn\n");
        std::exit(2);
    }

    t0 = Clock::now();
    p->zoomIn();
    shown(p);
    ms[ZoomIn] = msSince(t0);

    t0 = Clock::now();
    p->zoomOut();
    shown(p);
    ms[ZoomOut] = msSince(t0);

    p->zoomIn();
    shown(p);
    t0 = Clock::now();
    p->fitToWindow();
    shown(p);
    ms[Fit] = msSince(t0);
    p->close();
    QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    pomelda::installJapaneseFonts();
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const char* only = argc > 2 ? argv[2] : nullptr;

    const Layout layouts[] = {
        {"strings", Limit, 0, 0},           {"pictures", 0, Limit, 0},       {"lines", 0, 0, Limit},
        {"all three", Limit, Limit, Limit}, {"vertical", Limit, 0, 0, true},
    };
    std::printf("%-10s", "layout");
    for (const char* n : StepNames) {
        std::printf(" %10s", n);
    }
    std::printf("   (ms, median of %d)\n", reps);

    bool met = true;
    std::vector<std::string> verdicts;
    for (const Layout& l : layouts) {
        if (only && std::strcmp(only, l.name) != 0) {
            continue;
        }
        std::vector<double> runs[Steps];
        for (int r = 0; r < reps; ++r) {
            double ms[Steps];
            runOnce(l, ms);
            for (int k = 0; k < Steps; ++k) {
                runs[k].push_back(ms[k]);
            }
        }
        double m[Steps];
        std::printf("%-10s", l.name);
        for (int k = 0; k < Steps; ++k) {
            m[k] = median(runs[k]);
            std::printf(" %10.1f", m[k]);
        }
        std::printf("\n");
        for (const Goal& g : Goals) {
            const bool ok = m[g.step] < g.ms;
            char line[160];
            std::snprintf(line, sizeof line, "%-4s %-10s %-10s %8.1f ms  (goal < %.0f ms)", ok ? "PASS" : "FAIL",
                          l.name, StepNames[g.step], m[g.step], g.ms);
            verdicts.emplace_back(line);
            met = met && ok;
        }
    }
    if (!only || std::strcmp(only, "print preview") == 0) {
        std::vector<double> runs[PreviewSteps];
        for (int r = 0; r < reps; ++r) {
            double ms[PreviewSteps];
            previewOnce(ms);
            for (int k = 0; k < PreviewSteps; ++k) {
                runs[k].push_back(ms[k]);
            }
        }
        std::printf("\nprint preview of 3 sheets of %d strings (A4)\n%-10s", Limit, "");
        for (const char* n : PreviewStepNames) {
            std::printf(" %10s", n);
        }
        std::printf("   (ms, median of %d)\n%-10s", reps, "strings");
        for (int k = 0; k < PreviewSteps; ++k) {
            const double m = median(runs[k]);
            std::printf(" %10.1f", m);
            const bool ok = m < PreviewGoalMs;
            char line[160];
            std::snprintf(line, sizeof line, "%-4s %-10s %-10s %8.1f ms  (goal < %.0f ms)", ok ? "PASS" : "FAIL",
                          "preview", PreviewStepNames[k], m, PreviewGoalMs);
            verdicts.emplace_back(line);
            met = met && ok;
        }
        std::printf("\n");
    }
    for (const std::string& v : verdicts) {
        std::printf("%s\n", v.c_str());
    }
    std::printf("goals: %s\n", met ? "met" : "MISSED");
    return met ? 0 : 1;
}
