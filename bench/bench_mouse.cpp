// Times the mouse work on the card: the time of one move event of a drag, painting included,
// through the real main window on Qt's offscreen platform, in a temporary folder. Each move is
// sent with Qt Test (the button held), then the preview is repainted at once, so that the figure
// covers the event, the core's step and the paint it causes.
//
// Dragged: a string, a picture (moved whole) and a line (moved whole, and by an end), each in
// the middle of its kind's stack, so that others lie below and above it; on a card of 200 items
// of each kind, and on the layouts at the 16-bit limit: 32,767 strings, 32,767 pictures,
// 32,767 lines, and all three together.
//
// Before the drags, the pointer crosses the card without a button: the hover of each move.
//
// What we hold the mouse work to: the press (which paints what lies under and over the element)
// and every move of a drag, the slowest included, under 16 ms, a frame of a 60 Hz screen, on
// every layout; with 200 items of each kind, the median and the first move under 2 ms. The
// hover is held to the same, for its slowest and its median. The release, which hands the
// dragged item's record to the editor, is shown beside them. Each goal is printed with PASS or
// FAIL; exits 1 when one is missed.
//
// Usage: bench_mouse [moves [layout]]   (default 60 moves a drag, every layout; the layout is
// one of the names in the first column)

#include "core/design/mouse.h"
#include "gui/fonts/fonts.h"
#include "support/window_session.h"
#include "timing.h"
#include "widgets/design/card_preview.h"
#include "widgets/shell/frmMain.h"

#include <QApplication>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using pomelda::ElementHit;
using pomelda::ElementKind;
using pomelda::TwipsPoint;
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
    double typicalMs;  // the median and the first move
};

// The press and the slowest move.
constexpr double FrameMs = 16;

enum class What { String, Picture, LineMove, LineEnd };
const char* const WhatNames[] = {"string", "picture", "line, whole", "line, end"};

struct Figures {
    double press = 0;
    double first = 0;
    double median = 0;
    double max = 0;
    double release = 0;
};

[[noreturn]] void fail(const char* layout, const char* what)
{
    std::fprintf(stderr, "bench_mouse: %s: %s\n", layout, what);
    std::exit(2);
}

QPoint pixel(const frmMain& w, TwipsPoint t)
{
    return {static_cast<int>(std::floor(t.x / w.scale().perPixelX)),
            static_cast<int>(std::floor(t.y / w.scale().perPixelY))};
}

// Where to grab an element of the kind asked for, on the card, not under a control of the window.
// A string or picture: the point of a grid where the one a press goes to is nearest the middle
// of its stack, so that others lie below and above it. A line: the middle or the end of one that
// no string or picture covers there, among the middle few thousand.
bool findGrab(frmMain& w, What what, TwipsPoint& at)
{
    pomelda::CardPreview& p = *w.preview();
    pomelda::State& st = w.state();
    const auto open = [&](TwipsPoint c) { return w.client()->childAt(pixel(w, c)) == &p; };
    if (what == What::String || what == What::Picture) {
        const ElementKind kind = what == What::String ? ElementKind::String : ElementKind::Picture;
        const int middle = (what == What::String ? st.NumStr : st.NumPic) / 2;
        int best = -1;
        for (float y = 150; y < 3200; y += 150) {
            for (float x = 150; x < 5300; x += 150) {
                const TwipsPoint c = p.twipsAt(pixel(w, {x, y}));
                const ElementHit hit = p.elementAt(c);
                if (hit.kind == kind && open(c) &&
                    (best < 0 || std::abs(hit.index - middle) < std::abs(best - middle))) {
                    best = hit.index;
                    at = c;
                }
            }
        }
        return best >= 0;
    }
    const int n = st.NumLin;
    for (int k = 0; k < std::min(n, 4000); ++k) {
        // From the middle of the stack outwards.
        const int i = n / 2 + (k % 2 ? -(k + 1) / 2 : k / 2);
        const pomelda::LinItem& l = st.DataLin[static_cast<size_t>(i)];
        TwipsPoint c =
            what == What::LineEnd ? TwipsPoint{l.x2, l.y2} : TwipsPoint{(l.x1 + l.x2) / 2, (l.y1 + l.y2) / 2};
        c = p.twipsAt(pixel(w, c));
        if (!open(c) || p.elementAt(c).kind != ElementKind::Background) {
            continue;
        }
        QTest::mouseMove(&p, pixel(w, c));
        if (st.MousePointer == (what == What::LineEnd ? pomelda::PointerLineEnd : pomelda::PointerMove)) {
            at = c;
            return true;
        }
    }
    return false;
}

