// The main window under Qt Test on the offscreen platform: its controls and menus, start-up
// through the window, leaving with F1, the 終 了 button, the menu and the close box, and the
// printer chooser.

#include "core/base/sjis.h"
#include "core/base/textfile.h"
#include "core/layout/model.h"
#include "core/shell/app_flow.h"
#include "gui/fonts/fonts.h"
#include "gui/fonts/item_style.h"
#include "support/fake_platform.h"
#include "support/modal_dialog.h"
#include "support/window_session.h"
#include "widgets/design/card_preview.h"
#include "widgets/shell/frmMain.h"
#include "widgets/shell/qt_platform.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

using pomelda::test::Session;

// Turns the UTF-8 strings of the core into Qt strings, order kept, so that a whole list can be
// compared at once and a failure shows the entry that differs.
QStringList toList(const std::vector<std::string>& v)
{
    QStringList out;
    for (const auto& s : v) {
        out << QString::fromStdString(s);
    }
    return out;
}

// Pixels for twips the way a user's screen has them: 1440 / DPI twips to the pixel.
int px(const QWidget& w, double twips)
{
    // At 96 DPI a pixel is 15 twips, so 9450 twips give 630 pixels and 6180 give 412. At other
    // resolutions the result is rounded, which is why most position checks below allow a pixel of
    // difference.
    return qRound(twips * w.logicalDpiX() / 1440.0);
}

// A widget's rectangle in the client area's pixels.
QRect inClient(const frmMain& w, const QWidget* c)
{
    // mapTo() rather than geometry(), because a box inside framPaper has its geometry relative to
    // the frame. The client area must be an ancestor of the widget.
    return QRect(c->mapTo(w.client(), QPoint(0, 0)), c->size());
}

// Reads the text a control shows, whatever its class, so that one table column can hold the
// captions of labels, buttons, the frame and the text boxes.
QString captionOf(const QWidget* c)
{
    if (auto* l = qobject_cast<const QLabel*>(c)) {
        return l->text();
    }
    if (auto* b = qobject_cast<const QAbstractButton*>(c)) {
        return b->text();
    }
    if (auto* g = qobject_cast<const QGroupBox*>(c)) {
        return g->title();
    }
    if (auto* e = qobject_cast<const QLineEdit*>(c)) {
        return e->text();
    }
    // Other classes have no caption here: a combo box gives an empty string, which is what the
    // rows for cboPrn and cboFName expect.
    return {};
}

}  // namespace

// Qt Test runs the private slots in the order they are declared; a slot ending in _data fills the
// table that the slot of the same name then runs through row by row. The window tests build a
// Session of their own in every run, so settings, files and queued answers don't carry over. What
// is installed in the application itself, the fonts and Qt's translations, does stay for the tests
// that follow.
class TestFrmMain : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once, before the first test.
    void initTestCase();

    void windowFrame();
    void controls_data();
    void controls();
    void textFitsAndNothingOverlaps();
    void menus_data();
    void menus();
    void paintedShapes();

    void startupMessages_data();
    void startupMessages();
    void clrDataEmptiesTheItems();

    void leaving_data();
    void leaving();
    void closeBoxIsRefusedWhileTheUserSaves();

    void printerChooser();
    void sharpPicturesMenu();

    void japaneseFaces_data();
    void japaneseFaces();
    void qtTexts();
    void qtPlatformMessages();
    void qtPlatformEndsBeforeTheEventLoop();
};

// The faces have to be in place before a window is built: the tests measure captions against the
// sizes of their controls, and japaneseFaces() expects these very families.
void TestFrmMain::initTestCase()
{
    pomelda::installJapaneseFonts();
}

// Checks the window as start-up leaves it: title, scale, size, position and working folder. The
// expected sizes are worked out from the screen's DPI, so the test isn't tied to 96 DPI.
void TestFrmMain::windowFrame()
{
    Session s;
    frmMain& w = s.start();
    QVERIFY(s.loaded);
    QVERIFY(w.isVisible());
    QCOMPARE(w.objectName(), QStringLiteral("frmMain"));
    // The layout's name, and Qt's changed mark, which shows nothing while nothing has changed.
    QCOMPARE(w.windowTitle(), QStringLiteral("Card[*] - Pomelda"));
    QVERIFY(!w.isWindowModified());
    // Twips per pixel, 15 at 96 DPI. The next line goes the other way: 1440 twips are an inch, so
    // they must give exactly the DPI.
    QCOMPARE(w.scale().perPixelX, 1440.0 / w.logicalDpiX());
    QCOMPARE(w.scale().toPixelsX(1440), w.logicalDpiX());

    // Fixed size; the client area 9450 x 6180 twips right below the menu bar, whole, with no
    // scroll bar where the screen has room for it.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QCOMPARE(w.clientScroll(), w.centralWidget());
    QCOMPARE(w.client()->size(), QSize(px(w, 9450), px(w, 6180)));
    // QRect::bottom() is the last row inside the rectangle, so the first row below the menu bar is
    // one further down.
    QCOMPARE(w.client()->mapTo(&w, QPoint(0, 0)), QPoint(0, w.menuBar()->geometry().bottom() + 1));
    // Menu bar and client area together make up the whole window; a status bar or a margin added
    // to the layout would break this sum.
    QCOMPARE(w.size(), QSize(w.client()->width(), w.menuBar()->height() + w.client()->height()));
    QVERIFY(!w.clientScroll()->verticalScrollBar()->isVisible());
    QVERIFY(!w.clientScroll()->horizontalScrollBar()->isVisible());

    // Centred, 180 twips above the middle of the screen.
    const QRect screen = w.screen()->geometry();
    const QRect frame = w.frameGeometry();
    // Halving an odd difference loses half a pixel, hence the tolerance of one. In the next line
    // the 180 twips are 12 pixels at 96 DPI.
    QVERIFY(qAbs(frame.x() - (screen.width() - frame.width()) / 2) <= 1);
    QVERIFY(qAbs(frame.y() - ((screen.height() - frame.height()) / 2 - px(w, 180))) <= 1);
    QCOMPARE(s.st.folder, QDir(s.dir.path()).absolutePath().toStdString());
    // The state holds the absolute path as it was given, while the process reports its current
    // folder with symbolic links resolved. The canonical path is needed here for a temporary
    // folder that is reached through a link.
    QCOMPARE(QDir::currentPath(), QDir(s.dir.path()).canonicalPath());
}

