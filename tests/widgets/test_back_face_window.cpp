// Designing the back of the card in the real main window: the switch 表面 / 裏面 clicked and
// keyed, the card showing the face chosen, the mouse work, the property dialog and undo on the
// back, the file saved and opened again, and 新規作成 and a load showing the front.

#include "core/base/sjis.h"
#include "core/base/units.h"
#include "core/design/editor.h"
#include "core/layout/layout_file.h"
#include "support/window_session.h"
#include "widgets/commands/frmProperty.h"
#include "widgets/design/card_preview.h"
#include "widgets/shell/frmMain.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <cmath>

using pomelda::Side;
using pomelda::TwipPerMm;
using pomelda::TwipsPoint;
using pomelda::TwipsRect;
using pomelda::test::card;
using pomelda::test::child;
using pomelda::test::mid;
using pomelda::test::Session;
using pomelda::test::str;

namespace {

// The lines of a string of the back: the front's with 裏 before the section word.
QStringList back(const QStringList& lines)
{
    QStringList out;
    for (const QString& l : lines) {
        out << QStringLiteral("裏") + l;
    }
    return out;
}

const QStringList Front =
    str(1, "山田 花子", {"上余白=20", "左余白=30", "文字サイズ=16"}) + str(2, "代表取締役", {"上余白=5", "左余白=5"});

// The main window on a layout, active, with the switch at hand and the pointer driven over the
// card preview.
struct Desk {
    Session s;
    frmMain* w = nullptr;
    pomelda::CardPreview* preview = nullptr;
    QPushButton* front = nullptr;
    QPushButton* rear = nullptr;
    QFrame* mark = nullptr;

    bool open(const QStringList& items)
    {
        s.write(QStringLiteral("Card.qrn"), card(items));
        w = &s.start();
        preview = w->preview();
        front = s.find<QPushButton>(QStringLiteral("optFront"));
        rear = s.find<QPushButton>(QStringLiteral("optBack"));
        mark = s.find<QFrame>(QStringLiteral("fraBackFace"));
        if (!s.loaded || !front || !rear || !mark || w->scale().perPixelX != 15 || w->scale().perPixelY != 15) {
            return false;
        }
        return activate();
    }
    // The main window in front again, as a click on it brings it.
    bool activate()
    {
        w->activateWindow();
        return QTest::qWaitFor([this] { return QApplication::activeWindow() == w && w->isForeground(); });
    }
    QPoint px(TwipsPoint t) const
    {
        return {static_cast<int>(std::floor(t.x / 15)), static_cast<int>(std::floor(t.y / 15))};
    }
    void move(TwipsPoint t) { QTest::mouseEvent(QTest::MouseMove, preview, Qt::NoButton, {}, px(t)); }
    void drag(TwipsPoint from, TwipsPoint to)
    {
        move(from);
        QTest::mousePress(preview, Qt::LeftButton, {}, px(from));
        for (int k = 1; k <= 4; ++k) {
            move({from.x + (to.x - from.x) * k / 4, from.y + (to.y - from.y) * k / 4});
        }
        QTest::mouseRelease(preview, Qt::LeftButton, {}, px(to));
    }
    TwipsPoint inLabel(int i) const
    {
        const TwipsRect& r = preview->label1(i).twips();
        const QPoint p = px({r.left + r.width / 2, r.top + r.height / 2});
        return mid(p.x(), p.y());
    }
    TwipsPoint labelAt(int i) const { return {preview->label1(i).leftTwips(), preview->label1(i).topTwips()}; }
    // The captions of the strings the card shows, in index order.
    QStringList shown() const
    {
        QStringList out;
        for (int i = 0; i < preview->label1Count(); ++i) {
            if (preview->label1(i).isVisible()) {
                out << preview->label1(i).text();
            }
        }
        return out;
    }
    void click(const char* name) { QTest::mouseClick(s.find<QPushButton>(QLatin1String(name)), Qt::LeftButton); }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::ControlModifier)
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, k, mods);
    }
    // The face the window shows, checked in the switch, marked in the card area, and the document's.
    bool showing(Side side) const
    {
        const bool isBack = side == Side::Back;
        return s.st.shownSide == side && front->isChecked() != isBack && rear->isChecked() == isBack &&
               mark->isVisible() == isBack && front->font().bold() != isBack && rear->font().bold() == isBack;
    }
    frmProperty* rightClick(TwipsPoint t)
    {
        move(t);
        QTest::mousePress(preview, Qt::RightButton, {}, px(t));
        QTest::mouseRelease(preview, Qt::RightButton, {}, px(t));
        frmProperty* d = w->propertyDialog();
        return d && QTest::qWaitForWindowExposed(d) ? d : nullptr;
    }
};

}  // namespace

