// The print preview frmPreview: opened from the menu and from the number dialog, paging through a
// run and zooming; it changes nothing and prints nothing; it shows the sheet where the printer
// puts it (offsets, scales, the border it cannot print on, the pre-cut slots); and a sheet of it
// agrees, slot for slot, with the PDF that the same run prints.

#include "core/layout/model.h"
#include "core/print/print_run.h"
#include "gui/fonts/fonts.h"
#include "support/window_session.h"
#include "widgets/print/frmInpNum.h"
#include "widgets/print/frmPreview.h"
#include "widgets/print/preview_card_view.h"
#include "widgets/print/print_session.h"
#include "widgets/print_marks.h"
#include "widgets/shell/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <thread>

using pomelda::TwipsPoint;
using pomelda::TwipsRect;
using pomelda::test::child;
using pomelda::test::Session;

namespace {

// A card with a free, a right-aligned and a centred string, two lines and a picture: every way
// the composer places something. The sheet is 2 x 5 cards of 91 x 55 mm.
QStringList cardItems()
{
    using namespace pomelda::test;
    return str(1, QStringLiteral("株式会社サンプル工房"), {"上余白=4", "左余白=5", "文字サイズ=14", "太字=ON"}) +
           str(2, QStringLiteral("TEL 03-1234-5678"), {"上余白=40", "位置揃え種別=2", "基準位置からの距離=4"}) +
           str(3, QStringLiteral("山田 花子"), {"上余白=22", "位置揃え種別=3", "文字サイズ=18"}) +
           lin(1, {400, 1500}, {4000, 1500}, 2) + lin(2, {5000, 500}, {5000, 3000}, 1) +
           pic(1, {4300, 1700, 900, 900}, "Msgbox02.ico");
}

// A started program whose layout is that card and whose profile is `profile`; the session's
// printer writes `pdf` when it prints.
struct PreviewFixture {
    Session s;
    frmMain* w = nullptr;
    QString pdf;

    // `layout`: a layout file to start with in place of the card.
    // `files`: writes further files of the program's folder before the start.
    explicit PreviewFixture(const QStringList& profile = {"上余白=0", "左余白=0"},
                            const QStringList& items = cardItems(), const QString& layout = {},
                            const std::function<void(Session&)>& files = {})
    {
        s.write(QStringLiteral("Card.qrn"), pomelda::test::card(items));
        if (files) {
            files(s);
        }
        if (!layout.isEmpty()) {
            s.remove(QStringLiteral("Card.qrn"));
            QVERIFY(QFile::copy(layout, s.file(QStringLiteral("Card.qrn"))));
        }
        s.write(QStringLiteral("Mine.Prn"), profile);
        w = &s.start();
        pdf = s.file(QStringLiteral("run.pdf"));
        QPrinter& p = w->printSession().printer();
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        p.setPageSize(QPageSize(QPageSize::A4));
    }

    // The session's printer made a printer of the print service's (with or without a queue: the
    // preview reads only its page), on which the profile's offsets apply.
    void onAPrinter()
    {
        QPrinter& p = w->printSession().printer();
        p.setOutputFileName(QString());
        p.setOutputFormat(QPrinter::NativeFormat);
        p.setPageSize(QPageSize(QPageSize::A4));
    }

    frmPreview* preview() const { return w->findChild<frmPreview*>(QStringLiteral("frmPreview")); }
    int previews() const { return static_cast<int>(w->findChildren<frmPreview*>().size()); }
    frmInpNum* openInpNum()
    {
        QTest::mouseClick(s.find<QPushButton>(QStringLiteral("cmdCommit")), Qt::LeftButton);
        auto* d = w->findChild<frmInpNum*>(QStringLiteral("frmInpNum"));
        if (d) {
            [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(d);
        }
        return d;
    }
};

QString text(QWidget* d, const char* name)
{
    return child<QLabel>(d, name)->text();
}

QImage grey(const QImage& image)
{
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// A rectangle of the paper in twips as pixels of a page rendered at RenderDpi.
QRect rendered(const TwipsRect& r)
{
    using pomelda::test::px;
    return QRect(QPoint(static_cast<int>(px(r.left)), static_cast<int>(px(r.top))),
                 QPoint(static_cast<int>(px(r.right())) - 1, static_cast<int>(px(r.bottom())) - 1));
}

// How far apart two boxes of marks are: the largest move of any of their edges, in pixels.
int apart(const QRect& a, const QRect& b)
{
    return std::max({std::abs(a.left() - b.left()), std::abs(a.top() - b.top()), std::abs(a.right() - b.right()),
                     std::abs(a.bottom() - b.bottom())});
}

// The marks of `area` counted, and the share of them in `a` that `b` lacks within a pixel, so
// that a mark moved by antialiasing alone does not count.
int marksCount(const QImage& page, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            n += page.pixelColor(x, y).lightness() < 160 ? 1 : 0;
        }
    }
    return n;
}

double missingShare(const QImage& a, const QImage& b, const QRect& area)
{
    int marks = 0;
    int missing = 0;
    for (int y = area.top() + 1; y < area.bottom(); ++y) {
        const uchar* row = a.constScanLine(y);
        for (int x = area.left() + 1; x < area.right(); ++x) {
            if (row[x] >= 160) {
                continue;
            }
            ++marks;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy) {
                const uchar* other = b.constScanLine(y + dy);
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    near = other[x + dx] < 200;
                }
            }
            missing += near ? 0 : 1;
        }
    }
    return marks == 0 ? 0 : static_cast<double>(missing) / marks;
}

}  // namespace