// One drag of `moves` moves in a loop over the card, from `at`; the time of each move, painting
// included.
Figures drag(frmMain& w, const char* layout, TwipsPoint at, int moves)
{
    pomelda::CardPreview* p = w.preview();
    const QPoint from = pixel(w, at);
    QTest::mouseMove(p, from);
    auto t0 = Clock::now();
    QTest::mousePress(p, Qt::LeftButton, {}, from);
    const double pressMs = msSince(t0);
    if (!p->pressedElement()) {
        fail(layout, "the press found nothing");
    }
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(moves));
    QPoint to = from;
    for (int k = 1; k <= moves; ++k) {
        // A circle of 60 pixels across, so that the element crosses others all the way.
        const double a = 6.2831853 * k / moves;
        to = from + QPoint(static_cast<int>(std::lround(30 * std::sin(a))),
                           static_cast<int>(std::lround(30 * (1 - std::cos(a)))));
        t0 = Clock::now();
        QTest::mouseMove(p, to);
        p->repaint();
        ms.push_back(msSince(t0));
    }
    t0 = Clock::now();
    QTest::mouseRelease(p, Qt::LeftButton, {}, to);
    const double releaseMs = msSince(t0);
    pomelda::State& st = w.state();
    if (st.flgDrag != 0 || st.stsLine != 0 || st.flgMoveLin != 0 || p->pressedElement()) {
        fail(layout, "the drag did not end");
    }
    Figures f;
    f.press = pressMs;
    f.release = releaseMs;
    f.first = ms.front();
    f.max = *std::max_element(ms.begin(), ms.end());
    f.median = median(ms);
    return f;
}

// Moves without a button across the card, through whatever lies there: the hover of each move,
// painting included. The median and the slowest.
Figures hover(frmMain& w, int moves)
{
    pomelda::CardPreview* p = w.preview();
    std::vector<double> ms;
    for (int k = 0; k < moves; ++k) {
        const QPoint to = pixel(w, {300.0f + 4800.0f * k / moves, 300.0f + 2700.0f * k / moves});
        const auto t0 = Clock::now();
        QTest::mouseMove(p, to);
        p->repaint();
        ms.push_back(msSince(t0));
    }
    Figures f;
    f.first = ms.front();
    f.max = *std::max_element(ms.begin(), ms.end());
    f.median = median(ms);
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    pomelda::installJapaneseFonts();
    const int moves = argc > 1 ? std::max(2, std::atoi(argv[1])) : 60;
    const char* only = argc > 2 ? argv[2] : nullptr;

    const Layout layouts[] = {
        {"200 each", 200, 200, 200, 2},
        {"strings", Limit, 0, 0, FrameMs},
        {"pictures", 0, Limit, 0, FrameMs},
        {"lines", 0, 0, Limit, FrameMs},
        {"all three", Limit, Limit, Limit, FrameMs},
    };
    std::printf("%-10s %-12s %10s %10s %10s %10s %10s   (ms; a drag of %d moves, painting included)\n", "layout",
                "dragged", "press", "1st move", "median", "max", "release", moves);
    bool met = true;
    std::vector<std::string> verdicts;
    const auto judge = [&](const Layout& l, const char* what, const char* figure, double ms, double goal) {
        const bool ok = ms < goal;
        char line[160];
        std::snprintf(line, sizeof line, "%-4s %-10s %-12s %-9s %8.2f ms  (goal < %.0f ms)", ok ? "PASS" : "FAIL",
                      l.name, what, figure, ms, goal);
        verdicts.emplace_back(line);
        met = met && ok;
        return ok;
    };
    for (const Layout& l : layouts) {
        if (only && std::strcmp(only, l.name) != 0) {
            continue;
        }
        Session s;
        s.write(QStringLiteral("Card.qrn"), pomelda::test::crowdedLayout(l.strings, l.pictures, l.lines));
        frmMain& w = s.start();
        if (!s.loaded || s.st.NumStr != l.strings || s.st.NumPic != l.pictures || s.st.NumLin != l.lines) {
            fail(l.name, "the layout did not start as it should");
        }
        w.activateWindow();
        if (!QTest::qWaitForWindowActive(&w)) {
            fail(l.name, "the window did not become active");
        }
        w.client()->grab();  // the first paint, not timed
        const Figures h = hover(w, moves);
        std::printf("%-10s %-12s %10s %10.2f %10.2f %10.2f\n", l.name, "hover", "", h.first, h.median, h.max);
        judge(l, "hover", "median", h.median, l.typicalMs);
        judge(l, "hover", "slowest", h.max, FrameMs);
        for (const What what : {What::String, What::Picture, What::LineMove, What::LineEnd}) {
            const bool has = what == What::String    ? l.strings > 0
                             : what == What::Picture ? l.pictures > 0
                                                     : l.lines > 0;
            if (!has) {
                continue;
            }
            TwipsPoint at;
            if (!findGrab(w, what, at)) {
                // Where strings and pictures cover the whole card no line can be reached.
                std::printf("%-10s %-12s   (none uncovered)\n", l.name, WhatNames[static_cast<int>(what)]);
                continue;
            }
            const Figures f = drag(w, l.name, at, moves);
            const char* name = WhatNames[static_cast<int>(what)];
            std::printf("%-10s %-12s %10.2f %10.2f %10.2f %10.2f %10.2f\n", l.name, name, f.press, f.first, f.median,
                        f.max, f.release);
            judge(l, name, "press", f.press, FrameMs);
            judge(l, name, "1st move", f.first, l.typicalMs);
            judge(l, name, "median", f.median, l.typicalMs);
            judge(l, name, "slowest", f.max, FrameMs);
        }
        w.keyF1();
    }
    for (const std::string& v : verdicts) {
        std::printf("%s\n", v.c_str());
    }
    std::printf("goals: %s\n", met ? "met" : "MISSED");
    return met ? 0 : 1;
}
