// The mouse work on the card through the real main window: adding items, hovering, dragging and
// right-clicking strings, pictures and lines with Qt Test's mouse events, and what the records,
// the elements, the pointer, flgChange and the editor's history show afterwards.

#include "core/base/units.h"
#include "core/design/editor.h"
#include "core/design/mouse.h"
#include "core/layout/layout_file.h"
#include "gui/fonts/fonts.h"
#include "support/window_session.h"
#include "widgets/commands/frmProperty.h"
#include "widgets/design/card_mouse.h"
#include "widgets/design/card_preview.h"
#include "widgets/shell/frmMain.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QtTest>

#include <cmath>
#include <optional>

using pomelda::TwipPerMm;
using pomelda::TwipsPoint;
using pomelda::TwipsRect;
using pomelda::test::card;
using pomelda::test::lin;
using pomelda::test::mid;
using pomelda::test::pic;
using pomelda::test::Session;
using pomelda::test::str;

namespace {

// Writes the layout with WriteXX and returns the bytes of its file; empty when the save failed.
QByteArray writtenLayout(pomelda::State& st)
{
    if (!pomelda::WriteXX(st)) {
        return {};
    }
    QFile f(QString::fromStdString(st.path(st.XNameQrn + ".qrn")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::optional<Qt::CursorShape> overrideShape()
{
    const QCursor* c = QGuiApplication::overrideCursor();
    return c ? std::optional<Qt::CursorShape>(c->shape()) : std::nullopt;
}

// The main window on a layout, active, and the pointer driven over its card preview.
struct Desk {
    Session s;
    frmMain* w = nullptr;
    pomelda::CardPreview* preview = nullptr;

    bool open(const QStringList& items)
    {
        s.write(QStringLiteral("Card.qrn"), card(items));
        // The debug log on, so that the trace of the mouse work can be read.
        s.write(QStringLiteral("Quarn.hst"), {"DBG=ON", "Card", "Mine"});
        w = &s.start();
        preview = w->preview();
        if (!s.loaded || w->scale().perPixelX != 15 || w->scale().perPixelY != 15) {
            return false;
        }
        // The history starts at the loaded layout.
        w->editor().resetHistory();
        return activate();
    }
    bool activate()
    {
        w->activateWindow();
        return QTest::qWaitForWindowActive(w) && w->isForeground();
    }
    QPoint px(TwipsPoint t) const
    {
        return {static_cast<int>(std::floor(t.x / 15)), static_cast<int>(std::floor(t.y / 15))};
    }
    void move(TwipsPoint t, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseEvent(QTest::MouseMove, preview, Qt::NoButton, mods, px(t));
    }
    // The pointer comes to `t`, as a user's does, and presses there.
    void press(TwipsPoint t, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers mods = {})
    {
        move(t, mods);
        QTest::mousePress(preview, b, mods, px(t));
    }
    void release(TwipsPoint t, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseRelease(preview, b, mods, px(t));
    }
    void drag(TwipsPoint from, std::initializer_list<TwipsPoint> steps, Qt::KeyboardModifiers mods = {})
    {
        press(from, Qt::LeftButton, mods);
        TwipsPoint last = from;
        for (const TwipsPoint& p : steps) {
            move(p, mods);
            last = p;
        }
        release(last, Qt::LeftButton, mods);
    }
    pomelda::LabelRef label(int i) const { return preview->label1(i); }
    TwipsPoint labelAt(int i) const { return {label(i).leftTwips(), label(i).topTwips()}; }
    // A point well inside Label1(i), on a pixel's middle.
    TwipsPoint inLabel(int i) const
    {
        const TwipsRect& r = label(i).twips();
        const QPoint p = px({r.left + r.width / 2, r.top + r.height / 2});
        return mid(p.x(), p.y());
    }
    QLabel* label2() const { return w->label2(); }
    QStringList log() const { return s.read(QStringLiteral("Debug.txt")); }
};

void solidPicture(Session& s, const char* name, QColor c)
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(c);
    QVERIFY(img.save(s.file(QString::fromLatin1(name))));
}

// What a release writes back for a string: its label's place in mm.
float leftMm(const pomelda::LabelRef& l)
{
    return (l.leftTwips() - 200) / TwipPerMm;
}
float topMm(const pomelda::LabelRef& l)
{
    return (l.topTwips() - 100) / TwipPerMm;
}

}  // namespace

class TestMouse : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { pomelda::installJapaneseFonts(); }
    void init() { QCOMPARE(QGuiApplication::overrideCursor(), nullptr); }

    void addingShowsEachKindWhereItIsStaged();
    void aMissingPlaceholderIsReportedWhenAdding();
    void hoveringAStringShowsTheMovePointerAndItsHint();
    void stringDragsFreeAndAligned();
    void rightClicksOnlySetTheEditTarget();
    void sizesBeyondTheDrawingLimitAreKept();
    void pictureResizing_data();
    void pictureResizing();
    void aPressGoesToTheElementOnTop();
    void linesMovedWholeAndByAnEnd();
    void pressesWhileAnotherWindowIsInFront();
    void aDragThatLosesItsReleaseEnds();
    void aThousandClicksLeaveEveryValueAsTyped();
    void aDragChangesItsItemAloneAndUndoesAsOneStep();
    void aDragPaintsWhatARefreshPaints_data();
    void aDragPaintsWhatARefreshPaints();
    void screenshots();
};

// Each add button stages its item below or beside the card, with the record already holding
// that place, and leaves the layout unchanged.
void TestMouse::addingShowsEachKindWhereItIsStaged()
{
    Desk d;
    QVERIFY(d.open(str(1, "既存", {"左余白=3", "上余白=4"})));
    const auto click = [&d](const char* name) {
        QTest::mouseClick(d.s.find<QPushButton>(QLatin1String(name)), Qt::LeftButton);
    };
    click("cmdAddLabel");
    click("cmdAddLabel");
    QCOMPARE(d.s.st.NumStr, int16_t(3));
    for (int i : {1, 2}) {
        const pomelda::StrItem& s = d.s.st.DataStr[static_cast<size_t>(i)];
        QCOMPARE(QString::fromStdString(s.Caption), QStringLiteral("文字列%1").arg(i + 1));
        QCOMPARE(QString::fromStdString(s.FontName), QStringLiteral("ＭＳ ゴシック"));
        QCOMPARE(s.FontSize, int16_t(10));
        QCOMPARE(s.AlignType, int16_t(0));
        QCOMPARE(d.labelAt(i), (TwipsPoint{2320, 3420}));
        QVERIFY(d.label(i).isVisible());
        QCOMPARE(d.label(i).text(), QString::fromStdString(s.Caption));
        QCOMPARE(d.label(i).color(), QColor(Qt::black));
        QCOMPARE(s.Width, d.label(i).widthTwips() / TwipPerMm);
        QCOMPARE(s.Top, (3420 - 100) / TwipPerMm);
        QCOMPARE(s.Left, (2320 - 200) / TwipPerMm);
    }
    click("cmdAddLin");
    QCOMPARE(d.s.st.NumLin, int16_t(1));
    const pomelda::LinItem& l = d.s.st.DataLin[0];
    QCOMPARE((std::vector<float>{l.x1, l.y1, l.x2, l.y2}), (std::vector<float>{1320, 3520, 3920, 3520}));
    QCOMPARE(l.Width, int16_t(1));
    QCOMPARE(l.Color, 0);
    QVERIFY(d.preview->lin1(0).isVisible());
    QCOMPARE(d.preview->lin1(0).p1(), (TwipsPoint{1320, 3520}));
    QCOMPARE(d.preview->lin1(0).p2(), (TwipsPoint{3920, 3520}));
    QCOMPARE(d.preview->lin1(0).width(), 1);

    click("cmdAddPic");
    QCOMPARE(d.s.st.NumPic, int16_t(1));
    const pomelda::PicItem& p = d.s.st.DataPic[0];
    QCOMPARE(p.Name, std::string("Msgbox02.ico"));
    // 40 twips right of the card's right edge, 1300 below its top.
    const TwipsRect staged{91 * TwipPerMm + 160, 120 + 1300, 500, 500};
    QCOMPARE((TwipsRect{p.Left, p.Top, p.Width, p.Height}), staged);
    QVERIFY(d.preview->pic1(0).isVisible());
    QVERIFY(d.preview->pic1(0).hasPicture());
    QCOMPARE(d.preview->pic1(0).twips(), staged);
    QVERIFY(d.s.ui.messages.empty());

    QCOMPARE(d.s.st.flgChange, int16_t(0));
    // The new string can be grabbed where it is shown; a click leaves its record as it is.
    const pomelda::StrItem added = d.s.st.DataStr[2];
    d.press(d.inLabel(2));
    QCOMPARE(d.preview->pressedElement(), (std::optional<pomelda::ElementHit>({pomelda::ElementKind::String, 2})));
    d.release(d.inLabel(2));
    QCOMPARE(d.s.st.DataStr[2], added);
    // Each add went through the editor, a step of its own.
    pomelda::Editor& e = d.w->editor();
    e.undo();
    QCOMPARE(d.s.st.NumPic, int16_t(0));
    e.undo();
    QCOMPARE(d.s.st.NumLin, int16_t(0));
    e.undo();
    QCOMPARE(d.s.st.NumStr, int16_t(2));
    QCOMPARE(d.s.st.flgChange, int16_t(0));
}

// Without the placeholder the new picture still stands where it belongs, as an empty frame.
void TestMouse::aMissingPlaceholderIsReportedWhenAdding()
{
    Desk d;
    QVERIFY(d.open({}));
    d.s.remove(QStringLiteral("Msgbox02.ico"));
    QTest::mouseClick(d.s.find<QPushButton>(QStringLiteral("cmdAddPic")), Qt::LeftButton);
    QCOMPARE(d.s.ui.messages, (std::vector<std::string>{"ファイルがみつかりません(Msgbox02.ico)"}));
    QCOMPARE(d.s.st.NumPic, int16_t(1));
    QVERIFY(d.preview->pic1(0).isVisible());
    QCOMPARE(d.preview->pic1(0).twips(), (TwipsRect{91 * TwipPerMm + 160, 1420, 500, 500}));
    QCOMPARE(d.s.st.flgChange, int16_t(0));
}

// Over a string: CurrStr, the label 2 % wider than its record, the move pointer, and the hint
// for an aligned string. Off it the arrow comes back and the hint goes.
void TestMouse::hoveringAStringShowsTheMovePointerAndItsHint()
{
    Desk d;
    QVERIFY(d.open(str(1, "自由", {"左余白=10", "上余白=5"}) +
                   str(2, "左寄せ", {"位置揃え種別=1", "基準位置からの距離=5", "上余白=15"}) +
                   str(3, "右寄せ", {"位置揃え種別=2", "基準位置からの距離=2.5", "上余白=25"}) +
                   str(4, "中央", {"位置揃え種別=3", "上余白=35"})));
    const struct {
        int index;
        const char* hint;
    } cases[] = {{0, nullptr},
                 {1, "左揃えが設定されています。(5mm)"},
                 {2, "右揃えが設定されています。(2.5mm)"},
                 {3, "中央揃えが設定されています。"}};
    for (const auto& c : cases) {
        const QByteArray what = QByteArray::number(c.index);
        d.move({5500, 3300});  // the card, nothing on it
        QCOMPARE(d.s.st.MousePointer, pomelda::PointerArrow);
        QCOMPARE(overrideShape(), std::nullopt);
        QVERIFY(!d.label2()->isVisible());

        const float recorded = d.s.st.DataStr[static_cast<size_t>(c.index)].Width;
        d.move(d.inLabel(c.index));
        QCOMPARE(d.s.st.CurrStr, int16_t(c.index));
        QCOMPARE(d.label(c.index).widthTwips(), recorded * TwipPerMm * 1.02f);
        QCOMPARE(d.s.st.MousePointer, pomelda::PointerMove);
        QCOMPARE(overrideShape(), std::optional(Qt::SizeAllCursor));
        QVERIFY2(d.label2()->isVisible() == (c.hint != nullptr), what.constData());
        if (c.hint) {
            QCOMPARE(d.label2()->text(), QString::fromUtf8(c.hint));
        }
    }
    // The hint lies under the card, white, its text centred.
    QCOMPARE(d.label2()->geometry(), QRect(72, 224, 217, 17));
    QCOMPARE(d.label2()->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(d.label2()->alignment(), Qt::AlignCenter);
    // Leaving the card for a button takes the pointer and the hint away.
    QTest::mouseMove(d.s.find<QPushButton>(QStringLiteral("cmdAddLabel")));
    QCOMPARE(d.s.st.MousePointer, pomelda::PointerArrow);
    QCOMPARE(overrideShape(), std::nullopt);
    QVERIFY(!d.label2()->isVisible());
    QCOMPARE(d.s.st.flgChange, int16_t(0));
}

// A free string follows the pointer both ways, an aligned one only up and down; the release
// writes the dragged string's place back and no other, and a click changes nothing.
void TestMouse::stringDragsFreeAndAligned()
{
    Desk d;
    QVERIFY(d.open(str(1, "自由な文字列", {"左余白=10", "上余白=5"}) +
                   str(2, "右寄せ", {"位置揃え種別=2", "基準位置からの距離=2.5", "上余白=25"}) +
                   str(3, "そのまま", {"左余白=40", "上余白=40"})));
    const auto& data = d.s.st.DataStr;

    const TwipsPoint free0 = d.labelAt(0);
    const TwipsPoint grab = d.inLabel(0);
    d.press(grab);
    QCOMPARE(d.s.st.flgDrag, int16_t(1));
    d.move({grab.x + 300, grab.y + 150});
    QCOMPARE(d.labelAt(0), (TwipsPoint{free0.x + 300, free0.y + 150}));
    d.move({grab.x + 900, grab.y - 300});
    // The pressed point stays under the pointer; the record waits for the release.
    QCOMPARE(d.labelAt(0), (TwipsPoint{free0.x + 900, free0.y - 300}));
    QCOMPARE(data[0].Left, 10.0f);
    QCOMPARE(d.s.st.flgChange, int16_t(0));
    d.release({grab.x + 900, grab.y - 300});
    QCOMPARE(d.s.st.flgDrag, int16_t(0));
    QCOMPARE(d.s.st.flgChange, int16_t(1));
    QCOMPARE(data[0].Left, leftMm(d.label(0)));
    QCOMPARE(data[0].Top, topMm(d.label(0)));
    QCOMPARE(data[0].FontSize, int16_t(10));
    // The others keep what they held, the aligned one its Left.
    QCOMPARE(data[1].Left, 0.0f);
    QCOMPARE(data[2].Left, 40.0f);
    QCOMPARE(data[2].Top, 40.0f);

    // The aligned string moves down only; its Left takes the place the alignment gave it.
    d.s.st.flgChange = 0;
    const TwipsPoint aligned0 = d.labelAt(1);
    const TwipsPoint grab1 = d.inLabel(1);
    d.drag(grab1, {{grab1.x - 600, grab1.y + 150}, {grab1.x - 1200, grab1.y + 450}});
    QCOMPARE(d.labelAt(1), (TwipsPoint{aligned0.x, aligned0.y + 450}));
    QCOMPARE(data[1].Top, topMm(d.label(1)));
    QCOMPARE(data[1].Left, leftMm(d.label(1)));
    QCOMPARE(data[1].AlignType, int16_t(2));
    QCOMPARE(d.s.st.flgChange, int16_t(1));

    // A click without a move is no drag: nothing changes; dragged above the top, Top goes
    // negative.
    d.s.st.flgChange = 0;
    const TwipsPoint at2 = d.inLabel(2);
    d.press(at2);
    d.release(at2);
    QCOMPARE(d.s.st.flgChange, int16_t(0));
    QCOMPARE(data[2].Left, 40.0f);
    QCOMPARE(data[2].Top, 40.0f);
    const TwipsPoint grab0 = d.inLabel(0);
    d.drag(grab0, {{grab0.x - 1800, mid(0, 1).y}});
    QVERIFY2(data[0].Top < 0 && data[0].Left < 0,
             qPrintable(QStringLiteral("%1 %2").arg(data[0].Left).arg(data[0].Top)));
}

// The right button makes the item under the pointer the edit target and nothing more: no drag,
// no change. Each opens the property dialog, which is closed again before the next click.
void TestMouse::rightClicksOnlySetTheEditTarget()
{
    Desk d;
    solidPicture(d.s, "red.png", Qt::red);
    QVERIFY(d.open(str(1, "一", {"左余白=10", "上余白=5"}) + str(2, "二", {"左余白=10", "上余白=20"}) +
                   pic(1, {3007.5, 1507.5, 600, 600}, "red.png") + lin(1, {1507.5, 2707.5}, {4507.5, 2707.5})));
    auto& st = d.s.st;

    // A string: the label stays put while the right button is held and moved.
    const TwipsPoint label0 = d.labelAt(0);
    const pomelda::Document before = st;
    d.press(d.inLabel(0), Qt::RightButton);
    QCOMPARE(st.SelectedKind, int16_t(0));
    QCOMPARE(st.SelectedStr, int16_t(0));
    QCOMPARE(st.CurrStr, int16_t(0));
    QCOMPARE(st.flgDrag, int16_t(0));
    d.move({label0.x + 600, label0.y + 600});
    QCOMPARE(d.labelAt(0), label0);
    d.release({label0.x + 600, label0.y + 600}, Qt::RightButton);
    QCOMPARE(st.flgChange, int16_t(0));
    const auto closeProperty = [&] {
        QVERIFY(d.w->propertyDialog());
        QVERIFY(d.w->propertyDialog()->closeChecked());
        QVERIFY(d.activate());
    };
    closeProperty();

    // A picture: the record and flgChange as they were.
    d.press(mid(230, 130), Qt::RightButton);
    QCOMPARE(st.SelectedKind, int16_t(1));
    QCOMPARE(st.SelectedPic, int16_t(0));
    QCOMPARE(st.flgDrag, int16_t(0));
    d.move(mid(250, 150));
    d.release(mid(250, 150), Qt::RightButton);
    const pomelda::PicItem& p = st.DataPic[0];
    QCOMPARE((TwipsRect{p.Left, p.Top, p.Width, p.Height}), (TwipsRect{3007.5, 1507.5, 600, 600}));
    QCOMPARE(d.preview->pic1(0).twips(), (TwipsRect{3007.5, 1507.5, 600, 600}));
    QCOMPARE(st.flgChange, int16_t(0));
    closeProperty();

    // A line under the pointer becomes the target; the bare card changes nothing.
    st.SelectedLin = 7;
    d.press(mid(200, 180), Qt::RightButton);
    QCOMPARE(st.SelectedKind, int16_t(2));
    QCOMPARE(st.SelectedLin, int16_t(0));
    d.release(mid(200, 180), Qt::RightButton);
    QCOMPARE(st.MousePointer, pomelda::PointerArrow);
    closeProperty();
    st.SelectedKind = 0;
    d.press(mid(200, 200), Qt::RightButton);
    d.release(mid(200, 200), Qt::RightButton);
    QCOMPARE(st.SelectedKind, int16_t(0));
    QCOMPARE(static_cast<const pomelda::Document&>(st), before);
    QVERIFY(!d.w->editor().canUndo());
    QCOMPARE(st.flgChange, int16_t(0));
}

// A label is drawn at 1 to 1000 pt whatever its record asks; a drag's release keeps the record's
// size where the label is not drawn at it.
void TestMouse::sizesBeyondTheDrawingLimitAreKept()
{
    Desk d;
    QVERIFY(d.open(str(1, "大", {"文字サイズ=2000", "左余白=0", "上余白=0"}) +
                   str(2, "無無無無無無無無無無無無無無無無無無無無", {"文字サイズ=0", "左余白=10", "上余白=30"}) +
                   str(3, "小", {"文字サイズ=7", "左余白=10", "上余白=20"})));
    QCOMPARE(d.label(0).font().pointSizeF(), 1000.0);
    const auto& data = d.s.st.DataStr;
    for (int i : {0, 1, 2}) {
        const int16_t asked = data[static_cast<size_t>(i)].FontSize;
        const TwipsPoint at = i == 0 ? mid(300, 150) : d.inLabel(i);
        QCOMPARE(d.preview->elementAt(at), (pomelda::ElementHit{pomelda::ElementKind::String, i}));
        d.drag(at, {{at.x + 150, at.y}});
        QCOMPARE(data[static_cast<size_t>(i)].Left, leftMm(d.label(i)));
        QCOMPARE(data[static_cast<size_t>(i)].FontSize, asked);
    }
    QCOMPARE(d.s.st.flgChange, int16_t(1));
}

// A 500 x 500 box at (1507.5, 1057.5): every pixel's middle is a whole number of 15 twips inside
// it. Each edge is grabbed in its zone and dragged in two steps, with and without Shift.
void TestMouse::pictureResizing_data()
{
    QTest::addColumn<QPointF>("grab");  // relative to the box
    QTest::addColumn<QPointF>("by");    // the pointer's whole way
    QTest::addColumn<bool>("shift");
    QTest::addColumn<int>("shape");
    QTest::addColumn<QRectF>("box");  // after the drag

    const double L = 1507.5;
    const double T = 1057.5;
    QTest::newRow("left edge out") << QPointF(45, 255) << QPointF(-150, 30) << false << 9
                                   << QRectF(L - 150, T, 650, 500);
    QTest::newRow("left edge, Shift") << QPointF(45, 255) << QPointF(-150, 30) << true << 9
                                      << QRectF(L - 150, T, 650, 650);
    QTest::newRow("left edge in, Shift") << QPointF(45, 255) << QPointF(60, 0) << true << 9
                                         << QRectF(L + 60, T, 440, 440);
    QTest::newRow("right edge") << QPointF(450, 255) << QPointF(150, -30) << false << 9 << QRectF(L, T, 600, 500);
    // The right edge lands on the pointer.
    QTest::newRow("right edge, Shift") << QPointF(450, 255) << QPointF(540, 0) << true << 9 << QRectF(L, T, 990, 990);
    QTest::newRow("top edge") << QPointF(255, 45) << QPointF(30, -150) << false << 7 << QRectF(L, T - 150, 500, 650);
    QTest::newRow("top edge, Shift") << QPointF(255, 45) << QPointF(30, 90) << true << 7 << QRectF(L, T + 90, 410, 410);
    QTest::newRow("bottom edge") << QPointF(255, 450) << QPointF(-30, 150) << false << 7 << QRectF(L, T, 500, 600);
    QTest::newRow("bottom edge, Shift") << QPointF(255, 450) << QPointF(0, 150) << true << 7 << QRectF(L, T, 600, 600);
    QTest::newRow("corner is the side") << QPointF(45, 45) << QPointF(-150, -150) << false << 9
                                        << QRectF(L - 150, T, 650, 500);
    QTest::newRow("middle moves") << QPointF(255, 255) << QPointF(150, 90) << false << 5
                                  << QRectF(L + 150, T + 90, 500, 500);
    QTest::newRow("middle, Shift") << QPointF(255, 255) << QPointF(-300, 600) << true << 5
                                   << QRectF(L - 300, T + 600, 500, 500);
    // Past the opposite edge the box would vanish: those steps are not taken.
    QTest::newRow("right edge past the left")
        << QPointF(450, 255) << QPointF(-900, 0) << false << 9 << QRectF(L, T, 500, 500);
    QTest::newRow("top edge past the bottom")
        << QPointF(255, 45) << QPointF(0, 1200) << true << 7 << QRectF(L, T, 500, 500);
}

void TestMouse::pictureResizing()
{
    QFETCH(QPointF, grab);
    QFETCH(QPointF, by);
    QFETCH(bool, shift);
    QFETCH(int, shape);
    QFETCH(QRectF, box);

    Desk d;
    solidPicture(d.s, "red.png", Qt::red);
    const TwipsRect at{1507.5, 1057.5, 500, 500};
    QVERIFY(d.open(pic(1, at, "red.png")));
    const Qt::KeyboardModifiers mods = shift ? Qt::ShiftModifier : Qt::NoModifier;
    const TwipsPoint from{at.left + static_cast<float>(grab.x()), at.top + static_cast<float>(grab.y())};
    const TwipsPoint half{from.x + static_cast<float>(by.x() / 2), from.y + static_cast<float>(by.y() / 2)};
    const TwipsPoint to{from.x + static_cast<float>(by.x()), from.y + static_cast<float>(by.y())};

    d.move(from, mods);
    QCOMPARE(d.s.st.CurrPic, int16_t(0));
    QCOMPARE(d.s.st.MousePointer, int16_t(shape));
    QCOMPARE(overrideShape(), pomelda::CardMouse::cursorFor(static_cast<int16_t>(shape)));
    d.drag(from, {half, to}, mods);

    const TwipsRect want{static_cast<float>(box.left()), static_cast<float>(box.top()), static_cast<float>(box.width()),
                         static_cast<float>(box.height())};
    QCOMPARE(d.preview->pic1(0).twips(), want);
    const pomelda::PicItem& p = d.s.st.DataPic[0];
    QCOMPARE((TwipsRect{p.Left, p.Top, p.Width, p.Height}), want);
    // A drag whose every step was refused left the box as it was: no change.
    QCOMPARE(d.s.st.flgChange, int16_t(want == at ? 0 : 1));
    QCOMPARE(d.s.st.flgDrag, int16_t(0));
    // The pointer stays as the drag had it until the next hover.
    QCOMPARE(d.s.st.MousePointer, int16_t(shape));
    QVERIFY(d.log().contains(QStringLiteral("\"Enter pic1_MouseMove CurrPic = 0\"")));
}

// A picture over two strings over a line: a press goes to what the user sees on top there.
void TestMouse::aPressGoesToTheElementOnTop()
{
    Desk d;
    solidPicture(d.s, "yellow.png", Qt::yellow);
    const QStringList squares{"文字サイズ=30"};
    QVERIFY(d.open(lin(1, {300, 1500}, {3000, 1500}, 5) +
                   str(1, "■■■■■■", squares + QStringList{"左余白=5", "上余白=20"}) +
                   str(2, "■■■■■■", squares + QStringList{"左余白=15", "上余白=22"}) +
                   pic(1, {2000, 1300, 600, 600}, "yellow.png")));
    auto& st = d.s.st;
    const TwipsRect pic0 = d.preview->pic1(0).twips();
    const TwipsPoint s0 = d.labelAt(0);
    const TwipsPoint s1 = d.labelAt(1);

    // The picture over both strings and the line.
    d.drag(mid(150, 100), {mid(160, 110)});
    QCOMPARE(d.preview->pic1(0).twips(), (TwipsRect{pic0.left + 150, pic0.top + 150, 600, 600}));
    QCOMPARE(d.labelAt(0), s0);
    QCOMPARE(d.labelAt(1), s1);
    // Both strings over the line: the later one.
    d.drag(mid(80, 100), {mid(80, 120)});
    QCOMPARE(d.labelAt(1), (TwipsPoint{s1.x, s1.y + 300}));
    QCOMPARE(d.labelAt(0), s0);
    QCOMPARE(st.DataLin[0].y1, 1500.0f);
    // The first string over the line.
    d.drag(mid(40, 98), {mid(40, 60)});
    QCOMPARE(d.labelAt(0), (TwipsPoint{s0.x, s0.y - 570}));
    QCOMPARE(st.DataLin[0].y1, 1500.0f);
    // The line alone, away from its ends: it moves whole.
    st.flgChange = 0;
    d.drag(mid(26, 99), {mid(26, 109)});
    QCOMPARE(st.DataLin[0].y1, 1650.0f);
    QCOMPARE(st.DataLin[0].y2, 1650.0f);
    QCOMPARE(d.preview->lin1(0).p1(), (TwipsPoint{300, 1650}));
    QCOMPARE(st.flgChange, int16_t(1));
}

// A line on the card moves whole, and an end drag redraws it from the fixed end; the release
// writes it, fixed end first, and marks the layout changed.
void TestMouse::linesMovedWholeAndByAnEnd()
{
    Desk d;
    QVERIFY(d.open(lin(1, {1507.5, 2257.5}, {4507.5, 2257.5})));
    auto& st = d.s.st;
    const pomelda::LinItem& l = st.DataLin[0];
    const auto ends = [&l] { return std::vector<float>{l.x1, l.y1, l.x2, l.y2}; };
    const auto shown = [&d] {
        const pomelda::LineRef e = d.preview->lin1(0);
        return std::vector<float>{e.p1().x, e.p1().y, e.p2().x, e.p2().y};
    };

    d.move({3007.5, 2272.5});  // 15 twips below the body
    QCOMPARE(st.MousePointer, pomelda::PointerMove);
    QCOMPARE(overrideShape(), std::optional(Qt::SizeAllCursor));
    d.move({3007.5, 2287.5});  // 30 below: nothing
    QCOMPARE(st.MousePointer, pomelda::PointerArrow);
    QCOMPARE(overrideShape(), std::nullopt);

    // Moved whole: the element follows, the record waits for the release.
    d.press({3007.5, 2257.5});
    QCOMPARE(st.flgMoveLin, int16_t(1));
    d.move({3157.5, 2557.5});
    QCOMPARE(shown(), (std::vector<float>{1657.5, 2557.5, 4657.5, 2557.5}));
    QCOMPARE(ends(), (std::vector<float>{1507.5, 2257.5, 4507.5, 2257.5}));
    d.move({3307.5, 2557.5});
    QCOMPARE(shown(), (std::vector<float>{1807.5, 2557.5, 4807.5, 2557.5}));
    d.release({3307.5, 2557.5});
    QCOMPARE(ends(), (std::vector<float>{1807.5, 2557.5, 4807.5, 2557.5}));
    QCOMPARE(st.flgMoveLin, int16_t(0));
    QCOMPARE(st.MousePointer, pomelda::PointerArrow);

    // The end point, grabbed 30 twips off: the element follows, the record waits.
    d.move({4837.5, 2587.5});
    QCOMPARE(st.MousePointer, pomelda::PointerLineEnd);
    QCOMPARE(overrideShape(), std::optional(Qt::SizeFDiagCursor));
    d.press({4837.5, 2587.5});
    QCOMPARE(st.stsLine, int16_t(1));
    d.move({4987.5, 3007.5});
    QCOMPARE(shown(), (std::vector<float>{1807.5, 2557.5, 4987.5, 3007.5}));
    QCOMPARE(ends(), (std::vector<float>{1807.5, 2557.5, 4807.5, 2557.5}));
    d.release({4987.5, 3007.5});
    QCOMPARE(ends(), (std::vector<float>{1807.5, 2557.5, 4987.5, 3007.5}));
    QCOMPARE(shown(), ends());
    QCOMPARE(st.stsLine, int16_t(0));
    QCOMPARE(st.MousePointer, pomelda::PointerArrow);
    QCOMPARE(overrideShape(), std::nullopt);

    // The start point: the old end point becomes the start.
    d.move({1822.5, 2542.5});
    QCOMPARE(st.MousePointer, pomelda::PointerLineEnd);
    d.drag({1822.5, 2542.5}, {{1207.5, 1507.5}});
    QCOMPARE(ends(), (std::vector<float>{4987.5, 3007.5, 1207.5, 1507.5}));

    // Released on the fixed end the drag is refused, and the line shows its record again.
    d.move({1222.5, 1522.5});
    QCOMPARE(st.MousePointer, pomelda::PointerLineEnd);
    d.press({1222.5, 1522.5});
    d.move({4987.5, 3007.5});
    QCOMPARE(shown(), (std::vector<float>{4987.5, 3007.5, 4987.5, 3007.5}));
    d.release({4987.5, 3007.5});
    QCOMPARE(ends(), (std::vector<float>{4987.5, 3007.5, 1207.5, 1507.5}));
    QCOMPARE(shown(), ends());
    QCOMPARE(st.flgChange, int16_t(1));

    const QStringList log = d.log();
    for (const char* line :
         {"\"水平線 ii = 0\"", "\"Enter MouseDown Button = 1, MousePointer = 5\"",
          "\"Enter MouseUp stsLine = 0, MousePointer = 5\"", "\"始点・終点の近く ii = 0\"",
          "\"Enter MouseDown Button = 1, MousePointer = 6\"", "\"Enter MouseUp stsLine = 1, MousePointer = 6\"",
          "\"DataLin(0).x1 = 1807.5\"", "\"DataLin(0).y1 = 2557.5\""}) {
        QVERIFY2(log.contains(QString::fromUtf8(line)), line);
    }
}

// While another window is in front a press on a string or picture is ignored; a drag under way
// when the main window loses the front ends, its element back where its record says.
void TestMouse::pressesWhileAnotherWindowIsInFront()
{
    Desk d;
    solidPicture(d.s, "red.png", Qt::red);
    QVERIFY(d.open(str(1, "文字列", {"左余白=10", "上余白=5"}) + pic(1, {3007.5, 1507.5, 600, 600}, "red.png")));
    auto& st = d.s.st;
    QWidget other;
    other.setGeometry(700, 0, 200, 200);
    other.show();
    const auto front = [&other] {
        other.activateWindow();
        return QTest::qWaitForWindowActive(&other);
    };

    QVERIFY(front());
    QVERIFY(!d.w->isForeground());
    const TwipsPoint label0 = d.labelAt(0);
    const TwipsPoint grab = d.inLabel(0);
    d.drag(grab, {{grab.x + 600, grab.y + 600}});
    QCOMPARE(d.labelAt(0), label0);
    QCOMPARE(st.flgDrag, int16_t(0));
    QCOMPARE(st.flgChange, int16_t(0));
    d.drag(mid(230, 130), {mid(260, 160)});
    QCOMPARE(d.preview->pic1(0).twips(), (TwipsRect{3007.5, 1507.5, 600, 600}));
    QCOMPARE(st.flgChange, int16_t(0));

    // Mid-drag, another window comes to the front.
    for (const bool string : {true, false}) {
        QVERIFY(d.activate());
        const TwipsPoint from = string ? grab : mid(230, 130);
        d.press(from);
        d.move({from.x + 600, from.y + 300});
        QVERIFY(string ? d.labelAt(0) != label0 : d.preview->pic1(0).twips().left != 3007.5f);
        QVERIFY(front());
        QCOMPARE(d.preview->pressedElement(), std::nullopt);
        QCOMPARE(st.flgDrag, int16_t(0));
        QCOMPARE(st.MousePointer, pomelda::PointerArrow);
        QCOMPARE(overrideShape(), std::nullopt);
        QCOMPARE(d.labelAt(0), label0);
        QCOMPARE(d.preview->pic1(0).twips(), (TwipsRect{3007.5, 1507.5, 600, 600}));
        // Nothing sticks to the pointer, and the release that comes late changes nothing.
        d.move({from.x + 900, from.y + 450});
        d.release({from.x + 900, from.y + 450});
        QCOMPARE(d.labelAt(0), label0);
        QCOMPARE(d.preview->pic1(0).twips(), (TwipsRect{3007.5, 1507.5, 600, 600}));
        QCOMPARE(st.DataStr[0].Left, 10.0f);
        QCOMPARE(st.flgChange, int16_t(0));
    }
    QVERIFY(!d.w->editor().canUndo());
}

// Values as a user types them: halves, a 0.01 mm grid, three decimals, in strings free and
// aligned, pictures and lines (an oblique one too). None of them survives a write-back from the
// screen's twips unchanged.
QStringList typedLayout()
{
    return str(1, "山田 花子", {"左余白=10.5", "上余白=12.345", "文字サイズ=18"}) +
           str(2, "株式会社サンプル", {"左余白=33.33", "上余白=0.01", "太字=ON"}) +
           str(3, "右寄せ", {"位置揃え種別=2", "基準位置からの距離=2.55", "上余白=40.07", "左余白=7.89"}) +
           str(4, "中央", {"位置揃え種別=3", "上余白=47.11", "左余白=0.07", "斜体=ON"}) +
           QStringList{"画像1左余白=3012.345",
                       "画像1上余白=1507.01",
                       "画像1幅=612.5",
                       "画像1高さ=400.33",
                       "画像1ファイル名=red.png",
                       "画像2左余白=1000.05",
                       "画像2上余白=300.5",
                       "画像2幅=333.33",
                       "画像2高さ=450.125",
                       "画像2ファイル名=Msgbox02.ico",
                       "直線1X1=1500.01",
                       "直線1Y1=2700.5",
                       "直線1X2=4512.345",
                       "直線1Y2=2700.5",
                       "直線1太さ=2",
                       "直線2X1=600.25",
                       "直線2Y1=1900.75",
                       "直線2X2=1200.33",
                       "直線2Y2=2800.01",
                       "直線2太さ=1"};
}

// A thousand clicks, each a press and a release on the same pixel with no move between, on
// every kind of item, in every zone of a picture, on a line's body and ends and on the bare
// card, with the left and the middle button, some with Shift: no record changes, so the layout
// is written out byte for byte as before and the document compares equal.
void TestMouse::aThousandClicksLeaveEveryValueAsTyped()
{
    Desk d;
    solidPicture(d.s, "red.png", Qt::red);
    QVERIFY(d.open(typedLayout()));
    auto& st = d.s.st;
    const QByteArray written = writtenLayout(st);
    QVERIFY(!written.isEmpty());
    const pomelda::Document before = st;

    std::vector<TwipsPoint> targets;
    for (int i = 0; i < 4; ++i) {
        targets.push_back(d.inLabel(i));
    }
    for (int i = 0; i < 2; ++i) {
        const TwipsRect b = d.preview->pic1(i).twips();
        for (const auto& [fx, fy] :
             {std::pair{0.5f, 0.5f}, {0.05f, 0.5f}, {0.95f, 0.5f}, {0.5f, 0.05f}, {0.5f, 0.95f}}) {
            targets.push_back({b.left + b.width * fx, b.top + b.height * fy});
        }
    }
    for (const TwipsPoint p :
         {TwipsPoint{3000, 2705}, TwipsPoint{1510, 2695}, TwipsPoint{4500, 2710}, TwipsPoint{900, 2350},
          TwipsPoint{610, 1910}, TwipsPoint{1190, 2790}, TwipsPoint{4000, 3000}, TwipsPoint{5500, 3450}}) {
        targets.push_back(p);
    }
    // Every target is what it was meant to be: the strings and pictures take the press, the
    // points on lines find a line.
    for (size_t k = 0; k < 14; ++k) {
        QVERIFY(d.preview->elementAt(targets[k]).kind != pomelda::ElementKind::Background);
    }
    for (size_t k = 14; k < 20; ++k) {
        d.move(targets[k]);
        QVERIFY2(st.MousePointer != pomelda::PointerArrow, qPrintable(QString::number(k)));
    }

    for (int k = 0; k < 1000; ++k) {
        const TwipsPoint at = targets[static_cast<size_t>(k) % targets.size()];
        const Qt::MouseButton b = k % 7 == 3 ? Qt::MiddleButton : Qt::LeftButton;
        const Qt::KeyboardModifiers mods = k % 5 == 0 ? Qt::ShiftModifier : Qt::NoModifier;
        d.press(at, b, mods);
        d.release(at, b, mods);
        // Refreshes and saves among the clicks change nothing either.
        if (k % 250 == 249) {
            d.w->dspData();
            QCOMPARE(writtenLayout(st), written);
        }
    }
    QCOMPARE(static_cast<const pomelda::Document&>(st), before);
    QCOMPARE(st.flgChange, int16_t(0));
    QVERIFY(!d.w->editor().canUndo());
    QCOMPARE(writtenLayout(st), written);
    QVERIFY(written.contains("12.345") && written.contains("33.33") && written.contains("3012.345"));
}

// Each kind of drag, in several steps: the document afterwards differs from the one before only in
// the dragged item's record; one undo gives back the document as loaded, one redo the dragged
// one, and flgChange follows.
void TestMouse::aDragChangesItsItemAloneAndUndoesAsOneStep()
{
    using pomelda::ItemType;
    struct Case {
        const char* what;
        ItemType kind;
        int index;
        bool marks;
        Qt::KeyboardModifiers mods;
    } cases[] = {
        {"a string", ItemType::String, 0, true, {}},
        {"a right-aligned string", ItemType::String, 2, true, {}},
        {"a picture moved", ItemType::Picture, 0, true, {}},
        {"a picture's right edge, Shift", ItemType::Picture, 1, true, Qt::ShiftModifier},
        {"a line's end", ItemType::Line, 0, true, {}},
        {"a line moved whole", ItemType::Line, 1, true, {}},
    };
    for (const Case& c : cases) {
        Desk d;
        solidPicture(d.s, "red.png", Qt::red);
        QVERIFY(d.open(typedLayout()));
        auto& st = d.s.st;
        pomelda::Editor& e = d.w->editor();
        const pomelda::Document before = st;

        TwipsPoint from;
        switch (c.kind) {
        case ItemType::String: from = d.inLabel(c.index); break;
        case ItemType::Picture: {
            const TwipsRect b = d.preview->pic1(c.index).twips();
            from = {b.left + b.width * (c.index == 0 ? 0.5f : 0.95f), b.top + b.height / 2};
            break;
        }
        case ItemType::Line: from = c.index == 0 ? TwipsPoint{4500, 2710} : TwipsPoint{900, 2350}; break;
        }
        d.move(from, c.mods);
        d.drag(from, {{from.x + 150, from.y + 90}, {from.x + 300, from.y + 45}, {from.x + 450, from.y + 150}}, c.mods);
        const pomelda::Document after = st;

        pomelda::Document expected = before;
        const auto i = static_cast<size_t>(c.index);
        switch (c.kind) {
        case ItemType::String:
            QVERIFY2(after.DataStr[i] != before.DataStr[i], c.what);
            expected.DataStr[i] = after.DataStr[i];
            break;
        case ItemType::Picture:
            QVERIFY2(after.DataPic[i] != before.DataPic[i], c.what);
            expected.DataPic[i] = after.DataPic[i];
            break;
        case ItemType::Line:
            QVERIFY2(after.DataLin[i] != before.DataLin[i], c.what);
            expected.DataLin[i] = after.DataLin[i];
            break;
        }
        QVERIFY2(after == expected, c.what);
        QCOMPARE(st.flgChange, int16_t(c.marks ? 1 : 0));

        QVERIFY2(e.canUndo(), c.what);
        e.undo();
        QVERIFY2(static_cast<const pomelda::Document&>(st) == before, c.what);
        QCOMPARE(st.flgChange, int16_t(0));
        QVERIFY2(!e.canUndo(), c.what);
        e.redo();
        QVERIFY2(static_cast<const pomelda::Document&>(st) == after, c.what);
        QCOMPARE(st.flgChange, int16_t(c.marks ? 1 : 0));
    }
}

// The button goes up beyond the window: the drag still ends there. When the release is lost
// altogether (the next move comes with no button held) the element goes back.
void TestMouse::aDragThatLosesItsReleaseEnds()
{
    Desk d;
    QVERIFY(d.open(str(1, "文字列", {"左余白=10", "上余白=5"}) + lin(1, {1507.5, 2257.5}, {4507.5, 2257.5})));
    auto& st = d.s.st;
    const TwipsPoint grab = d.inLabel(0);
    const TwipsPoint label0 = d.labelAt(0);
    const QSize window = d.w->size();
    const TwipsPoint outside{(window.width() + 40.5f) * 15, grab.y};
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("outside target window"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("outside target window"));
    d.drag(grab, {outside});
    QCOMPARE(d.preview->pressedElement(), std::nullopt);
    QCOMPARE(st.flgDrag, int16_t(0));
    QCOMPARE(st.flgChange, int16_t(1));
    QCOMPARE(d.labelAt(0).x, label0.x + (outside.x - grab.x));
    QCOMPARE(st.DataStr[0].Left, leftMm(d.label(0)));

    // A move with no button while the line end is held: the release never came.
    st.flgChange = 0;
    d.move({4507.5, 2257.5});
    d.press({4507.5, 2257.5});
    d.move({4807.5, 2857.5});
    QCOMPARE(d.preview->lin1(0).p2(), (TwipsPoint{4807.5, 2857.5}));
    QMouseEvent up(QEvent::MouseMove, QPointF(d.px({4957.5, 2857.5})),
                   d.preview->mapToGlobal(QPointF(d.px({4957.5, 2857.5}))), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(d.preview, &up);
    QCOMPARE(st.stsLine, int16_t(0));
    QCOMPARE(d.preview->pressedElement(), std::nullopt);
    QCOMPARE(d.preview->lin1(0).p2(), (TwipsPoint{4507.5, 2257.5}));
    QCOMPARE(st.DataLin[0].x2, 4507.5f);
    QCOMPARE(st.flgChange, int16_t(0));
    QVERIFY(!d.preview->dragLayersKept());
    // The whole line, too, goes back where its record is.
    d.move({3007.5, 2257.5});
    d.press({3007.5, 2257.5});
    d.move({3307.5, 2557.5});
    QCOMPARE(d.preview->lin1(0).p1(), (TwipsPoint{1807.5, 2557.5}));
    QApplication::sendEvent(d.preview, &up);
    QCOMPARE(d.preview->lin1(0).p1(), (TwipsPoint{1507.5, 2257.5}));
    QCOMPARE(st.DataLin[0].y1, 2257.5f);
    // Only the string's drag, which saw its release, is a step.
    pomelda::Editor& e = d.w->editor();
    e.undo();
    QVERIFY(!e.canUndo());
    QCOMPARE(st.DataStr[0].Left, 10.0f);
    // Qt Test's own idea of the button goes up too.
    d.release({4957.5, 2857.5});
    QCOMPARE(d.preview->lin1(0).p2(), (TwipsPoint{4507.5, 2257.5}));
}

// On a crowded card, a string, a picture and a line each dragged through the others: what the
// drag painted step by step is what a full refresh paints of the same places. With thousands of
// strings they are kept painted by blocks, and the string dragged is taken from a middle block.
void TestMouse::aDragPaintsWhatARefreshPaints_data()
{
    QTest::addColumn<int>("strings");
    QTest::addColumn<int>("from");  // the string dragged is one of [from, to)
    QTest::addColumn<int>("to");
    QTest::newRow("300 strings") << 300 << 0 << 250;
    QTest::newRow("4200 strings") << 4200 << 2048 << 4096;
}

void TestMouse::aDragPaintsWhatARefreshPaints()
{
    QFETCH(int, strings);
    QFETCH(int, from);
    QFETCH(int, to);
    Desk d;
    d.s.write(QStringLiteral("Card.qrn"),
              pomelda::test::crowdedLayout(strings, 0, 300) + pic(1, {1500, 800, 900, 900}, "Msgbox02.ico") +
                  pic(2, {2000, 1200, 900, 900}, "Msgbox02.ico") + lin(301, {600, 3457.5}, {5000, 3457.5}, 3));
    d.s.write(QStringLiteral("Quarn.hst"), {"'DBG=ON", "Card", "Mine"});
    d.w = &d.s.start();
    d.preview = d.w->preview();
    QVERIFY(d.s.loaded && d.activate());
    QVERIFY(QTest::qWaitForWindowExposed(d.w));
    using pomelda::ElementKind;
    const auto sweep = [&d](TwipsPoint from, TwipsPoint step) {
        d.move(from);
        d.press(from);
        for (int k = 1; k <= 12; ++k) {
            d.move({from.x + step.x * k, from.y + step.y * k});
            d.preview->repaint();
            QVERIFY(d.preview->dragLayersKept());
        }
        d.release({from.x + step.x * 12, from.y + step.y * 12});
        const QImage dragged = d.preview->grab().toImage();
        const auto differ = [&dragged](const QImage& other) {
            if (other.size() != dragged.size()) {
                return -1;
            }
            int n = 0;
            for (int y = 0; y < dragged.height(); ++y) {
                for (int x = 0; x < dragged.width(); ++x) {
                    const QRgb a = dragged.pixel(x, y);
                    const QRgb b = other.pixel(x, y);
                    // Smoothed edges drawn on the transparent layer above round a few steps apart
                    // from those drawn straight on the card; anything more is a fault.
                    n +=
                        qAbs(qRed(a) - qRed(b)) > 8 || qAbs(qGreen(a) - qGreen(b)) > 8 || qAbs(qBlue(a) - qBlue(b)) > 8;
                }
            }
            return n;
        };
        // Everything painted again from what the preview keeps of the strings...
        d.preview->repaintAll(true);
        QCOMPARE(differ(d.preview->grab().toImage()), 0);
        // ...and from scratch after a refresh, which itself paints only what it changes.
        d.w->dspData();
        d.preview->repaintAll();
        QCOMPARE(differ(d.preview->grab().toImage()), 0);
    };

    // A string in the middle of the stack, swept under later strings and a picture.
    const auto wanted = [&](TwipsPoint p) {
        const pomelda::ElementHit hit = d.preview->elementAt(p);
        return hit.kind == ElementKind::String && hit.index >= from && hit.index < to;
    };
    TwipsPoint at;
    for (int y = 50; y < 200 && !wanted(at); y += 10) {
        for (int x = 20; x < 100 && !wanted(at); x += 3) {
            at = mid(x, y);
        }
    }
    QVERIFY(wanted(at));
    sweep(at, {90, 45});
    QVERIFY(!QTest::currentTestFailed());
    // A picture, moved from its middle, under a later picture.
    at = mid(113, 66);
    QCOMPARE(d.preview->elementAt(at), (pomelda::ElementHit{ElementKind::Picture, 0}));
    sweep(at, {90, 45});
    QVERIFY(!QTest::currentTestFailed());
    // A line below the strings, moved up into them.
    at = mid(100, 230);
    d.move(at);
    QCOMPARE(d.s.st.MousePointer, pomelda::PointerMove);
    QCOMPARE(d.s.st.CurrLin, int16_t(300));
    sweep(at, {60, -45});
    QCOMPARE(d.s.st.DataLin[300].y1, 3457.5f - 540);
}

// With POMELDA_SCREENSHOTS naming a folder: the card with an aligned string under the pointer,
// its hint shown, into hover.png, and the card while the name is dragged across a line and
// under a picture, the button still down, into drag.png.
void TestMouse::screenshots()
{
    const QString folder = qEnvironmentVariable("POMELDA_SCREENSHOTS");
    if (folder.isEmpty()) {
        QSKIP("POMELDA_SCREENSHOTS is not set");
    }
    Desk d;
    solidPicture(d.s, "blue.png", QColor(70, 110, 200));
    QVERIFY(
        d.open(str(1, "株式会社サンプル工房", {"位置揃え種別=1", "基準位置からの距離=5", "上余白=8", "文字サイズ=14"}) +
               str(2, "山田 花子", {"左余白=30", "上余白=22", "文字サイズ=18", "太字=ON"}) +
               str(3, "TEL 03-1234-5678", {"位置揃え種別=2", "基準位置からの距離=5", "上余白=45"}) +
               lin(1, {400, 2000}, {5000, 2000}, 2) + pic(1, {4200, 450, 700, 700}, "blue.png")));
    d.move(d.inLabel(0));
    QTest::qWait(300);
    QVERIFY(d.label2()->isVisible());
    QVERIFY(d.w->grab().save(folder + QStringLiteral("/hover.png")));

    const TwipsPoint grab = d.inLabel(1);
    d.press(grab);
    for (int k = 1; k <= 10; ++k) {
        d.move({grab.x + 150 * k, grab.y - 60 * k});
    }
    QTest::qWait(300);
    QVERIFY(d.w->grab().save(folder + QStringLiteral("/drag.png")));
    d.release({grab.x + 1500, grab.y - 600});
}

QTEST_MAIN(TestMouse)
#include "test_mouse.moc"