class TestBackFaceWindow : public QObject {
    Q_OBJECT

private slots:
    void theSwitch();
    void designingTheBack();
    void undoAcrossFaces();
    void dialogsOfTheFaceCloseFirst();
    void alignmentAndCopyOnTheBack();
    void newAndLoadShowTheFront();
    void anUprightCardKeepsTheSwitchBelowIt();
    void screenshots();
};

// Two buttons named and captioned 表面 and 裏面, one checked; a click, Ctrl+PgUp / Ctrl+PgDown
// and Space show a face without a step or a mark, the card showing that face's strings and the
// frame marking the back; nothing overlaps the switch; the file is the same whichever is shown.
void TestBackFaceWindow::theSwitch()
{
    Desk d;
    QVERIFY(d.open(Front + back(str(1, "Hanako Yamada", {"上余白=10", "位置揃え種別=1", "基準位置からの距離=5"}))));
    QCOMPARE(d.front->text(), QStringLiteral("表面"));
    QCOMPARE(d.front->accessibleName(), QStringLiteral("表面"));
    QCOMPARE(d.rear->text(), QStringLiteral("裏面"));
    QCOMPARE(d.rear->accessibleName(), QStringLiteral("裏面"));
    QVERIFY(d.front->isCheckable() && d.rear->isCheckable());
    QVERIFY(d.front->focusPolicy() & Qt::TabFocus);
    QVERIFY(d.rear->focusPolicy() & Qt::TabFocus);
    QVERIFY(d.showing(Side::Front));
    QCOMPARE(d.shown(), (QStringList{"山田 花子", "代表取締役"}));

    d.click("optBack");
    QVERIFY(d.showing(Side::Back));
    QCOMPARE(d.shown(), QStringList{"Hanako Yamada"});
    QVERIFY(!d.w->editor().canUndo());
    QCOMPARE(d.s.st.flgChange, int16_t(0));
    QVERIFY(!d.w->isWindowModified());
    // A click on the face shown keeps it.
    d.click("optBack");
    QVERIFY(d.showing(Side::Back));
    // The hint follows the back's string.
    d.move(d.inLabel(0));
    QVERIFY(d.w->label2()->isVisible());
    QCOMPARE(d.w->label2()->text(), QStringLiteral("左揃えが設定されています。(5mm)"));
    // The file is the same whichever face is shown.
    QVERIFY(pomelda::WriteXX(d.s.st));
    const QByteArray written = d.s.bytes(QStringLiteral("Card.qrn"));
    std::string key;
    QVERIFY(pomelda::utf8ToCp932("裏文字列1内容=Hanako Yamada\r\n", key));
    QVERIFY(written.contains(key.c_str()));
    d.click("optFront");
    QVERIFY(pomelda::WriteXX(d.s.st));
    QCOMPARE(d.s.bytes(QStringLiteral("Card.qrn")), written);
    d.click("optBack");

    // With the back shown, the frame and the switch lie over no control, and the switch over
    // nothing of the card area but the frame's edge.
    d.move({5500, 3300});
    for (QWidget* c : d.w->client()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!c->isVisible() || c == d.preview || c == d.front || c == d.rear || c == d.mark) {
            continue;
        }
        for (QWidget* mine : std::initializer_list<QWidget*>{d.front, d.rear, d.mark}) {
            QVERIFY2(!mine->geometry().intersects(c->geometry()),
                     qPrintable(mine->objectName() + QStringLiteral(" overlaps ") + c->objectName()));
        }
    }
    QVERIFY(!d.front->geometry().intersects(d.rear->geometry()));
    const QRect cardArea = d.mark->geometry();
    QVERIFY(cardArea.contains(d.preview->cardRect().left / 15, d.preview->cardRect().top / 15));
    for (QPushButton* b : {d.front, d.rear}) {
        QVERIFY(b->geometry().bottom() <
                d.s.find<QWidget>(QStringLiteral("framPaper"))->mapTo(d.w->client(), QPoint()).y());
        QVERIFY((b->geometry() & cardArea).height() <= 4);
    }

    // The keyboard: the two shortcuts, and Space on a button that has the focus.
    d.key(Qt::Key_PageUp);
    QVERIFY(d.showing(Side::Front));
    QCOMPARE(d.shown(), (QStringList{"山田 花子", "代表取締役"}));
    d.key(Qt::Key_PageDown);
    QVERIFY(d.showing(Side::Back));
    d.front->setFocus();
    QTest::keyClick(d.front, Qt::Key_Space);
    QVERIFY(d.showing(Side::Front));
    QVERIFY(!d.w->editor().canUndo());
    QCOMPARE(d.s.st.flgChange, int16_t(0));
}