class TestPrintPreview : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        pomelda::installJapaneseFonts();
        pomelda::installQtTranslations(*QCoreApplication::instance());
    }

    void fromTheMenu();
    void fromTheNumberDialog_data();
    void fromTheNumberDialog();
    void refusedWhileAPrintRuns();
    void zooms();
    void wherePrinterPutsIt();
    void agreesWithThePdf_data();
    void agreesWithThePdf();
    void drawsEachZoomOnce();
    void threadsDrawWhatOnePassDraws();
    void showsSharpPicturesAsTheyPrint();
    void aMergedRunShowsEachSheetsRows();

    void screenshots();
    void mergeScreenshots();
};

void TestPrintPreview::fromTheMenu()
{
    PreviewFixture f;
    // The set-up chose landscape; the preview shows the portrait sheet a run prints, and leaves
    // the printer as it was.
    QPrinter& printer = f.w->printSession().printer();
    printer.setPageOrientation(QPageLayout::Landscape);
    const QPageLayout before = printer.pageLayout();
    f.s.st.StartPos = 3;
    const pomelda::Document document = f.s.st;
    QCOMPARE(f.s.st.flgChange, int16_t(0));

    auto* mi = f.w->findChild<QAction*>(QStringLiteral("miPreview"));
    QVERIFY(mi);
    QCOMPARE(mi->text(), QStringLiteral("印刷プレビュー"));
    QCOMPARE(mi->parent()->objectName(), QStringLiteral("mnuPrn"));
    mi->trigger();
    frmPreview* p = f.preview();
    QVERIFY(p);
    QVERIFY(QTest::qWaitForWindowExposed(p));
    QCOMPARE(p->windowTitle(), QStringLiteral("印刷プレビュー"));
    QVERIFY(p->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!p->isModal());
    QCOMPARE(text(p, "lblSheet"), QStringLiteral("1 / 1 枚目"));
    QVERIFY(!child(p, "cmdPrev")->isEnabled());
    QVERIFY(!child(p, "cmdNext")->isEnabled());
    const struct {
        const char* name;
        const char* caption;
    } buttons[] = {{"cmdPrev", "前へ"},   {"cmdNext", "次へ"},    {"cmdZoomOut", "縮小"},
                   {"cmdZoomIn", "拡大"}, {"cmdFit", "全体表示"}, {"cmdQuit", "閉じる"}};
    for (const auto& b : buttons) {
        QCOMPARE(child<QPushButton>(p, b.name)->text(), QString::fromUtf8(b.caption));
    }
    // Every control has a name the screen reader can say.
    for (QWidget* c : p->findChildren<QWidget*>()) {
        if (qobject_cast<QPushButton*>(c) || qobject_cast<QLabel*>(c) || qobject_cast<QScrollArea*>(c)) {
            const QString said = c->accessibleName().isEmpty() && qobject_cast<QAbstractButton*>(c)
                                     ? static_cast<QAbstractButton*>(c)->text()
                                 : c->accessibleName().isEmpty() && qobject_cast<QLabel*>(c)
                                     ? static_cast<QLabel*>(c)->text()
                                     : c->accessibleName();
            QVERIFY2(!said.isEmpty(), qPrintable(c->objectName()));
        }
    }
    const TwipsRect paper = p->sheetLayout().paper;
    QVERIFY(paper.width < paper.height);
    QCOMPARE(p->sheetLayout().slotRects.size(), size_t(10));

    // Nothing changed and nothing printed.
    QVERIFY(static_cast<const pomelda::Document&>(f.s.st) == document);
    QCOMPARE(f.s.st.StartPos, int16_t(3));
    QCOMPARE(f.s.st.flgChange, int16_t(0));
    QVERIFY(f.s.ui.messages.empty());
    QVERIFY(!QFile::exists(f.pdf));
    QVERIFY(printer.pageLayout().isEquivalentTo(before));
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);

    // A second preview takes the place of the first; 閉じる closes it.
    mi->trigger();
    QTRY_COMPARE(f.previews(), 1);
    QVERIFY(f.preview() != p);
    QTest::mouseClick(child<QPushButton>(f.preview(), "cmdQuit"), Qt::LeftButton);
    QTRY_COMPARE(f.previews(), 0);
}

void TestPrintPreview::fromTheNumberDialog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("sheets");  // 0: refused as the print refuses it
    QTest::newRow("3") << "3" << 3;
    QTest::newRow("2.5 as the print reads it") << "2.5" << 3;
    QTest::newRow("one") << "1" << 1;
    QTest::newRow("the most a run prints") << "32767" << 32767;
    QTest::newRow("one more than a run prints") << "32768" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("negative") << "-2" << 0;
    QTest::newRow("no number") << "abc" << 0;
    QTest::newRow("beyond 16 bits") << "40000" << 0;
}

