// The sheet settings panel in the main window on the offscreen platform: its captions, the
// boxes after loading and after a refresh, typing into them, Enter and overtype, and the card
// size check with the focus held in a refused box.

#include "core/base/units.h"
#include "core/layout/model.h"
#include "gui/fonts/fonts.h"
#include "support/input_method.h"
#include "support/window_session.h"
#include "widgets/design/card_preview.h"
#include "widgets/shell/frmMain.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using pomelda::PanelField;
using pomelda::TwipPerMm;
using pomelda::test::Session;

namespace {

// Pixels for twips the way a user's screen has them: 1440 / DPI twips to the pixel.
int px(const QWidget& w, double twips)
{
    return qRound(twips * w.logicalDpiX() / 1440.0);
}

// Makes the window the active one, so that the focus moves as a user sees it.
bool activate(frmMain& w)
{
    QApplication::setActiveWindow(&w);
    return QTest::qWaitForWindowActive(&w);
}

}  // namespace

class TestSheetPanel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { pomelda::installJapaneseFonts(); }

    void panelCaptions_data();
    void panelCaptions();
    void boxesShowTheLoadedLayout_data();
    void boxesShowTheLoadedLayout();
    void dspDataFillsThroughTheChangeHandling();
    void typingStoresAtOnce();
    void typedNumbers();

    void enterCyclesTheBoxes();
    void typingOverwrites();
    void sizeChecks_data();
    void sizeChecks();
    void twoRefusedBoxesDoNotFightForTheFocus();
    void undoAndRedoFromTheMenu();
};

void TestSheetPanel::panelCaptions_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("unit");

    auto row = [](const char* box, const char* caption, const char* unit) {
        QTest::newRow(box) << QString::fromUtf8(box) << QString::fromUtf8(caption) << QString::fromUtf8(unit);
    };
    row("txtTopMargin", "上余白：", "mm");
    row("txtLeftMargin", "左余白：", "mm");
    row("txtWidth", "名刺幅：", "mm");
    row("txtHeight", "名刺高さ：", "mm");
    row("txtGapY", "縦方向名刺間余白：", "mm");
    row("txtGapX", "横方向名刺間余白：", "mm");
    row("txtCol", "列数（横枚数）：", "枚");
    row("txtRow", "行数（縦枚数）：", "枚");
}

void TestSheetPanel::panelCaptions()
{
    QFETCH(QString, box);
    QFETCH(QString, caption);
    QFETCH(QString, unit);

    Session s;
    frmMain& w = s.start();
    auto* frame = s.find<QGroupBox>(QStringLiteral("framPaper"));
    const QRect b = s.find(box)->geometry();
    QCOMPARE(s.find(box)->parentWidget(), frame);

    QLabel* cap = nullptr;
    QLabel* un = nullptr;
    for (QLabel* l : frame->findChildren<QLabel*>()) {
        // A caption ends just left of its box; a unit starts just right of it, on the same row.
        if (l->geometry().center().y() != b.center().y()) {
            continue;
        }
        if (l->text() == caption) {
            cap = l;
        }
        if (l->text() == unit && l->x() > b.right() && l->x() <= b.right() + 6) {
            un = l;
        }
    }
    QVERIFY(cap);
    QVERIFY(un);
    QVERIFY(cap->alignment() & Qt::AlignRight);
    QVERIFY(cap->geometry().right() < b.left() && cap->geometry().right() >= b.left() - 4);
    QVERIFY(cap->fontMetrics().horizontalAdvance(caption) <= cap->width());
    QVERIFY(un->fontMetrics().horizontalAdvance(unit) <= un->width());

    // The two notes below the boxes, at their places in the frame.
    const QString notes[2] = {
        QStringLiteral("※プリンタの機種によっては位置がずれる場合があります。"),
        QStringLiteral("   その場合はメニューの[ﾌﾟﾘﾝﾀ設定]－[基準位置の検出・設定]で調節してください。")};
    for (int i = 0; i < 2; ++i) {
        auto* note = frame->findChild<QLabel*>(QStringLiteral("lblNote(%1)").arg(i));
        QVERIFY(note);
        QCOMPARE(note->text(), notes[i]);
        QCOMPARE(note->pos(), QPoint(px(w, 1560), px(w, 1080 + 240 * i)));
    }
}