// On the back: 文字列追加 adds a back string, a drag moves it, Ctrl+S writes it as 裏文字列1 after
// every front line, and the layout opened again shows the front as it was and the back's string
// where it was dragged.
void TestBackFaceWindow::designingTheBack()
{
    Desk d;
    QVERIFY(d.open(Front));
    QVERIFY(pomelda::WriteXX(d.s.st));
    const QByteArray frontOnly = d.s.bytes(QStringLiteral("Card.qrn"));
    const pomelda::Face front = pomelda::faceOf(d.s.st, Side::Front);

    d.click("optBack");
    QVERIFY(d.showing(Side::Back));
    QVERIFY(d.shown().isEmpty());
    d.click("cmdAddLabel");
    QCOMPARE(d.shown(), QStringList{"文字列1"});
    QCOMPARE(d.s.st.NumStr, int16_t(1));
    const TwipsPoint from = d.labelAt(0);
    d.drag(d.inLabel(0), {d.inLabel(0).x + 600, d.inLabel(0).y - 1800});
    const TwipsPoint dragged = d.labelAt(0);
    QCOMPARE(dragged.x, from.x + 600);
    QCOMPARE(dragged.y, from.y - 1800);
    QCOMPARE(d.s.st.DataStr[0].Top, (dragged.y - 100) / TwipPerMm);
    QCOMPARE(pomelda::faceOf(d.s.st, Side::Front), front);
    QCOMPARE(d.s.st.flgChange, int16_t(1));

    d.key(Qt::Key_S);
    QCOMPARE(d.s.st.flgChange, int16_t(0));
    QVERIFY(d.showing(Side::Back));
    const QByteArray saved = d.s.bytes(QStringLiteral("Card.qrn"));
    QVERIFY(saved.startsWith(frontOnly));
    const QStringList lines = d.s.read(QStringLiteral("Card.qrn"));
    QVERIFY(lines.contains(QStringLiteral("裏文字列1内容=文字列1")));

    d.w->openLayoutFile(d.s.file(QStringLiteral("Card.qrn")));
    QVERIFY(d.showing(Side::Front));
    QCOMPARE(d.shown(), (QStringList{"山田 花子", "代表取締役"}));
    QCOMPARE(pomelda::faceOf(d.s.st, Side::Front).NumStr, front.NumStr);
    d.click("optBack");
    QCOMPARE(d.shown(), QStringList{"文字列1"});
    QCOMPARE(d.labelAt(0), dragged);
}

// A front drag and a back add, undone with Ctrl+Z: the back's add first, on the back, then the
// front's drag, the window showing the front; Ctrl+Y walks forward the same way.
void TestBackFaceWindow::undoAcrossFaces()
{
    Desk d;
    QVERIFY(d.open(Front));
    const TwipsPoint name = d.labelAt(0);
    d.drag(d.inLabel(0), {d.inLabel(0).x + 900, d.inLabel(0).y + 300});
    const TwipsPoint moved = d.labelAt(0);
    QCOMPARE(moved.x, name.x + 900);
    d.click("optBack");
    d.click("cmdAddLabel");
    QCOMPARE(d.shown(), QStringList{"文字列1"});

    d.key(Qt::Key_Z);
    QVERIFY(d.showing(Side::Back));
    QVERIFY(d.shown().isEmpty());
    d.key(Qt::Key_Z);
    QVERIFY(d.showing(Side::Front));
    QCOMPARE(d.shown(), (QStringList{"山田 花子", "代表取締役"}));
    QCOMPARE(d.labelAt(0), name);
    QCOMPARE(d.s.st.flgChange, int16_t(0));
    QVERIFY(!d.w->isWindowModified());

    d.key(Qt::Key_Y);
    QVERIFY(d.showing(Side::Front));
    QCOMPARE(d.labelAt(0), moved);
    d.key(Qt::Key_Y);
    QVERIFY(d.showing(Side::Back));
    QCOMPARE(d.shown(), QStringList{"文字列1"});
    QCOMPARE(pomelda::faceOf(d.s.st, Side::Front).DataStr[0].Left, (moved.x - 200) / TwipPerMm);
}