void TestPrintPreview::fromTheNumberDialog()
{
    QFETCH(QString, typed);
    QFETCH(int, sheets);
    PreviewFixture f;
    frmInpNum* d = f.openInpNum();
    QVERIFY(d);
    auto* cmdPreview = child<QPushButton>(d, "cmdPreview");
    QVERIFY(cmdPreview);
    QCOMPARE(cmdPreview->text(), QStringLiteral("プレビュー"));
    QVERIFY(!cmdPreview->autoDefault());
    auto* box = child<QLineEdit>(d, "txtInput");
    box->setText(typed);
    QTest::mouseClick(cmdPreview, Qt::LeftButton);

    if (sheets == 0) {
        QCOMPARE(f.s.ui.messages, std::vector<std::string>{pomelda::NoSheetsMessage});
        QCOMPARE(f.previews(), 0);
        QTRY_COMPARE(QApplication::focusWidget(), box);
        QCOMPARE(box->selectedText(), typed);
        return;
    }
    frmPreview* p = f.preview();
    QVERIFY(p);
    QVERIFY(f.s.ui.messages.empty());
    // The dialog stays for the print.
    QVERIFY(d->isVisible());
    QCOMPARE(p->sheets(), sheets);
    QCOMPARE(text(p, "lblSheet"), QStringLiteral("1 / %1 枚目").arg(sheets));
    auto* next = child<QPushButton>(p, "cmdNext");
    auto* prev = child<QPushButton>(p, "cmdPrev");
    for (int k = 2; k <= std::min(sheets, 3); ++k) {
        QVERIFY(next->isEnabled());
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(p->sheet(), k);
        QCOMPARE(text(p, "lblSheet"), QStringLiteral("%1 / %2 枚目").arg(k).arg(sheets));
    }
    // Only the sheet shown is drawn: the last of the longest run is one sheet away.
    p->showSheet(sheets);
    QCOMPARE(text(p, "lblSheet"), QStringLiteral("%1 / %1 枚目").arg(sheets));
    QVERIFY(!next->isEnabled());
    QCOMPARE(prev->isEnabled(), sheets > 1);
    if (sheets > 1) {
        QTest::mouseClick(prev, Qt::LeftButton);
        QCOMPARE(p->sheet(), sheets - 1);
    }
    QVERIFY(!QFile::exists(f.pdf));
    QCOMPARE(f.s.st.flgChange, int16_t(0));
}

void TestPrintPreview::refusedWhileAPrintRuns()
{
    PreviewFixture f;
    auto* mi = f.w->findChild<QAction*>(QStringLiteral("miPreview"));
    frmInpNum* d = f.openInpNum();
    QVERIFY(d);
    QPointer<QPushButton> cmdPreview = child<QPushButton>(d, "cmdPreview");
    child<QLineEdit>(d, "txtInput")->setText(QStringLiteral("1"));
    // Seen as the print starts, on the window's thread.
    int seen = 0;
    bool refused = false;
    connect(&f.w->printSession(), &pomelda::PrintSession::printingChanged, this, [&](bool printing) {
        if (printing && seen++ == 0) {
            refused = !mi->isEnabled() && !cmdPreview->isEnabled() && f.w->openPreview() == nullptr;
        }
    });
    QTest::mouseClick(child<QPushButton>(d, "cmdCommit"), Qt::LeftButton);
    QVERIFY(seen > 0);
    QVERIFY(refused);
    QTRY_VERIFY(QFile::exists(f.pdf));
    QCoreApplication::processEvents();
    QCOMPARE(f.previews(), 0);
    QVERIFY(mi->isEnabled());
}