void TestSheetPanel::boxesShowTheLoadedLayout_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");

    // Card.qrn read with the offsets of Mine.Prn (1.5 down, -1 across): the boxes show the
    // margins as the file gives them.
    const auto row = [](const char* tag, PanelField f, const char* box, const char* text) {
        QTest::newRow(tag) << static_cast<int>(f) << QString::fromUtf8(box) << QString::fromUtf8(text);
    };
    row("top margin", PanelField::TopMargin, "txtTopMargin", "10");
    row("left margin", PanelField::LeftMargin, "txtLeftMargin", "12.5");
    row("width", PanelField::Width, "txtWidth", "91");
    row("height", PanelField::Height, "txtHeight", "55");
    row("gap y", PanelField::GapY, "txtGapY", "0.5");
    row("gap x", PanelField::GapX, "txtGapX", "3");
    row("columns", PanelField::Col, "txtCol", "2");
    row("rows", PanelField::Row, "txtRow", "5");
}

void TestSheetPanel::boxesShowTheLoadedLayout()
{
    QFETCH(int, field);
    QFETCH(QString, box);
    QFETCH(QString, text);

    Session s;
    frmMain& w = s.start();
    QVERIFY(s.loaded);
    const auto f = static_cast<PanelField>(field);
    QCOMPARE(s.box(qPrintable(box)), w.panelBox(f));
    QCOMPARE(w.panelBox(f)->text(), text);
    QCOMPARE(s.st.panel[f], text.toStdString());
    QCOMPARE(s.st.flgChange, int16_t(0));
    // The model keeps the margins net of the offsets.
    QCOMPARE(s.st.AdjustY, 1.5f);
    QCOMPARE(s.st.AdjustX, -1.0f);
    QCOMPARE(s.st.yy0, 8.5f);
    QCOMPARE(s.st.xx0, 13.5f);
    QCOMPARE(w.preview()->shp0Twips(), QRectF(120, 120, 91 * TwipPerMm, 55 * TwipPerMm));
}

void TestSheetPanel::dspDataFillsThroughTheChangeHandling()
{
    Session s;
    frmMain& w = s.start();
    // A stale panel text is replaced although the box already shows the right count: the
    // fill runs the change handling whether or not the text changes.
    s.st.panel[PanelField::Col] = "junk";
    s.st.yy0 = 3;
    s.st.flgChange = 1;
    w.dspData();
    QCOMPARE(s.st.panel[PanelField::Col], std::string("2"));
    QCOMPARE(s.box("txtTopMargin")->text(), QStringLiteral("4.5"));
    QCOMPARE(s.st.panel[PanelField::TopMargin], std::string("4.5"));
    QCOMPARE(s.st.yy0, 3.0f);
    QCOMPARE(s.st.flgChange, int16_t(0));
}

void TestSheetPanel::typingStoresAtOnce()
{
    Session s;
    frmMain& w = s.start();
    QLineEdit* width = w.panelBox(PanelField::Width);
    width->selectAll();
    QTest::keyClicks(width, QStringLiteral("80"));
    QCOMPARE(width->text(), QStringLiteral("80"));
    QCOMPARE(s.st.WidthLabel, 80.0f);
    QCOMPARE(s.st.flgChange, int16_t(1));

    QLineEdit* top = w.panelBox(PanelField::TopMargin);
    top->selectAll();
    QTest::keyClicks(top, QStringLiteral("12mm"));
    QCOMPARE(s.st.yy0, 10.5f);
    QCOMPARE(s.st.panel[PanelField::TopMargin], std::string("12mm"));

    // A paste or any other change of the text is stored the same way.
    s.st.flgChange = 0;
    w.panelBox(PanelField::Col)->setText("3.5");
    QCOMPARE(s.st.ColLabel, int16_t(4));
    QCOMPARE(s.st.flgChange, int16_t(1));
    // The card follows only when the box is left, or at the next refresh.
    QCOMPARE(w.preview()->shp0Twips().width(), static_cast<double>(91 * TwipPerMm));
}

// Numbers as the input method gives them, blanks around them: the boxes read them as they
// read ASCII, the card takes the width, and the layout file is written in plain numbers.
void TestSheetPanel::typedNumbers()
{
    Session s;
    frmMain& w = s.start();
    QVERIFY(activate(w));
    const auto typeIn = [](QLineEdit* b, const QString& text) {
        pomelda::test::typeOver(b, text);
        QCOMPARE(b->text(), text);
    };
    typeIn(w.panelBox(PanelField::TopMargin), QStringLiteral("　１５mm"));
    QCOMPARE(s.st.yy0, 15 - 1.5f);
    typeIn(w.panelBox(PanelField::Col), QStringLiteral("３"));
    QCOMPARE(s.st.ColLabel, int16_t(3));
    typeIn(w.panelBox(PanelField::GapX), QStringLiteral("２．５ "));
    QCOMPARE(s.st.GapX, 2.5f);
    typeIn(w.panelBox(PanelField::Width), QStringLiteral("８５。５　"));
    QTest::keyClick(w.panelBox(PanelField::Width), Qt::Key_Tab);
    QTRY_VERIFY(!w.panelBox(PanelField::Width)->hasFocus());
    QVERIFY(s.ui.messages.empty());
    QCOMPARE(s.st.WidthLabel, 85.5f);
    QCOMPARE(w.preview()->shp0Twips().width(), static_cast<double>(85.5f * TwipPerMm));

    w.findChild<QAction*>(QStringLiteral("miOverWrite"))->trigger();
    const QStringList file = s.read(QStringLiteral("Card.qrn"));
    for (const char* line : {"上余白=15", "ラベル幅=85.5", "列数=3", "横方向ﾗﾍﾞﾙ間余白=2.5"}) {
        QVERIFY2(file.contains(QString::fromUtf8(line)), line);
    }
}