// One row per control, with the object name serving as the row's tag as well. Places and sizes are
// in twips and are turned into pixels by controls(), so the table holds for any DPI.
void TestFrmMain::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips");  // in the client area; a null rectangle: not given
    QTest::addColumn<bool>("visible");

    // A default QRect is null, and controls() skips the comparison of places for it. The rows that
    // use it are labels, whose places are checked there by rules instead.
    const QRect none;
    // The captions are UTF-8 literals, so they go through fromUtf8(). Rows are taken as visible
    // unless they say otherwise.
    auto row = [](const char* name, const char* caption, QRect r, bool visible = true) {
        QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(caption) << r << visible;
    };
    row("Label2", "左揃えが設定されています", {1080, 3360, 3255, 255}, false);
    row("lblFNamePrn", "プリンタ：", none);
    row("cboPrn", "", {7440, 120, 1890, 315});
    row("lblFName", "データファイル：", none);
    row("cboFName", "", {7440, 480, 1890, 315});
    row("lblMsg(2)", "対象を右クリックで内容を変更・削除できます。", none);
    row("lblMsg(3)", "マウスドラッグで位置を変更できます。", none);
    row("lblMsg(4)", "直線の端をドラッグすると長さ・傾きが変わります。", none);
    row("lblMsg(5)", "画像はマウスドラッグで拡大・縮小できます。", none);
    row("lblCount", "", {6240, 2760, 1560, 255});
    row("lblMsg(6)", "", {7920, 2760, 1410, 255});
    row("cmdAddLabel", "文字列追加", {6000, 3240, 1095, 375});
    row("cmdAddPic", "画像追加", {7140, 3240, 1095, 375});
    row("cmdAddLin", "直線追加", {8280, 3240, 1095, 375});
    row("framPaper", "台紙設定", {120, 3960, 9255, 1695});
    // The boxes sit in the frame: frame corner + their place in it.
    row("txtTopMargin", "10", {120 + 960, 3960 + 240, 615, 270});
    // Worked through: 120 + 960 = 1080 and 3960 + 600 = 4560 twips, which is 72, 304 in pixels at
    // 96 DPI.
    row("txtLeftMargin", "12.5", {120 + 960, 3960 + 600, 615, 270});
    row("txtWidth", "91", {120 + 2880, 3960 + 240, 615, 270});
    row("txtHeight", "55", {120 + 2880, 3960 + 600, 615, 270});
    row("txtGapY", "0.5", {120 + 5640, 3960 + 240, 615, 270});
    row("txtGapX", "3", {120 + 5640, 3960 + 600, 615, 270});
    row("txtCol", "2", {120 + 8040, 3960 + 240, 735, 270});
    row("txtRow", "5", {120 + 8040, 3960 + 600, 735, 270});
    row("cmdFin", "終 了", {120, 5760, 1095, 375});
    row("cmdNewData", "新規作成", {4680, 5760, 1095, 375});
    row("cmdFileWrite", "ﾃﾞｰﾀ保存", {5880, 5760, 1095, 375});
    row("cmdPrnTest", "ﾃｽﾄ印刷", {7080, 5760, 1095, 375});
    row("cmdCommit", "印 刷", {8280, 5760, 1095, 375});
}