void TestPrintPreview::zooms()
{
    PreviewFixture f;
    f.w->openPreview();
    frmPreview* p = f.preview();
    QVERIFY(p);
    QVERIFY(QTest::qWaitForWindowExposed(p));
    auto* area = child<QScrollArea>(p, "scrPage");
    auto* page = child<QLabel>(p, "picPage");
    // It fits the window: the whole paper is seen, and it fills the window one way.
    QVERIFY(p->fitting());
    const QSize room = area->viewport()->size();
    QVERIFY(page->width() <= room.width() && page->height() <= room.height());
    QVERIFY(room.width() - page->width() <= 30 || room.height() - page->height() <= 30);
    const double fit = p->zoom();

    QTest::mouseClick(child<QPushButton>(p, "cmdZoomIn"), Qt::LeftButton);
    QVERIFY(!p->fitting());
    QCOMPARE(p->zoom(), fit * 1.25);
    QCOMPARE(text(p, "lblZoom"), QStringLiteral("%1%").arg(std::lround(fit * 125)));
    QVERIFY(page->width() > room.width() * 1.1 || page->height() > room.height() * 1.1);
    QTest::keyClick(p, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(p->zoom(), fit * 1.25 * 1.25);
    QTest::keyClick(p, Qt::Key_Minus, Qt::ControlModifier);
    QTest::mouseClick(child<QPushButton>(p, "cmdZoomOut"), Qt::LeftButton);
    QVERIFY(std::abs(p->zoom() - fit) < 1e-9);

    // Ctrl and the wheel zoom; the wheel alone leaves the zoom to scroll.
    const auto wheel = [&](Qt::KeyboardModifiers mods, int turn) {
        const QPointF at(area->viewport()->width() / 2.0, area->viewport()->height() / 2.0);
        QWheelEvent e(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, turn), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(area->viewport(), &e);
    };
    wheel(Qt::ControlModifier, 120);
    QCOMPARE(p->zoom(), fit * 1.25);
    wheel(Qt::NoModifier, -120);
    QCOMPARE(p->zoom(), fit * 1.25);
    wheel(Qt::ControlModifier, -120);
    QVERIFY(std::abs(p->zoom() - fit) < 1e-9);

    // The zoom stops at its ends, and the button that would pass one is disabled.
    for (int i = 0; i < 30; ++i) {
        p->zoomIn();
    }
    QCOMPARE(p->zoom(), frmPreview::MaxZoom);
    QVERIFY(!child(p, "cmdZoomIn")->isEnabled());
    for (int i = 0; i < 60; ++i) {
        p->zoomOut();
    }
    QCOMPARE(p->zoom(), frmPreview::MinZoom);
    QVERIFY(!child(p, "cmdZoomOut")->isEnabled());

    // 全体表示 fits again, and the paper then follows the window's size.
    QTest::mouseClick(child<QPushButton>(p, "cmdFit"), Qt::LeftButton);
    QVERIFY(p->fitting());
    QVERIFY(std::abs(p->zoom() - fit) < 1e-9);
    p->resize(p->width() / 2, p->height() / 2);
    QTRY_VERIFY(p->zoom() < fit * 0.8);
    QVERIFY(p->fitting());
}

void TestPrintPreview::wherePrinterPutsIt()
{
    // A string that reaches 12 mm left of the card, into the paper's left border.
    const QStringList items =
        cardItems() + pomelda::test::str(4, QStringLiteral("はみ出し"), {"上余白=10", "左余白=-12"});
    // The same sheet through a printer whose origin lies 3 mm right and 2 mm down of the paper's
    // corner and which prints 2 % too narrow and 2 % too tall: its profile corrects both.
    QImage plain;
    std::vector<TwipsRect> plainSlots;
    {
        PreviewFixture f({"上余白=0", "左余白=0"}, items);
        f.onAPrinter();
        frmPreview* p = frmPreview::open(f.s.st, *f.w, f.w->printSession(), 1);
        plain = grey(p->sheetImage(pomelda::test::RenderDpi, false));
        plainSlots = p->sheetLayout().slotRects;
    }
    PreviewFixture f({"上余白=2", "左余白=3", "横倍率=1.02", "縦倍率=0.98"}, items);
    f.onAPrinter();
    QVERIFY(!pomelda::printsToFile(f.w->printSession().printer()));
    frmPreview* p = frmPreview::open(f.s.st, *f.w, f.w->printSession(), 1);
    const pomelda::SheetLayout& sheet = p->sheetLayout();
    QCOMPARE(sheet.origin.x, 3 * 56.7f);
    QCOMPARE(sheet.origin.y, 2 * 56.7f);
    QCOMPARE(sheet.printable.left, sheet.origin.x);
    QCOMPARE(sheet.printable.top, sheet.origin.y);
    QCOMPARE(sheet.stretchX, 1 / 1.02f);
    QCOMPARE(sheet.stretchY, 1 / 0.98f);
    // The pre-cut slots stay where the card stock has them, whatever the printer.
    QCOMPARE(sheet.slotRects.size(), plainSlots.size());
    for (size_t i = 0; i < plainSlots.size(); ++i) {
        QVERIFY(std::abs(sheet.slotRects[i].left - plainSlots[i].left) < 0.1f);
        QVERIFY(std::abs(sheet.slotRects[i].top - plainSlots[i].top) < 0.1f);
    }
    QCOMPARE(sheet.slotRects[0], (TwipsRect{12.5f * 56.7f, 10 * 56.7f, 91 * 56.7f, 55 * 56.7f}));
    QCOMPARE(sheet.slotRects[3].left, (12.5f + 91) * 56.7f);

    // The corrected print lands as designed: every card starts where it does on a printer that
    // needs no correction.
    const QImage corrected = grey(p->sheetImage(pomelda::test::RenderDpi, false));
    for (size_t i = 0; i < plainSlots.size(); ++i) {
        const QRect a = pomelda::test::marksWithin(plain, rendered(plainSlots[i]));
        const QRect b = pomelda::test::marksWithin(corrected, rendered(plainSlots[i]));
        QVERIFY(!a.isEmpty());
        QVERIFY2(std::abs(a.left() - b.left()) <= 2 && std::abs(a.top() - b.top()) <= 2,
                 qPrintable(QStringLiteral("slot %1").arg(i)));
    }
    // What lands left of the drawing origin is not printed: the string off its card shows up to
    // the border, which is shaded.
    const QRect border(0, 0, static_cast<int>(pomelda::test::px(3 * 56.7)) - 1, plain.height());
    QVERIFY(!pomelda::test::marksWithin(plain, border).isEmpty());
    QVERIFY(pomelda::test::marksWithin(corrected, border).isEmpty());
    const QImage guides = p->sheetImage(pomelda::test::RenderDpi, true);
    const auto at = [&](float xMm, float yMm) {
        return guides.pixel(static_cast<int>(pomelda::test::px(xMm * 56.7)),
                            static_cast<int>(pomelda::test::px(yMm * 56.7)));
    };
    QVERIFY(qGray(at(1, 100)) < 230);  // left of the origin
    QVERIFY(qGray(at(100, 1)) < 230);  // above it
    QCOMPARE(at(5, 100), qRgb(255, 255, 255));
    // The outlines lie on the slots' edges.
    const QRect slot0 = rendered(sheet.slotRects[0]);
    const QRgb edge = guides.pixel(slot0.left(), slot0.center().y());
    QVERIFY2(qBlue(edge) > 150 && qRed(edge) < 100, qPrintable(QString::number(edge, 16)));
    QCOMPARE(guides.pixel(slot0.left() + 3, slot0.top() + 3), qRgb(255, 255, 255));
}

void TestPrintPreview::agreesWithThePdf_data()
{
    QTest::addColumn<QStringList>("profile");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("threaded");  // the card's strings drawn in blocks on threads
    const QStringList noOffsets{"上余白=0", "左余白=0"};
    QTest::newRow("a card of every kind") << noOffsets << cardItems() << false;
    // A print to a file leaves the printer's offsets and scales out, and so does its preview.
    QTest::newRow("a calibrated profile")
        << QStringList{"上余白=3", "左余白=4.3", "横倍率=1.02", "縦倍率=0.98"} << cardItems() << false;
    // 40 mm left of its card: off the paper in the left column, on it in the right one, where
    // the preview must show it from the card drawn once.
    QTest::newRow("a string off the paper in one column only")
        << noOffsets << cardItems() + pomelda::test::str(4, QStringLiteral("左の外"), {"上余白=20", "左余白=-40"})
        << false;
    // Strings written top to bottom: the vertical forms, turned Latin and numbers side by side
    // show as they print.
    QTest::newRow("vertical strings") << noOffsets
                                      << cardItems() +
                                             pomelda::test::str(4, QStringLiteral("縦書きー「（株）」、。TEL 03"),
                                                                {"上余白=3", "左余白=80", "縦書き=ON", "縦中横=ON"}) +
                                             pomelda::test::str(5, QStringLiteral("山田"),
                                                                {"上余白=10", "位置揃え種別=1", "基準位置からの距離=2",
                                                                 "文字サイズ=16", "太字=ON", "縦書き=ON"})
                                      << false;
    // A sheet of upright cards held across A4: the preview shows the page as the printer takes
    // it, upright, with the sheet turned onto it as the print turns it.
    QTest::newRow("a sheet held turned")
        << noOffsets
        << QStringList{"上余白=14", "左余白=11",          "ラベル幅=55",        "ラベル高さ=91", "列数=5",
                       "行数=2",    "横方向ﾗﾍﾞﾙ間余白=0", "縦方向ﾗﾍﾞﾙ間余白=0", "用紙=A4横",     "用紙の向き=横"} +
               cardItems()
        << false;
    // Enough strings to be drawn on threads, over a line and under a picture.
    QStringList crowded;
    for (int i = 0; i < 2200; ++i) {
        crowded += pomelda::test::str(
            i + 1, QStringLiteral("項目%1").arg(i),
            {QStringLiteral("上余白=%1").arg(2 + (i * 7) % 50), QStringLiteral("左余白=%1").arg(2 + (i * 13) % 70),
             QStringLiteral("位置揃え種別=%1").arg(i % 4 == 3 ? 0 : i % 4), QStringLiteral("基準位置からの距離=3"),
             QStringLiteral("縦書き=%1").arg(i % 50 == 7 ? QStringLiteral("ON") : QStringLiteral("OFF"))});
    }
    crowded += pomelda::test::lin(1, {400, 1500}, {4000, 1500}, 2) +
               pomelda::test::pic(1, {4300, 1700, 900, 900}, "Msgbox02.ico");
    QTest::newRow("a crowded card") << noOffsets << crowded << (std::thread::hardware_concurrency() > 1);
}

void TestPrintPreview::agreesWithThePdf()
{
    QFETCH(QStringList, profile);
    QFETCH(QStringList, items);
    QFETCH(bool, threaded);
    QVERIFY2(pomelda::test::havePopplerTools(), "pdfinfo and pdftoppm are missing: scripts/deps test");
    PreviewFixture f(profile, items);
    frmInpNum* d = f.openInpNum();
    QVERIFY(d);
    child<QLineEdit>(d, "txtInput")->setText(QStringLiteral("2"));
    QTest::mouseClick(child<QPushButton>(d, "cmdPreview"), Qt::LeftButton);
    frmPreview* p = f.preview();
    QVERIFY(p);
    std::vector<QImage> shown;
    shown.push_back(grey(p->sheetImage(pomelda::test::RenderDpi, false)));
    // Every slot prints the same card: it is drawn once and stamped.
    QVERIFY(p->sheetPainter().stamped());
    QCOMPARE(p->sheetPainter().threaded(), threaded);
    p->showSheet(2);
    shown.push_back(grey(p->sheetImage(pomelda::test::RenderDpi, false)));
    const std::vector<TwipsRect> cuts = p->sheetLayout().slotRects;
    QCOMPARE(cuts.size(), size_t(10));

    // The same run, printed.
    QTest::mouseClick(child<QPushButton>(d, "cmdCommit"), Qt::LeftButton);
    QTRY_VERIFY(QFile::exists(f.pdf));
    QCOMPARE(pomelda::test::pdfPageCount(f.pdf), 2);
    for (int page = 1; page <= 2; ++page) {
        const QImage printed = pomelda::test::renderPdfPage(f.pdf, page);
        const QImage& preview = shown[static_cast<size_t>(page - 1)];
        QVERIFY(!printed.isNull());
        QVERIFY(std::abs(printed.width() - preview.width()) <= 1 && std::abs(printed.height() - preview.height()) <= 1);
        for (size_t i = 0; i < cuts.size(); ++i) {
            // A little wider than the slot: what lands off it counts too.
            const QRect area = rendered(cuts[i]).adjusted(-20, -20, 20, 20);
            const QRect a = pomelda::test::marksWithin(preview, area);
            const QRect b = pomelda::test::marksWithin(printed, area);
            const QString where = QStringLiteral("sheet %1 slot %2: preview (%3,%4 %5x%6), pdf (%7,%8 %9x%10)")
                                      .arg(page)
                                      .arg(i)
                                      .arg(a.x())
                                      .arg(a.y())
                                      .arg(a.width())
                                      .arg(a.height())
                                      .arg(b.x())
                                      .arg(b.y())
                                      .arg(b.width())
                                      .arg(b.height());
            QVERIFY2(!a.isEmpty() && apart(a, b) <= 2, qPrintable(where));
            // The ink itself, not only its extent: each mark of one is within a pixel of a mark
            // of the other, and there is about as much of it.
            QVERIFY2(missingShare(preview, printed, area) < 0.03, qPrintable(where));
            QVERIFY2(missingShare(printed, preview, area) < 0.03, qPrintable(where));
            const int inkShown = marksCount(preview, area);
            const int inkPrinted = marksCount(printed, area);
            QVERIFY2(std::abs(inkShown - inkPrinted) <= inkPrinted / 10 + 10,
                     qPrintable(where + QStringLiteral(" ink %1 / %2").arg(inkShown).arg(inkPrinted)));
        }
    }
}

// Every sheet of a run prints alike: turning draws nothing, and neither does a zoom gone back to;
// a zoom of its own draws the sheet once.
void TestPrintPreview::drawsEachZoomOnce()
{
    PreviewFixture f;
    frmPreview* p = frmPreview::open(f.s.st, *f.w, f.w->printSession(), 3);
    QVERIFY(QTest::qWaitForWindowExposed(p));
    QCoreApplication::processEvents();
    // Drawn when shown (and again if the window's size settled after that).
    const int drawn = p->pagesDrawn();
    QVERIFY(drawn >= 1);
    auto* page = child<QLabel>(p, "picPage");
    const QImage first = page->pixmap().toImage();
    QTest::mouseClick(child<QPushButton>(p, "cmdNext"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(p, "cmdNext"), Qt::LeftButton);
    QCOMPARE(text(p, "lblSheet"), QStringLiteral("3 / 3 枚目"));
    QCOMPARE(p->pagesDrawn(), drawn);
    QCOMPARE(page->pixmap().toImage(), first);

    QTest::mouseClick(child<QPushButton>(p, "cmdZoomIn"), Qt::LeftButton);
    QCOMPARE(p->pagesDrawn(), drawn + 1);
    QVERIFY(page->width() > first.width());
    QTest::mouseClick(child<QPushButton>(p, "cmdZoomOut"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(p, "cmdZoomIn"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(p, "cmdPrev"), Qt::LeftButton);
    QCOMPARE(p->pagesDrawn(), drawn + 1);
    QTest::mouseClick(child<QPushButton>(p, "cmdFit"), Qt::LeftButton);
    QCOMPARE(p->pagesDrawn(), drawn + 1);
    QCOMPARE(page->pixmap().toImage(), first);
    QCOMPARE(text(p, "lblSheet"), QStringLiteral("2 / 3 枚目"));
}

// A crowded card's strings drawn in blocks on threads and laid over each other make the picture
// that one pass makes, string over string, the lines and the picture over them all.
void TestPrintPreview::threadsDrawWhatOnePassDraws()
{
    QStringList items;
    for (int i = 0; i < 2100; ++i) {
        items += pomelda::test::str(i + 1, QStringLiteral("項目%1").arg(i),
                                    {QStringLiteral("上余白=%1").arg((i * 7) % 50),
                                     QStringLiteral("左余白=%1").arg((i * 13) % 80), QStringLiteral("文字サイズ=6"),
                                     QStringLiteral("色=%1").arg((i * 7919) % 0x1000000)});
    }
    items += pomelda::test::lin(1, {400, 1500}, {4000, 1500}, 2) +
             pomelda::test::pic(1, {4300, 1700, 900, 900}, "Msgbox02.ico");
    PreviewFixture f({"上余白=0", "左余白=0"}, items);
    pomelda::State st = f.s.st;
    st.ui = &pomelda::Platform::silent();
    pomelda::refreshSheetFromPanel(st);
    pomelda::PreviewCardView view(f.w->printSession().cardPreview(), &st);
    pomelda::PreviewPrinter printer;
    printer.layout = f.w->printSession().printer().pageLayout();
    printer.resolution = f.w->printSession().printer().resolution();
    QImage pictures[2];
    for (const int threads : {0, 3}) {
        pomelda::SheetPainter painter(st, view, printer, threads);
        pictures[threads == 0 ? 0 : 1] = painter.draw(pomelda::test::RenderDpi, false);
        QVERIFY(painter.stamped());
        QCOMPARE(painter.threaded(), threads > 0);
    }
    QCOMPARE(pictures[1].size(), pictures[0].size());
    // Laying pictures over each other rounds a little otherwise than drawing on one.
    int differ = 0;
    int most = 0;
    for (int y = 0; y < pictures[0].height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(pictures[0].constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(pictures[1].constScanLine(y));
        for (int x = 0; x < pictures[0].width(); ++x) {
            const int d = std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                    std::abs(qBlue(a[x]) - qBlue(b[x]))});
            most = std::max(most, d);
            differ += d > 8 ? 1 : 0;
        }
    }
    QVERIFY2(differ == 0, qPrintable(QStringLiteral("%1 pixels differ, by up to %2").arg(differ).arg(most)));
}

// With sharp pictures on, the preview shows each picture from its file as the print does: a
// checkerboard of 300 x 300 single pixels in a box of 25.4 mm, drawn at 600 dpi, shows its 300
// columns; off, only the 96 squares of the screen's pixels.
void TestPrintPreview::showsSharpPicturesAsTheyPrint()
{
    const auto board = [](Session& s) {
        QImage image(300, 300, QImage::Format_RGB32);
        for (int y = 0; y < 300; ++y) {
            for (int x = 0; x < 300; ++x) {
                image.setPixel(x, y, (x + y) % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
            }
        }
        QVERIFY(image.save(s.file(QStringLiteral("board.png")), "PNG"));
    };
    for (const bool sharp : {false, true}) {
        PreviewFixture f({"上余白=0", "左余白=0"}, pomelda::test::pic(1, {1500, 1500, 1440, 1440}, "board.png"), {},
                         board);
        f.s.st.SharpPictures = sharp;
        f.w->findChild<QAction*>(QStringLiteral("miPreview"))->trigger();
        frmPreview* p = f.preview();
        QVERIFY(p);
        const QImage page = grey(p->sheetImage(600, false));
        // The first card's picture: the top-left corner of all the ink on the sheet.
        QRect ink;
        for (int y = 0; y < page.height(); y += 2) {
            const uchar* row = page.constScanLine(y);
            for (int x = 0; x < page.width(); ++x) {
                if (row[x] < 128) {
                    ink |= QRect(x, y, 1, 1);
                }
            }
        }
        QVERIFY(!ink.isEmpty());
        const uchar* row = page.constScanLine(ink.top() + 300);
        int turns = 0;
        int slope = 0;
        for (int x = ink.left() + 2; x < ink.left() + 597; ++x) {
            const int step = row[x + 1] - row[x];
            if (step != 0) {
                const int now = step > 0 ? 1 : -1;
                turns += slope != 0 && now != slope ? 1 : 0;
                slope = now;
            }
        }
        QVERIFY2(sharp ? turns >= 290 : turns <= 100, qPrintable(QString::number(turns)));
    }
}

// A merged run: the preview pages through the run's own sheets, each card drawn in its slot
// with its row (none stamped), and each sheet agrees, slot for slot, with the PDF the run
// prints; the slots the run leaves empty are empty in both.
void TestPrintPreview::aMergedRunShowsEachSheetsRows()
{
    QVERIFY2(pomelda::test::havePopplerTools(), "pdfinfo and pdftoppm are missing: scripts/deps test");
    const QStringList items =
        QStringList{QStringLiteral("差し込みファイル=staff.csv")} +
        pomelda::test::str(1, QStringLiteral("{氏名}"), {"上余白=10", "左余白=5", "文字サイズ=14"}) +
        pomelda::test::str(2, QStringLiteral("{氏名} 様"), {"上余白=30", "位置揃え種別=2", "基準位置からの距離=4"}) +
        pomelda::test::str(3, QStringLiteral("株式会社サンプル工房"), {"上余白=4", "左余白=5"});
    PreviewFixture f({"上余白=0", "左余白=0"}, items, {}, [](Session& s) {
        QFile t(s.file(QStringLiteral("staff.csv")));
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("氏名\n山田太郎\n佐藤花子\n鈴木一郎\n高橋美咲\n田中健太\n伊藤さくら\n渡辺翔\n中村優子\n小林大輔\n"
                "加藤葵\n吉田拓也\n山本結衣\n");
    });
    frmInpNum* d = f.openInpNum();
    QVERIFY(d);
    QCOMPARE(text(d, "lblMergeSheets"), QStringLiteral("用紙 2 枚に印刷します"));
    QTest::mouseClick(child<QPushButton>(d, "cmdPreview"), Qt::LeftButton);
    frmPreview* p = f.preview();
    QVERIFY(p);
    QVERIFY(QTest::qWaitForWindowExposed(p));
    QCOMPARE(p->sheets(), 2);
    QCOMPARE(text(p, "lblSheet"), QStringLiteral("1 / 2 枚目"));
    std::vector<QImage> shown;
    shown.push_back(grey(p->sheetImage(pomelda::test::RenderDpi, false)));
    QVERIFY(!p->sheetPainter().stamped());
    QTest::mouseClick(child<QPushButton>(p, "cmdNext"), Qt::LeftButton);
    QCOMPARE(text(p, "lblSheet"), QStringLiteral("2 / 2 枚目"));
    QVERIFY(!child<QPushButton>(p, "cmdNext")->isEnabled());
    shown.push_back(grey(p->sheetImage(pomelda::test::RenderDpi, false)));
    QVERIFY(shown[0] != shown[1]);
    const std::vector<TwipsRect> cuts = p->sheetLayout().slotRects;
    QCOMPARE(cuts.size(), size_t(10));

    QTest::mouseClick(child<QPushButton>(d, "cmdCommit"), Qt::LeftButton);
    QTRY_VERIFY(QFile::exists(f.pdf));
    QCOMPARE(pomelda::test::pdfPageCount(f.pdf), 2);
    for (int page = 1; page <= 2; ++page) {
        const QImage printed = pomelda::test::renderPdfPage(f.pdf, page);
        const QImage& preview = shown[static_cast<size_t>(page - 1)];
        QVERIFY(!printed.isNull());
        for (size_t i = 0; i < cuts.size(); ++i) {
            const QRect area = rendered(cuts[i]).adjusted(-20, -20, 20, 20);
            const QRect a = pomelda::test::marksWithin(preview, area);
            const QRect b = pomelda::test::marksWithin(printed, area);
            const QString where = QStringLiteral("sheet %1 slot %2").arg(page).arg(i);
            // Twelve cards: the second sheet's slots from the third on are empty.
            QCOMPARE(a.isEmpty(), page == 2 && i >= 2);
            QCOMPARE(b.isEmpty(), a.isEmpty());
            if (!a.isEmpty()) {
                QVERIFY2(apart(a, b) <= 2, qPrintable(where));
                QVERIFY2(missingShare(preview, printed, area) < 0.03, qPrintable(where));
                QVERIFY2(missingShare(printed, preview, area) < 0.03, qPrintable(where));
            }
        }
    }
}

void TestPrintPreview::screenshots()
{
    const QString folder = qEnvironmentVariable("POMELDA_SCREENSHOTS");
    if (folder.isEmpty()) {
        QSKIP("POMELDA_SCREENSHOTS is not set");
    }
    // The sample layout on a printer whose origin lies a few millimetres inside the paper: its
    // border shows.
    PreviewFixture f({"上余白=4.5", "左余白=3"}, {}, QStringLiteral(POMELDA_DATA_DIR "/Sample.qrn"));
    // A printer's, not a file's: a print to a file leaves the offsets out.
    f.onAPrinter();
    frmInpNum* d = f.openInpNum();
    QVERIFY(d);
    child<QLineEdit>(d, "txtInput")->setText(QStringLiteral("3"));
    QTest::mouseClick(child<QPushButton>(d, "cmdPreview"), Qt::LeftButton);
    frmPreview* p = f.preview();
    QVERIFY(p);
    p->resize(620, 740);
    QVERIFY(QTest::qWaitForWindowExposed(p));
    QTest::qWait(300);
    QVERIFY(p->grab().save(folder + QStringLiteral("/print-preview.png")));
}

// The guide's pictures of merge printing: the number dialog with the guide's sample table
// chosen, and the print preview of its run (twelve cards on two sheets), into POMELDA_SCREENSHOTS.
void TestPrintPreview::mergeScreenshots()
{
    const QString folder = qEnvironmentVariable("POMELDA_SCREENSHOTS");
    if (folder.isEmpty()) {
        QSKIP("POMELDA_SCREENSHOTS is not set");
    }
    using pomelda::test::str;
    const QStringList items =
        QStringList{QStringLiteral("差し込みファイル=sample-staff.csv")} +
        str(1, QStringLiteral("株式会社サンプル工房"), {"上余白=4", "左余白=5", "文字サイズ=10"}) +
        str(2, QStringLiteral("{部署} {役職}"), {"上余白=14", "左余白=5", "文字サイズ=9"}) +
        str(3, QStringLiteral("{ふりがな}"), {"上余白=21", "左余白=5", "文字サイズ=8"}) +
        str(4, QStringLiteral("{氏名}"), {"上余白=25", "左余白=5", "文字サイズ=18", "太字=ON"}) +
        str(5, QStringLiteral("TEL {電話}"), {"上余白=40", "位置揃え種別=2", "基準位置からの距離=4"}) +
        str(6, QStringLiteral("{メール}"), {"上余白=45", "位置揃え種別=2", "基準位置からの距離=4"}) +
        pomelda::test::lin(1, {300, 2050}, {4900, 2050}, 1);
    PreviewFixture f({"上余白=0", "左余白=0"}, items, {}, [](Session& s) {
        QVERIFY(QFile::copy(QStringLiteral(POMELDA_DATA_DIR "/../docs/sample-staff.csv"),
                            s.file(QStringLiteral("sample-staff.csv"))));
    });
    frmInpNum* d = f.openInpNum();
    QVERIFY(d);
    QTest::qWait(300);
    QVERIFY(d->grab().save(folder + QStringLiteral("/frmInpNum-merge.png")));
    QTest::mouseClick(child<QPushButton>(d, "cmdPreview"), Qt::LeftButton);
    frmPreview* p = f.preview();
    QVERIFY(p);
    p->resize(620, 740);
    QVERIFY(QTest::qWaitForWindowExposed(p));
    QTest::qWait(300);
    QVERIFY(p->grab().save(folder + QStringLiteral("/print-preview-merge.png")));
}

QTEST_MAIN(TestPrintPreview)
#include "test_print_preview.moc"
