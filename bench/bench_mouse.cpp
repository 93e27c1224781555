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
// What we hold the drag to: under 2 ms a move with 200 items of each kind, under 50 ms at the
// 16-bit limit, for the median move and for the first one; the hover to the same, for its median.
// The press, which paints what lies under and over the element, and the release, which writes
// back every shown string after a string's drag, are shown beside them. Exits 1
// when a goal is missed.
//
// Usage: bench_mouse [moves]   (default 60 moves a drag)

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
    double goalMs;
};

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

    const Layout layouts[] = {
        {"200 each", 200, 200, 200, 2}, {"strings", Limit, 0, 0, 50},           {"pictures", 0, Limit, 0, 50},
        {"lines", 0, 0, Limit, 50},     {"all three", Limit, Limit, Limit, 50},
    };
    std::printf("%-10s %-12s %10s %10s %10s %10s %10s   (ms; a drag of %d moves, painting included)\n", "layout",
                "dragged", "press", "1st move", "median", "max", "release", moves);
    bool met = true;
    for (const Layout& l : layouts) {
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
        const bool hoverOk = h.median < l.goalMs;
        std::printf("%-10s %-12s %10s %10.2f %10.2f %10.2f %10s   %s (goal %.0f ms)\n", l.name, "hover", "", h.first,
                    h.median, h.max, "", hoverOk ? "met" : "MISSED", l.goalMs);
        met = met && hoverOk;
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
            const bool ok = f.first < l.goalMs && f.median < l.goalMs;
            std::printf("%-10s %-12s %10.2f %10.2f %10.2f %10.2f %10.2f   %s (goal %.0f ms)\n", l.name,
                        WhatNames[static_cast<int>(what)], f.press, f.first, f.median, f.max, f.release,
                        ok ? "met" : "MISSED", l.goalMs);
            met = met && ok;
        }
        w.keyF1();
    }
    std::printf("goals: %s\n", met ? "met" : "MISSED");
    return met ? 0 : 1;
}