// Looks up one control by name in a freshly started window and checks caption, visibility and
// place. The rows without a rectangle get their place checked relative to their neighbours further
// down.
void TestFrmMain::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);
    QFETCH(bool, visible);

    Session s;
    frmMain& w = s.start();
    QVERIFY(s.loaded);
    const QList<QWidget*> found = w.findChildren<QWidget*>(name);
    // Exactly one: a duplicate object name would make a lookup by name ambiguous. The check also
    // guards front() below, since QCOMPARE leaves the function when it fails.
    QCOMPARE(found.size(), 1);
    QWidget* c = found.front();
    QCOMPARE(captionOf(c), caption);
    QCOMPARE(c->isVisible(), visible);
    if (!twips.isNull()) {
        const QRect got = inClient(w, c);
        const QRect want(px(w, twips.x()), px(w, twips.y()), px(w, twips.width()), px(w, twips.height()));
        // A box in the frame may be placed by two roundings, the wanted value has one. At 110 DPI,
        // 120 and 960 twips give 9 + 73 = 82 pixels, but 1080 twips give 83. The message spells
        // out both rectangles, as QVERIFY2 by itself wouldn't show them.
        QVERIFY2(qAbs(got.x() - want.x()) <= 1 && qAbs(got.y() - want.y()) <= 1 &&
                     qAbs(got.width() - want.width()) <= 1 && qAbs(got.height() - want.height()) <= 1,
                 qPrintable(QStringLiteral("got %1,%2 %3x%4, want %5,%6 %7x%8")
                                .arg(got.x())
                                .arg(got.y())
                                .arg(got.width())
                                .arg(got.height())
                                .arg(want.x())
                                .arg(want.y())
                                .arg(want.width())
                                .arg(want.height())));
    }
    // The hints stand at x 6240, within the right-hand panel, above the progress labels.
    if (name.startsWith(QLatin1String("lblMsg(")) && !caption.isEmpty()) {
        const QRect got = inClient(w, c);
        QVERIFY(qAbs(got.x() - px(w, 6240)) <= 1);
        // 5950 + 3500 = 9450 twips is the right edge of the panel, the same figures
        // paintedShapes() expects for Shape2.
        QVERIFY(got.right() < px(w, 5950 + 3500));
        QVERIFY(got.bottom() < px(w, 2760));
        // geometry() is relative to the parent, so this comparison holds only while cboFName is a
        // direct child of the client area; put into a container, it would need inClient() too.
        QVERIFY(got.y() > w.findChild<QWidget*>(QStringLiteral("cboFName"))->geometry().bottom());
    }
    // The chooser labels end just left of their choosers.
    if (name == QLatin1String("lblFNamePrn") || name == QLatin1String("lblFName")) {
        auto* l = qobject_cast<QLabel*>(c);
        QVERIFY(l->alignment() & Qt::AlignRight);
        const QRect combo =
            inClient(w, w.findChild<QWidget*>(name == QLatin1String("lblFName") ? QStringLiteral("cboFName")
                                                                                : QStringLiteral("cboPrn")));
        const QRect got = inClient(w, c);
        // right() is the label's last pixel column, so combo.left() - 1 means that the two touch.
        // The range allows up to five empty pixels between them.
        QVERIFY(got.right() < combo.left() && got.right() >= combo.left() - 6);
        QVERIFY(got.left() >= px(w, 5950));
    }
}

// What a user sees: every caption readable in full, no control over another, all of them
// inside the client area (the panel's inside their frame).
void TestFrmMain::textFitsAndNothingOverlaps()
{
    // The client area and the frame are gone through separately, because geometry() can only be
    // compared between children of the same parent. children() gives the direct children, so the
    // boxes in the frame aren't held against the buttons outside it.
    Session s;
    frmMain& w = s.start();
    auto* frame = s.find<QGroupBox>(QStringLiteral("framPaper"));

    for (QWidget* parent : {w.client(), static_cast<QWidget*>(frame)}) {
        QList<QWidget*> shown;
        for (QObject* o : parent->children()) {
            auto* c = qobject_cast<QWidget*>(o);
            // The preview is the background every control stands on.
            if (c && c->isVisible() && c != w.preview()) {
                shown << c;
            }
        }
        // Keeps the test from passing on an empty or nearly empty list, for instance if the window
        // was never shown and isVisible() was false throughout.
        QVERIFY(shown.size() > 8);
        for (QWidget* c : shown) {
            const QString name = c->objectName();
            QVERIFY2(parent->rect().contains(c->geometry()), qPrintable(name));
            if (auto* l = qobject_cast<QLabel*>(c)) {
                // A wrapping label is measured by the height its text needs at the present width.
                // Without wrapping, the text must fit in one line, so width and height are checked
                // separately.
                if (l->wordWrap()) {
                    QVERIFY2(l->heightForWidth(l->width()) <= l->height(), qPrintable(name));
                } else {
                    QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width(), qPrintable(name));
                    QVERIFY2(l->fontMetrics().height() <= l->height(), qPrintable(name));
                }
            }
            if (auto* b = qobject_cast<QPushButton*>(c)) {
                // 8 pixels are kept for the button's borders, left and right together; the text
                // boxes below get 4 for top and bottom.
                QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) + 8 <= b->width(), qPrintable(name));
            }
            if (auto* e = qobject_cast<QLineEdit*>(c)) {
                QVERIFY2(e->fontMetrics().height() + 4 <= e->height(), qPrintable(name));
            }
            for (QWidget* other : shown) {
                if (other != c) {
                    // Rectangles that merely touch don't intersect, so controls may stand edge to
                    // edge. The message names both of them.
                    QVERIFY2(!c->geometry().intersects(other->geometry()),
                             qPrintable(name + QStringLiteral(" overlaps ") + other->objectName()));
                }
            }
        }
    }
}

// The items column describes a menu in order, in the form menus() builds from the actions: object
// name, "=", caption and, where there is a shortcut, a blank and the key.
void TestFrmMain::menus_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("inMenuBar");
    QTest::addColumn<QStringList>("items");  // "name=caption", "-" for a separator

    QTest::newRow("mnuFile") << QStringLiteral("mnuFile") << QStringLiteral("ﾌｧｲﾙ(&F)") << true
                             << QStringList{QStringLiteral("miNew=印刷ﾃﾞｰﾀを新規作成 Ctrl+N"),
                                            QStringLiteral("miOverWrite=印刷ﾃﾞｰﾀを上書き保存 Ctrl+S"),
                                            QStringLiteral("miNameAs=印刷ﾃﾞｰﾀを名前をつけて保存"),
                                            QStringLiteral("-"),
                                            QStringLiteral("miPrint=印 刷 Ctrl+P"),
                                            QStringLiteral("-"),
                                            QStringLiteral("miExit=終了(&X) Ctrl+Q")};
    QTest::newRow("mnuPrn") << QStringLiteral("mnuPrn") << QStringLiteral("ﾌﾟﾘﾝﾀ設定") << true
                            << QStringList{QStringLiteral("miSetPrn=基準位置検出・設定"),
                                           QStringLiteral("miPreview=印刷プレビュー"),
                                           QStringLiteral("miSharpPictures=画像を鮮明に印刷")};
    // The one menu that is not to be seen in the menu bar, although its action belongs to the bar
    // like the others.
    QTest::newRow("mnuOrder") << QStringLiteral("mnuOrder") << QStringLiteral("位置揃え") << false
                              << QStringList{QStringLiteral("miLeft=左揃え"), QStringLiteral("miRight=右揃え"),
                                             QStringLiteral("miCenter=中央揃え"), QStringLiteral("miUnlock=解除"),
                                             QStringLiteral("miQuit=中止")};
}