void TestSheetPanel::enterCyclesTheBoxes()
{
    Session s;
    frmMain& w = s.start();
    QVERIFY(activate(w));
    const PanelField order[] = {PanelField::TopMargin, PanelField::LeftMargin, PanelField::Width,
                                PanelField::Height,    PanelField::GapY,       PanelField::GapX,
                                PanelField::Col,       PanelField::Row,        PanelField::TopMargin};
    w.panelBox(order[0])->setFocus();
    for (size_t i = 0; i + 1 < std::size(order); ++i) {
        QLineEdit* from = w.panelBox(order[i]);
        QLineEdit* to = w.panelBox(order[i + 1]);
        to->setCursorPosition(to->text().size());
        QVERIFY(from->hasFocus());
        QTest::keyClick(from, Qt::Key_Return);
        QVERIFY2(to->hasFocus(), qPrintable(QString::number(i)));
        // The caret at the start, nothing selected.
        QCOMPARE(to->cursorPosition(), 0);
        QVERIFY(!to->hasSelectedText());
    }
    QVERIFY(s.ui.messages.empty());

    // So after Enter the first key overwrites the first digit only.
    QTest::keyClick(w.panelBox(PanelField::TopMargin), Qt::Key_Return);
    QLineEdit* left = w.panelBox(PanelField::LeftMargin);
    QVERIFY(left->hasFocus());
    QCOMPARE(left->text(), QStringLiteral("12.5"));
    QTest::keyClicks(left, "3");
    QCOMPARE(left->text(), QStringLiteral("32.5"));
    QCOMPARE(s.st.xx0, 33.5f);
}

void TestSheetPanel::typingOverwrites()
{
    Session s;
    frmMain& w = s.start();
    QVERIFY(activate(w));
    QLineEdit* width = w.panelBox(PanelField::Width);
    width->setFocus();
    width->setCursorPosition(0);
    QTest::keyClicks(width, "5");
    QCOMPARE(width->text(), QStringLiteral("51"));
    QCOMPARE(s.st.WidthLabel, 51.0f);
    // At the end there is nothing to replace: the character is added.
    width->setCursorPosition(width->text().size());
    QTest::keyClicks(width, ".5");
    QCOMPARE(width->text(), QStringLiteral("51.5"));
    // With a selection, typing replaces the selection as usual.
    width->selectAll();
    QTest::keyClicks(width, "7");
    QCOMPARE(width->text(), QStringLiteral("7"));
}

void TestSheetPanel::sizeChecks_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("message");
    QTest::addColumn<float>("stored");  // the model's width or height afterwards
    const int width = static_cast<int>(PanelField::Width);
    const int height = static_cast<int>(PanelField::Height);
    QTest::newRow("width at the limit") << width << "102" << true << false << 102.0f;
    QTest::newRow("width zero") << width << "0" << true << false << 0.0f;
    // A refused value stays in the box and, stored by the change handling, in the model.
    QTest::newRow("width above") << width << "102.5" << false << true << 102.5f;
    QTest::newRow("width letters") << width << "abc" << false << false << 0.0f;
    QTest::newRow("width empty") << width << "" << false << false << 0.0f;
    // Beyond single precision: refused with the message, and the model keeps the last width.
    QTest::newRow("width 1e39") << width << "1e39" << false << true << 91.0f;
    QTest::newRow("width -1e39") << width << "-1e39" << false << true << 91.0f;
    QTest::newRow("height at the limit") << height << "91" << true << false << 91.0f;
    QTest::newRow("height above") << height << "91.01" << false << true << 91.01f;
    QTest::newRow("height 12mm is no number") << height << "12mm" << false << false << 12.0f;
    QTest::newRow("height 1e39") << height << "1e39" << false << true << 55.0f;
}