// The property dialog of a front string closes through its check before the back shows: a box
// without a number keeps it open and the front shown. On the back, a right-click opens the back
// string's dialog, and 削 除 deletes that string alone; undoing it from the front shows the back.
void TestBackFaceWindow::dialogsOfTheFaceCloseFirst()
{
    Desk d;
    QVERIFY(d.open(Front + back(str(1, "Hanako Yamada", {"上余白=10", "左余白=8"}))));
    QPointer<frmProperty> p = d.rightClick(d.inLabel(0));
    QVERIFY(p);
    QLineEdit* offset = child<QLineEdit>(p, "txtInput(1)");
    offset->setText(QString());
    QVERIFY(d.activate());
    d.click("optBack");
    QCOMPARE(d.s.ui.messages, std::vector<std::string>{"入力が不正です"});
    QVERIFY(p && p->isVisible());
    QVERIFY(d.showing(Side::Front));
    QCOMPARE(d.shown(), (QStringList{"山田 花子", "代表取締役"}));

    offset->setText(QStringLiteral("0"));
    QVERIFY(d.activate());
    d.click("optBack");
    QTRY_VERIFY(!p);
    QVERIFY(d.showing(Side::Back));
    QVERIFY(!d.w->editor().canUndo());

    p = d.rightClick(d.inLabel(0));
    QVERIFY(p);
    QCOMPARE(child<QLineEdit>(p, "Rich1")->text(), QStringLiteral("Hanako Yamada"));
    QTest::mouseClick(child<QPushButton>(p, "cmdDel"), Qt::LeftButton);
    QTRY_VERIFY(!p);
    QVERIFY(d.shown().isEmpty());
    QCOMPARE(d.s.st.DataStr[0].Deleted, int16_t(1));
    QCOMPARE(pomelda::faceOf(d.s.st, Side::Front).DataStr[0].Deleted, int16_t(0));
    QVERIFY(!pomelda::hasBack(d.s.st));

    QVERIFY(d.activate());
    d.click("optFront");
    QVERIFY(d.showing(Side::Front));
    d.key(Qt::Key_Z);
    QVERIFY(d.showing(Side::Back));
    QCOMPARE(d.shown(), QStringList{"Hanako Yamada"});

    // Redoing the back's delete from the front asks the front's dialog to close first.
    d.click("optFront");
    p = d.rightClick(d.inLabel(1));
    QVERIFY(p);
    child<QLineEdit>(p, "txtInput(0)")->setText(QStringLiteral("x"));
    QVERIFY(d.activate());
    d.s.ui.messages.clear();
    d.key(Qt::Key_Y);
    QCOMPARE(d.s.ui.messages, std::vector<std::string>{"入力が不正です"});
    QVERIFY(d.showing(Side::Front));
    QVERIFY(d.w->editor().canRedo());
    child<QLineEdit>(p, "txtInput(0)")->setText(QStringLiteral("0"));
    QVERIFY(d.activate());
    d.key(Qt::Key_Y);
    QTRY_VERIFY(!p);
    QVERIFY(d.showing(Side::Back));
    QVERIFY(d.shown().isEmpty());
}