void TestFrmMain::menus()
{
    QFETCH(QString, menu);
    QFETCH(QString, title);
    QFETCH(bool, inMenuBar);
    QFETCH(QStringList, items);

    Session s;
    frmMain& w = s.start();
    auto* m = s.find<QMenu>(menu);
    QVERIFY(m);
    QCOMPARE(m->title(), title);
    // Holds for the hidden menu as well: it is among the bar's actions, and only the action's
    // visibility keeps it off the screen. A hidden action has an empty rectangle in the bar, which
    // the checks below rely on.
    QVERIFY(w.menuBar()->actions().contains(m->menuAction()));
    QCOMPARE(m->menuAction()->isVisible(), inMenuBar);
    QCOMPARE(w.menuBar()->actionGeometry(m->menuAction()).isEmpty(), !inMenuBar);

    // Each item with the key the menu shows beside it, if any.
    QStringList got;
    for (QAction* a : m->actions()) {
        // PortableText gives "Ctrl+N" on every platform and in every language. NativeText could be
        // translated or use symbols, and the table would no longer match.
        const QString key = a->shortcut().toString(QKeySequence::PortableText);
        got << (a->isSeparator() ? QStringLiteral("-")
                                 : a->objectName() + u'=' + a->text() + (key.isEmpty() ? QString() : u' ' + key));
    }
    QCOMPARE(got, items);
}

// Compares the preview's rectangles first, then single pixels of the rendered client area. The
// card is 91 * 56.7 = 5159.7 by 55 * 56.7 = 3118.5 twips. The factor is written as a float on
// purpose: a double 56.7 differs from it in the eighth digit or so, too much for QRectF's
// comparison.
void TestFrmMain::paintedShapes()
{
    Session s;
    frmMain& w = s.start();
    // The card is sized from the boxes by the refresh (91 x 55 mm); the panels stay put.
    QCOMPARE(w.preview()->shp0Twips(), QRectF(120, 120, 91 * 56.7f, 55 * 56.7f));
    // These two are the same whatever the card's size, so they can be asked of the class without a
    // window.
    QCOMPARE(pomelda::CardPreview::shape1Twips(), QRectF(0, 3720, 9445, 2710));
    QCOMPARE(pomelda::CardPreview::shape2Twips(), QRectF(5950, 0, 3500, 3735));

    // Renders the client area together with its children. The pixel positions below fit the image
    // while a widget pixel is one image pixel, that is, at a device pixel ratio of 1.
    const QImage img = w.client()->grab().toImage();
    const QColor cyan(0xC0, 0xFF, 0xFF);
    // The sample points are chosen to miss the controls. The card begins at 120 twips, so 60 is
    // outside it. Shape2 is sampled at y 100, above cboPrn at 120, and Shape1 at y 3800, above the
    // frame at 3960.
    QCOMPARE(img.pixelColor(px(w, 60), px(w, 60)), QColor(Qt::white));      // window background
    QCOMPARE(img.pixelColor(px(w, 120), px(w, 1500)), QColor(Qt::black));   // card's left edge
    QCOMPARE(img.pixelColor(px(w, 2000), px(w, 120)), QColor(Qt::black));   // card's top edge
    QCOMPARE(img.pixelColor(px(w, 2000), px(w, 1500)), QColor(Qt::white));  // inside the card
    QCOMPARE(img.pixelColor(px(w, 9420), px(w, 100)), cyan);                // Shape2
    QCOMPARE(img.pixelColor(px(w, 60), px(w, 3800)), cyan);                 // Shape1
    // The card ends at 120 + 5159.7 = 5279.7 twips and the panel begins at 5950, so x 5800 lies in
    // the gap; y 3000 is still above Shape1 at 3720.
    QCOMPARE(img.pixelColor(px(w, 5800), px(w, 3000)), QColor(Qt::white));  // between card and panel

    // The first element of each kind is there from the start, hidden; elements are no widgets.
    pomelda::CardPreview* preview = w.preview();
    QCOMPARE(preview->label1Count(), 1);
    QCOMPARE(preview->pic1Count(), 1);
    QCOMPARE(preview->lin1Count(), 1);
    QVERIFY(!preview->label1(0).isVisible());
    QCOMPARE(preview->label1(0).text(), QString());
    QVERIFY(!preview->pic1(0).isVisible());
    QVERIFY(!preview->lin1(0).isVisible());
    QVERIFY(preview->findChildren<QWidget*>().isEmpty());
}