void TestSheetPanel::sizeChecks()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(bool, message);
    QFETCH(float, stored);
    Session s;
    frmMain& w = s.start();
    QVERIFY(activate(w));
    const auto f = static_cast<PanelField>(field);
    QLineEdit* box = w.panelBox(f);
    box->setFocus();
    box->setText(text);
    // Leave the box for the next one, as a user would with Tab.
    w.panelBox(PanelField::GapY)->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(box->hasFocus(), !accepted);

    QCOMPARE(s.ui.messages.size(), message ? 1u : 0u);
    if (message) {
        QCOMPARE(s.ui.messages[0], std::string("値が大きすぎます。"));
    }
    QCOMPARE(f == PanelField::Width ? s.st.WidthLabel : s.st.HeightLabel, stored);
    const QRectF card = w.preview()->shp0Twips();
    if (accepted) {
        QCOMPARE(f == PanelField::Width ? card.width() : card.height(), static_cast<double>(stored * TwipPerMm));
        QCOMPARE(s.st.flgChange, int16_t(1));
    } else {
        QCOMPARE(box->text(), text);
        QCOMPARE(card.size(), QSizeF(91 * TwipPerMm, 55 * TwipPerMm));
    }
}

void TestSheetPanel::twoRefusedBoxesDoNotFightForTheFocus()
{
    Session s;
    frmMain& w = s.start();
    QVERIFY(activate(w));
    QLineEdit* width = w.panelBox(PanelField::Width);
    QLineEdit* height = w.panelBox(PanelField::Height);
    height->setText("x");
    width->setFocus();
    width->setText("y");
    int moves = 0;
    QObject counting;
    connect(qApp, &QApplication::focusChanged, &counting, [&moves] { ++moves; });
    height->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(width->hasFocus());
    // Had the height box refused its leaving too, the focus would go on moving to and fro.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    QVERIFY(width->hasFocus());
    QCOMPARE(moves, 2);
    QVERIFY(s.ui.messages.empty());
}

// The 編集 menu takes the panel's changes back and does them again: the boxes show the texts, the
// card its size, and flgChange follows; the layout read at start-up has nothing to undo, and
// typing into one box is one step.
void TestSheetPanel::undoAndRedoFromTheMenu()
{
    Session s;
    frmMain& w = s.start();
    QVERIFY(activate(w));
    auto* undo = w.findChild<QAction*>(QStringLiteral("miUndo"));
    auto* redo = w.findChild<QAction*>(QStringLiteral("miRedo"));
    QVERIFY(undo && redo);
    QCOMPARE(undo->text(), QStringLiteral("元に戻す(&U)"));
    QCOMPARE(undo->shortcut(), QKeySequence(QKeySequence::Undo));
    QCOMPARE(redo->text(), QStringLiteral("やり直し(&R)"));
    QCOMPARE(redo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Y")));
    QVERIFY(!undo->isEnabled());
    QVERIFY(!redo->isEnabled());

    QLineEdit* cols = w.panelBox(PanelField::Col);
    cols->selectAll();
    QTest::keyClicks(cols, QStringLiteral("3"));
    QLineEdit* width = w.panelBox(PanelField::Width);
    width->setFocus();
    width->selectAll();
    QTest::keyClicks(width, QStringLiteral("80"));
    w.panelBox(PanelField::GapY)->setFocus(Qt::TabFocusReason);
    QCOMPARE(w.preview()->shp0Twips().width(), static_cast<double>(80 * TwipPerMm));
    QVERIFY(undo->isEnabled());
    QCOMPARE(s.st.flgChange, int16_t(1));

    undo->trigger();
    QCOMPARE(width->text(), QStringLiteral("91"));
    QCOMPARE(s.st.WidthLabel, 91.0f);
    QCOMPARE(w.preview()->shp0Twips().width(), static_cast<double>(91 * TwipPerMm));
    QCOMPARE(cols->text(), QStringLiteral("3"));
    undo->trigger();
    QCOMPARE(cols->text(), QStringLiteral("2"));
    QCOMPARE(s.st.ColLabel, int16_t(2));
    QCOMPARE(s.st.flgChange, int16_t(0));
    QVERIFY(!undo->isEnabled());
    QVERIFY(redo->isEnabled());

    redo->trigger();
    redo->trigger();
    QCOMPARE(cols->text(), QStringLiteral("3"));
    QCOMPARE(width->text(), QStringLiteral("80"));
    QCOMPARE(w.preview()->shp0Twips().width(), static_cast<double>(80 * TwipPerMm));
    QCOMPARE(s.st.flgChange, int16_t(1));
    QVERIFY(!redo->isEnabled());
}

QTEST_MAIN(TestSheetPanel)
#include "test_sheet_panel.moc"