// On the back, 位置揃え → 中央揃え centres the back's string and 直線追加 and a line's コピー add
// back lines; the front keeps its own items.
void TestBackFaceWindow::alignmentAndCopyOnTheBack()
{
    Desk d;
    QVERIFY(d.open(Front + pomelda::test::lin(1, {300, 2800}, {4000, 2800}) +
                   back(str(1, "Hanako Yamada", {"上余白=10", "左余白=8"}))));
    const pomelda::Face front = pomelda::faceOf(d.s.st, Side::Front);
    d.click("optBack");
    QPointer<frmProperty> p = d.rightClick(d.inLabel(0));
    QVERIFY(p);
    QTest::mouseClick(child<QPushButton>(p, "cmdOrder"), Qt::LeftButton);
    QMenu* menu = d.w->mnuOrder();
    QTRY_VERIFY(menu->isVisible());
    QAction* centre = menu->findChild<QAction*>(QStringLiteral("miCenter"));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(centre).center());
    QTRY_COMPARE(d.s.st.DataStr[0].AlignType, int16_t(3));
    QTRY_VERIFY(!p);
    const TwipsRect label = d.preview->label1(0).twips();
    QVERIFY(std::abs(label.left + label.width / 2 - (120 + 91 * TwipPerMm / 2)) < 1.f);

    QVERIFY(d.activate());
    d.click("cmdAddLin");
    QCOMPARE(d.s.st.NumLin, int16_t(1));
    p = d.rightClick(mid(173, 234));  // on the new line, 200 twips above the lower panel
    QVERIFY(p);
    QTest::mouseClick(child<QPushButton>(p, "cmdCopy"), Qt::LeftButton);
    QCOMPARE(d.s.st.NumLin, int16_t(2));
    QCOMPARE(d.s.st.DataLin[1].y1, d.s.st.DataLin[0].y1 + 200);
    QVERIFY(d.preview->lin1(1).isVisible());
    QCOMPARE(pomelda::faceOf(d.s.st, Side::Front), front);
}

// 新規作成 with the back shown empties both faces and shows the front; a layout chosen while the
// back is shown opens on its front.
void TestBackFaceWindow::newAndLoadShowTheFront()
{
    Desk d;
    QVERIFY(d.open(Front + back(str(1, "Hanako Yamada", {"上余白=10"}))));
    d.click("optBack");
    QVERIFY(d.showing(Side::Back));
    d.click("cmdNewData");
    QVERIFY(d.s.ui.questions.empty());
    QVERIFY(d.showing(Side::Front));
    QVERIFY(d.shown().isEmpty());
    QVERIFY(!pomelda::hasBack(d.s.st));
    d.click("optBack");
    QVERIFY(d.shown().isEmpty());

    d.w->openLayoutFile(d.s.file(QStringLiteral("Card.qrn")));
    QVERIFY(d.showing(Side::Front));
    QCOMPARE(d.shown(), (QStringList{"山田 花子", "代表取締役"}));
    QVERIFY(pomelda::hasBack(d.s.st));
}

// With POMELDA_SCREENSHOTS naming a folder: the main window designing the back of a card, into
// back-face.png.
// An upright card grows the window downwards: the switch moves down with what stands below the
// card, and the back's frame runs round the taller card area.
void TestBackFaceWindow::anUprightCardKeepsTheSwitchBelowIt()
{
    Desk d;
    QVERIFY(
        d.open(Front + QStringList{"ラベル幅=55", "ラベル高さ=91", "列数=5", "行数=2", "用紙=A4横", "用紙の向き=横"}));
    d.click("optBack");
    QVERIFY(d.showing(Side::Back));
    const pomelda::TwipsRect card = d.preview->cardRect();
    const int cardBottom = static_cast<int>(std::ceil((card.top + card.height) / 15));
    QVERIFY(d.mark->geometry().bottom() >= cardBottom);
    for (QPushButton* b : {d.front, d.rear}) {
        QVERIFY2(b->geometry().top() >= cardBottom - 4, qPrintable(b->objectName()));
        QVERIFY(b->geometry().bottom() <
                d.s.find<QWidget>(QStringLiteral("framPaper"))->mapTo(d.w->client(), QPoint()).y());
        QVERIFY((b->geometry() & d.mark->geometry()).height() <= 4);
    }
}

void TestBackFaceWindow::screenshots()
{
    const QString folder = qEnvironmentVariable("POMELDA_SCREENSHOTS");
    if (folder.isEmpty()) {
        QSKIP("POMELDA_SCREENSHOTS is not set");
    }
    Desk d;
    QVERIFY(d.open(Front + back(str(1, "Hanako Yamada", {"上余白=18", "左余白=28", "文字サイズ=16", "太字=ON"}) +
                                str(2, "Sample Kobo Co., Ltd.", {"上余白=6", "左余白=6", "文字サイズ=11"}) +
                                str(3, "hanako.yamada@sample-kobo.example", {"上余白=40", "左余白=20"}))));
    d.click("optBack");
    QVERIFY(d.showing(Side::Back));
    d.move({5500, 3300});
    QTest::qWait(300);
    QVERIFY(d.w->grab().save(folder + QStringLiteral("/back-face.png")));
}

QTEST_MAIN(TestBackFaceWindow)
#include "test_back_face_window.moc"