// In the settings file the second line names the layout and the third the printer profile. A
// missing file gives a message and a second try with Sample or BJC-35v; the program doesn't load
// when that one is missing too.
void TestFrmMain::startupMessages_data()
{
    QTest::addColumn<QStringList>("hst");  // the settings file; empty: there is none
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("qrn");
    QTest::addColumn<QString>("prn");

    QTest::newRow("all there") << QStringList{QStringLiteral("'DBG=ON"), QStringLiteral("Card"), QStringLiteral("Mine")}
                               << QStringList{} << QStringList{} << true << QStringLiteral("Card")
                               << QStringLiteral("Mine");
    // Without the settings file the layout goes to Sample with no message about a layout. The
    // profile name is empty at that point, so its message begins with the bare ".Prn".
    QTest::newRow("no Quarn.hst") << QStringList{} << QStringList{}
                                  << QStringList{QStringLiteral("Quarn.hstがありません"),
                                                 QStringLiteral(".Prn がありません(2)")}
                                  << true << QStringLiteral("Sample") << QStringLiteral("BJC-35v");
    QTest::newRow("remembered profile missing")
        << QStringList{QStringLiteral("'DBG=ON"), QStringLiteral("Card"), QStringLiteral("Foo")} << QStringList{}
        << QStringList{QStringLiteral("Foo.Prn がありません(2)")} << true << QStringLiteral("Card")
        << QStringLiteral("BJC-35v");
    // The name tried last stays in the state even though loading failed, so the expected profile
    // is BJC-35v although its file is gone.
    QTest::newRow("no profile at all") << QStringList{QStringLiteral("'DBG=ON"), QStringLiteral("Card"),
                                                      QStringLiteral("Foo")}
                                       << QStringList{QStringLiteral("BJC-35v.Prn")}
                                       << QStringList{QStringLiteral("Foo.Prn がありません(2)"),
                                                      QStringLiteral("BJC-35v.Prn がありません(2)")}
                                       << false << QStringLiteral("Card") << QStringLiteral("BJC-35v");
    // The same for the layout. The profile is still the remembered Mine, and no message about a
    // profile is expected.
    QTest::newRow("no layout at all") << QStringList{QStringLiteral("'DBG=ON"), QStringLiteral("Gone"),
                                                     QStringLiteral("Mine")}
                                      << QStringList{QStringLiteral("Sample.qrn")}
                                      << QStringList{QStringLiteral("Gone.qrn がありません(2)"),
                                                     QStringLiteral("Sample.qrn がありません(2)")}
                                      << false << QStringLiteral("Sample") << QStringLiteral("Mine");
}

// The folder has to be arranged before start(), which reads it. The messages are compared as a
// whole list, so an extra one or a different order fails too.
void TestFrmMain::startupMessages()
{
    QFETCH(QStringList, hst);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, messages);
    QFETCH(bool, loaded);
    QFETCH(QString, qrn);
    QFETCH(QString, prn);

    Session s;
    // An empty list means that the file is absent, not that it is empty, so the Session's own copy
    // has to go.
    if (hst.isEmpty()) {
        s.remove(QStringLiteral("Quarn.hst"));
    } else {
        s.write(QStringLiteral("Quarn.hst"), hst);
    }
    for (const QString& r : removed) {
        s.remove(r);
    }
    frmMain& w = s.start();
    QCOMPARE(toList(s.ui.messages), messages);
    QCOMPARE(s.loaded, loaded);
    // A failed start must leave no window on the screen and must end the program once; a
    // successful one does neither.
    QCOMPARE(w.isVisible(), loaded);
    QCOMPARE(s.ui.ended, loaded ? 0 : 1);
    QCOMPARE(QString::fromStdString(s.st.XNameQrn), qrn);
    QCOMPARE(QString::fromStdString(s.st.XNamePrn), prn);
    // After a failed start only the names in the state are checked, not the choosers.
    if (loaded) {
        QCOMPARE(s.find<QComboBox>(QStringLiteral("cboFName"))->currentText(), qrn);
        QCOMPARE(s.find<QComboBox>(QStringLiteral("cboPrn"))->currentText(), prn);
    }
}

// clrData() resets the counts of texts, pictures and lines and hides their elements. The checks
// after the call also pin down what it must leave alone: the bar codes, the size of the text
// array, the change flag, the paper settings and the elements themselves.
void TestFrmMain::clrDataEmptiesTheItems()
{
    Session s;
    s.write(QStringLiteral("Card.qrn"),
            {QStringLiteral("ラベル幅=91"), QStringLiteral("文字列1内容=A"), QStringLiteral("文字列2内容=B"),
             QStringLiteral("画像1幅=100"), QStringLiteral("直線1X2=100"), QStringLiteral("バーコード1出力列=1")});
    frmMain& w = s.start();
    // The expected values are cast because QCOMPARE wants the same type on both sides, and the
    // counts are int16_t.
    QCOMPARE(s.st.NumStr, int16_t(2));
    QCOMPARE(s.st.NumPic, int16_t(1));
    QCOMPARE(s.st.NumLin, int16_t(1));
    // Shown by hand, so that finding them hidden later can be put down to clrData(). Index 1 is
    // the second text, B.
    w.preview()->label1(1).show();
    w.preview()->pic1(0).show();
    w.preview()->lin1(0).show();
    // Set beforehand to show that clearing the items doesn't reset it: the 1 is still expected
    // after the call.
    s.st.flgChange = 1;

    w.clrData();
    QCOMPARE(s.st.NumStr, int16_t(0));
    QCOMPARE(s.st.NumPic, int16_t(0));
    QCOMPARE(s.st.NumLin, int16_t(0));
    QCOMPARE(s.st.NumBar, int16_t(1));
    QCOMPARE(s.st.DataStr.size(), size_t(2));
    QVERIFY(!w.preview()->label1(1).isVisible());
    QVERIFY(!w.preview()->pic1(0).isVisible());
    QVERIFY(!w.preview()->lin1(0).isVisible());
    QCOMPARE(s.st.flgChange, int16_t(1));
    QCOMPARE(s.box("txtWidth")->text(), QStringLiteral("91"));
    // Hidden, not destroyed: the elements stay, with what they showed.
    QCOMPARE(w.preview()->label1Count(), 2);
    QCOMPARE(w.preview()->label1(1).text(), QStringLiteral("B"));
}

// Six ways out with three cases each make 18 runs. There is no case of Yes without a change, since
// no question is asked then.
void TestFrmMain::leaving_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<bool>("ends");

    const QStringList ways{QStringLiteral("F1"),     QStringLiteral("F1 in a text box"), QStringLiteral("cmdFin"),
                           QStringLiteral("miExit"), QStringLiteral("Ctrl+Q"),           QStringLiteral("close box")};
    for (const QString& how : ways) {
        const QByteArray h = how.toUtf8();
        // With nothing changed the answer column is false but unused: leaving() expects no
        // question at all.
        QTest::newRow((h + ", unchanged").constData()) << how << false << false << true;
        QTest::newRow((h + ", changed, No").constData()) << how << true << false << true;
        QTest::newRow((h + ", changed, Yes").constData()) << how << true << true << false;
    }
}

// Takes one way out of the window and then checks the same results for all of them: whether the
// user was asked, whether the program ended, and what was written to the files.
void TestFrmMain::leaving()
{
    QFETCH(QString, how);
    QFETCH(bool, changed);
    QFETCH(bool, answerYes);
    QFETCH(bool, ends);

    Session s;
    frmMain& w = s.start();
    QVERIFY(s.loaded);
    const QByteArray layoutBefore = s.bytes(QStringLiteral("Card.qrn"));
    QLineEdit* height = s.box("txtHeight");
    if (changed) {
        // Typed over the selection like a user's input, turning 55 into 54. The flag must be set
        // by the typing alone, without leaving the box.
        height->selectAll();
        QTest::keyClicks(height, QStringLiteral("54"));
        QCOMPARE(s.st.flgChange, int16_t(1));
    }
    // Queued in each run, also where no question is expected; the count of questions below tells
    // whether it was used.
    s.ui.answers.push_back(answerYes);
    // Yes opens the name dialog, which the user cancels here: the program goes on.
    bool named = false;
    // Has to exist before the exit is triggered, because a modal dialog blocks the triggering call
    // until someone closes it. It records whether the dialog was the name dialog, then cancels.
    pomelda::test::ModalAnswer user([&](QDialog& d) {
        named = d.objectName() == QLatin1String("frmInpStr");
        d.reject();
    });

    bool closed = false;
    if (how == QLatin1String("F1")) {
        // Sent to the native window rather than to a widget, so the key takes Qt's usual way
        // through the shortcuts to the widget with the focus.
        QTest::keyClick(w.windowHandle(), Qt::Key_F1);
    } else if (how == QLatin1String("F1 in a text box")) {
        // The window must be active before the box can become the application's focus widget;
        // without the wait the focus check could fail.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        height->setFocus();
        QCOMPARE(QApplication::focusWidget(), height);
        const QString text = height->text();
        QTest::keyClick(w.windowHandle(), Qt::Key_F1);
        // F1 must work from within a text box without altering what is in it.
        QCOMPARE(height->text(), text);
    } else if (how == QLatin1String("cmdFin")) {
        QTest::mouseClick(s.find<QPushButton>(QStringLiteral("cmdFin")), Qt::LeftButton);
    } else if (how == QLatin1String("miExit")) {
        s.find<QAction>(QStringLiteral("miExit"))->trigger();
    } else if (how == QLatin1String("Ctrl+Q")) {
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(w.windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    } else {
        // close() returns whether the window accepted closing, so a cancelled exit has to give
        // false and leave the window on the screen.
        closed = w.close();
        QCOMPARE(closed, ends);
        QCOMPARE(w.isVisible(), !ends);
    }

    QCOMPARE(s.ui.questions.size(), size_t(changed ? 1 : 0));
    if (changed) {
        QCOMPARE(QString::fromStdString(s.ui.questions.front()),
                 QStringLiteral("データが変更されています。現在のデータを保存しますか？"));
    }
    QCOMPARE(s.ui.ended, ends ? 1 : 0);
    // The name dialog belongs to the answer Yes; with No or without a change it must not appear.
    QCOMPARE(named, answerYes);
    // A cancelled name dialog ends the exit with it.
    QCOMPARE(s.st.flgFin, int16_t(answerYes ? 0 : 1));
    QVERIFY(s.ui.messages.empty());
    // The layout file is never written on the way out; the settings file only when leaving.
    QCOMPARE(s.bytes(QStringLiteral("Card.qrn")), layoutBefore);
    if (ends) {
        QCOMPARE(s.read(QStringLiteral("Quarn.hst")),
                 (QStringList{QStringLiteral("'DBG=ON"), QStringLiteral("Card"), QStringLiteral("Mine")}));
    } else {
        // Leaving writes three lines here, so four lines show that the file hasn't been rewritten.
        QCOMPARE(s.read(QStringLiteral("Quarn.hst")).size(), 4);
        QVERIFY(w.isVisible());
    }
}

// After Yes the user is saving (the name dialog's business; cancelled here); a second close with
// the answer No then leaves.
void TestFrmMain::closeBoxIsRefusedWhileTheUserSaves()
{
    Session s;
    frmMain& w = s.start();
    s.box("txtGapX")->setText(QStringLiteral("4"));
    // Used up in order: Yes for the first close, No for the second.
    s.ui.answers = {true, false};
    pomelda::test::ModalAnswer user([](QDialog& d) { d.reject(); });
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QCOMPARE(s.ui.ended, 0);
    QVERIFY(w.close());
    QVERIFY(!w.isVisible());
    QCOMPARE(s.ui.ended, 1);
    // The second close asks again, so the cancelled save must not have cleared the mark of a
    // change.
    QCOMPARE(s.ui.questions.size(), size_t(2));
}

void TestFrmMain::printerChooser()
{
    Session s;
    // The extensions differ in case on purpose, and c.txt has the content of a profile but the
    // wrong extension, so it must not be listed.
    s.write(QStringLiteral("A.Prn"), {QStringLiteral("上余白=1")});
    s.write(QStringLiteral("b.PRN"), {QStringLiteral("上余白=2")});
    s.write(QStringLiteral("c.txt"), {QStringLiteral("上余白=3")});
    frmMain& w = s.start();
    auto* cbo = s.find<QComboBox>(QStringLiteral("cboPrn"));
    QCOMPARE(cbo->currentText(), QStringLiteral("Mine"));

    // Opening the list lists the profiles of the folder, whatever the case of ".Prn".
    cbo->showPopup();
    QStringList items;
    for (int i = 0; i < cbo->count(); ++i) {
        items << cbo->itemText(i);
    }
    QCOMPARE(items, toList(s.st.FNamePrn));
    // Sorted because the order in the list isn't laid down here. The sort is case-sensitive, which
    // puts "b" behind all the capitals.
    items.sort();
    QCOMPARE(items, (QStringList{QStringLiteral("A"), QStringLiteral("BJC-35v"), QStringLiteral("Mine"),
                                 QStringLiteral("b")}));
    QCOMPARE(s.st.NumPrn, int16_t(4));
    // Filling the list must not change the choice, even though Mine is not the first entry.
    QCOMPARE(cbo->currentText(), QStringLiteral("Mine"));

    // Choosing an entry in the open list makes it the current profile name.
    const int b = cbo->findText(QStringLiteral("b"));
    // Works on the open list's own view, as a user does with the keyboard: setting the current
    // index only highlights the entry, Return takes it and closes the list.
    QAbstractItemView* view = cbo->view();
    view->setCurrentIndex(cbo->model()->index(b, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(cbo->currentText(), QStringLiteral("b"));
    QCOMPARE(s.st.XNamePrn, std::string("b"));

    // The next refresh shows it; leaving records it.
    w.dspData();
    QCOMPARE(cbo->currentText(), QStringLiteral("b"));
    // The refresh leaves just the current name in the chooser; the full list is there again once
    // it is opened.
    QCOMPARE(cbo->count(), 1);
    w.keyF1();
    // Index 2 is the third line, the profile. value() gives an empty string for a file that is too
    // short, so the test fails instead of crashing.
    QCOMPARE(s.read(QStringLiteral("Quarn.hst")).value(2), QStringLiteral("b"));
}

// The menu item shows the switch that Quarn.hst remembers, and leaving remembers what it became.
void TestFrmMain::sharpPicturesMenu()
{
    // Runs both directions, since the file says "on" by a line of its own and "off" by the lack of
    // that line.
    for (const bool remembered : {true, false}) {
        Session s;
        QStringList hst{QStringLiteral("'DBG=ON"), QStringLiteral("Card"), QStringLiteral("Mine")};
        if (remembered) {
            hst << QStringLiteral("SHARP=ON");
        }
        s.write(QStringLiteral("Quarn.hst"), hst);
        s.start();
        auto* item = s.find<QAction>(QStringLiteral("miSharpPictures"));
        QVERIFY(item->isCheckable());
        QCOMPARE(item->isChecked(), remembered);
        QCOMPARE(s.st.SharpPictures, remembered);

        item->trigger();
        QCOMPARE(s.st.SharpPictures, !remembered);
        // Written with the names, not at once.
        QCOMPARE(s.read(QStringLiteral("Quarn.hst")), hst);
        s.w->keyF1();
        // The first three lines stay as they were. Starting from on, the trigger switches off and
        // the fourth line goes; starting from off, it is added.
        QStringList left = hst.mid(0, 3);
        if (!remembered) {
            left << QStringLiteral("SHARP=ON");
        }
        QCOMPARE(s.read(QStringLiteral("Quarn.hst")), left);
    }
}

// Layouts may spell the Windows names in full-width or half-width letters, so both spellings are
// listed. The P and UI names go to a proportional face, the others to the fixed-pitch one.
void TestFrmMain::japaneseFaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("face");

    const char* rows[][2] = {
        {"ＭＳ ゴシック", "IPAGothic"},     {"MSゴシック", "IPAGothic"},  {"MS Gothic", "IPAGothic"},
        {"ＭＳ Ｐゴシック", "IPAPGothic"},  {"MS PGothic", "IPAPGothic"}, {"MS UI Gothic", "IPAPGothic"},
        {"ＭＳ ＵＩ Gothic", "IPAPGothic"}, {"ＭＳ 明朝", "IPAMincho"},   {"MS Mincho", "IPAMincho"},
        {"ＭＳ Ｐ明朝", "IPAPMincho"},      {"MS PMincho", "IPAPMincho"}};
    for (const auto& r : rows) {
        QTest::newRow(r[0]) << QString::fromUtf8(r[0]) << QString::fromUtf8(r[1]);
    }
}

// The faces layouts name reach a Japanese face, and the window's own font is IPA P Gothic 9 pt.
void TestFrmMain::japaneseFaces()
{
    QFETCH(QString, name);
    QFETCH(QString, face);
    // QFontInfo tells the face that was really found, whereas QFont::family() would just repeat
    // the name asked for.
    QCOMPARE(QFontInfo(QFont(name, 10)).family(), face);
    // Text is measured and drawn in the installed face itself: the same face, size and widths as
    // through the substitution, found without Qt's search for the Windows name.
    QFont stored(name, 10);
    // Bold and italic are set to see that they survive the exchange of the face.
    stored.setBold(true);
    stored.setItalic(true);
    const QFont drawn = pomelda::withInstalledFace(stored);
    QCOMPARE(drawn.family(), face);
    QVERIFY(drawn.bold() && drawn.italic());
    QCOMPARE(drawn.pointSizeF(), 10.0);
    // The font passed in keeps its Windows name; only the returned one carries the installed face.
    QCOMPARE(stored.family(), name);
    const QString text = QStringLiteral("株式会社サンプル SAMPLE 03-1234");
    // Mixes kanji, katakana, Latin letters and digits, so that a difference in any of these widths
    // would show up in the sum.
    QCOMPARE(QFontMetricsF(drawn).horizontalAdvance(text), QFontMetricsF(stored).horizontalAdvance(text));
    QCOMPARE(QFontInfo(drawn).pointSizeF(), QFontInfo(stored).pointSizeF());
    // A face that is no Windows name is drawn by its own name.
    QCOMPARE(pomelda::withInstalledFace(QFont(QStringLiteral("DejaVu Serif"), 10)).family(),
             QStringLiteral("DejaVu Serif"));

    Session s;
    frmMain& w = s.start();
    // One control of each kind, text box and button among them, because a style could give any
    // class of widget a font of its own.
    for (const char* c : {"lblFNamePrn", "txtWidth", "cmdFin", "lblMsg(2)", "lblTopMargin"}) {
        const QFontInfo fi(s.find(QString::fromUtf8(c))->font());
        QCOMPARE(fi.family(), QStringLiteral("IPAPGothic"));
        QCOMPARE(fi.pointSize(), 9);
    }
    QCOMPARE(QFontInfo(w.font()).family(), QStringLiteral("IPAPGothic"));
}

// Qt looks up the captions of its standard buttons in the QPlatformTheme context. The translation
// stays installed afterwards, so later tests pick message box buttons by their role and not by
// their text.
void TestFrmMain::qtTexts()
{
    QVERIFY(pomelda::installQtTranslations(*qApp));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("はい(&Y)"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&No"), QStringLiteral("いいえ(&N)"));
}

namespace {

// Answers the next modal message box with `button`, after noting what it showed.
struct BoxSeen {
    // Copies of what the box showed, so they can still be compared after the box is gone.
    QString title, text;
    QMessageBox::StandardButtons buttons;
};
// Must be called before the box is opened: the timer can't fire until the box runs its own event
// loop, and by then the box is the active modal widget. `seen` is held by reference and has to
// outlive that call.
void answerNextBox(BoxSeen& seen, QMessageBox::StandardButton button)
{
    QTimer::singleShot(0, [&seen, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Inside the lambda a failure is recorded and ends just the lambda, not the test that
        // called it.
        QVERIFY(box);
        // Noted before the click, because the click closes the box and the box may not outlive
        // that.
        seen = {box->windowTitle(), box->text(), box->standardButtons()};
        box->button(button)->click();
    });
}

}  // namespace

void TestFrmMain::qtPlatformMessages()
{
    pomelda::QtPlatform platform;
    BoxSeen seen;
    answerNextBox(seen, QMessageBox::Ok);
    platform.msgBox("一行目\r\n二行目");
    QCOMPARE(seen.title, QStringLiteral("Pomelda"));
    // The CR LF of the text must reach the box as a single line feed.
    QCOMPARE(seen.text, QStringLiteral("一行目\n二行目"));
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    answerNextBox(seen, QMessageBox::Yes);
    QVERIFY(platform.askYesNo("データが変更されています。現在のデータを保存しますか？"));
    QCOMPARE(seen.title, QStringLiteral("Pomelda"));
    QCOMPARE(seen.text, QStringLiteral("データが変更されています。現在のデータを保存しますか？"));
    QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    answerNextBox(seen, QMessageBox::No);
    QVERIFY(!platform.askYesNo("データが変更されています。現在のデータを保存しますか？"));

    // The question that can be withdrawn answers its two buttons as they say (Esc and its close
    // button: test_file_commands).
    using Answer = pomelda::Platform::Answer;
    answerNextBox(seen, QMessageBox::Yes);
    QCOMPARE(platform.askYesNoOrCancel("データが変更されています。現在のデータを保存しますか？"), Answer::Yes);
    QCOMPARE(seen.title, QStringLiteral("Pomelda"));
    QCOMPARE(seen.text, QStringLiteral("データが変更されています。現在のデータを保存しますか？"));
    answerNextBox(seen, QMessageBox::No);
    QCOMPARE(platform.askYesNoOrCancel("データが変更されています。現在のデータを保存しますか？"), Answer::No);
}

// The Qt desktop ends the program also before the event loop runs (an end during start-up):
// the state remembers the end for main(), and the window closes.
void TestFrmMain::qtPlatformEndsBeforeTheEventLoop()
{
    // Takes the place of s.start(): the window is put together by hand, because the state has to
    // point to the Qt platform before the window is built on it.
    Session s;
    pomelda::QtPlatform platform;
    s.st.ui = &platform;
    s.w = std::make_unique<frmMain>(s.st);
    // The platform needs to know the window, as ending the program is expected to close it.
    platform.setMainWindow(s.w.get());
    s.w->show();
    QVERIFY(!s.st.programEnded);
    pomelda::endProgram(s.st);
    QVERIFY(s.st.programEnded);
    QVERIFY(!s.w->isVisible());
    // An exit without a running loop stays pending and would end the next one at once: let one
    // application loop run and finish, as the real program's would.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    // Returns almost at once, either through the pending exit or through the timer set just above.
    QCoreApplication::exec();
}

// Supplies main() with a QApplication, which widgets need. The .moc file is included because the
// class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestFrmMain)
#include "test_frmMain.moc"
