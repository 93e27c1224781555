// The property dialog frmProperty through the real main window: opened by right-clicking items
// on the card, its layout for each kind, what each of its buttons makes of the record and of the
// card, the close check on every way of closing, the keyboard, the thickness spinner, the
// system's dialogs answered by a test, and undo of each change as one step.

#include "core/base/numbers.h"
#include "core/base/units.h"
#include "core/design/alignment.h"
#include "core/design/editor.h"
#include "core/design/properties.h"
#include "gui/fonts/fonts.h"
#include "gui/fonts/item_style.h"
#include "support/input_method.h"
#include "support/modal_dialog.h"
#include "support/window_session.h"
#include "widgets/commands/common_dialogs.h"
#include "widgets/commands/frmProperty.h"
#include "widgets/design/card_preview.h"
#include "widgets/shell/frmMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <optional>

using pomelda::ItemType;
using pomelda::TwipPerMm;
using pomelda::TwipsPoint;
using pomelda::TwipsRect;
using pomelda::test::card;
using pomelda::test::child;
using pomelda::test::lin;
using pomelda::test::mid;
using pomelda::test::pic;
using pomelda::test::Session;
using pomelda::test::str;

namespace {

// The system's dialogs, answered from what the test sets; nothing is shown.
struct FakeDialogs : pomelda::CommonDialogs {
    std::optional<QFont> font;
    std::optional<QColor> color;
    std::optional<QString> file;
    QList<QFont> fontPresets;
    QList<QColor> colorPresets;
    QString folder;
    QStringList filters;

    std::optional<QFont> chooseFont(QWidget*, const QFont& initial) override
    {
        fontPresets << initial;
        return font;
    }
    std::optional<QColor> chooseColor(QWidget*, const QColor& initial) override
    {
        colorPresets << initial;
        return color;
    }
    std::optional<QString> openFile(QWidget*, const QString& f, const QStringList& filt) override
    {
        folder = f;
        filters = filt;
        return file;
    }
};

// The items of the tests' card: two strings (one in a large font), a picture and four lines.
const TwipsRect PictureBox{4207.5, 307.5, 600, 600};
QStringList items()
{
    return str(1, "山田 花子", {"左余白=30", "上余白=5"}) +
           str(2, "大きな文字", {"左余白=30", "上余白=30", "文字サイズ=24", "色=255"}) + pic(1, PictureBox, "red.png") +
           lin(1, {200, 900}, {200, 600}, 1) + lin(2, {1000, 3000}, {3000, 3000}, 2, 255) +
           lin(3, {100, 100}, {400, 500}, 1) + lin(4, {600, 2500}, {600, 2500}, 1);
}
// A point on each line's body (or at a single point's end), on a pixel's middle.
const TwipsPoint OnLine[] = {mid(13, 50), mid(133, 199), mid(16, 20), mid(40, 166)};

struct Desk {
    Session s;
    frmMain* w = nullptr;
    pomelda::CardPreview* preview = nullptr;
    FakeDialogs dialogs;
    QStringList more;  // items of the card beyond the tests' own

    bool open()
    {
        QImage red(16, 16, QImage::Format_RGB32);
        red.fill(Qt::red);
        red.save(s.file(QStringLiteral("red.png")));
        s.write(QStringLiteral("Card.qrn"), card(items() + more));
        s.write(QStringLiteral("Quarn.hst"), {"DBG=ON", "Card", "Mine"});
        w = &s.start();
        preview = w->preview();
        return s.loaded && w->scale().perPixelX == 15 && w->scale().perPixelY == 15 && activate();
    }
    // The main window in front of the dialog too: a dialog shares its parent's activation, so
    // that the window's own test is the one that tells.
    bool activate()
    {
        w->activateWindow();
        return QTest::qWaitFor([this] { return w->isForeground(); });
    }
    pomelda::State& st() { return s.st; }
    pomelda::Editor& editor() { return w->editor(); }
    QPoint px(TwipsPoint t) const
    {
        return {static_cast<int>(std::floor(t.x / 15)), static_cast<int>(std::floor(t.y / 15))};
    }
    void move(TwipsPoint t) { QTest::mouseEvent(QTest::MouseMove, preview, Qt::NoButton, {}, px(t)); }
    // A point well inside Label1(i).
    TwipsPoint inLabel(int i) const
    {
        const TwipsRect& r = preview->label1(i).twips();
        const QPoint p = px({r.left + r.width / 2, r.top + r.height / 2});
        return mid(p.x(), p.y());
    }
    TwipsPoint inPicture() const { return mid(300, 40); }
    // The main window in front, a right-click at `t`, and the dialog it opened answered by the
    // test's dialogs.
    frmProperty* rightClick(TwipsPoint t)
    {
        if (!activate()) {
            return nullptr;
        }
        move(t);
        QTest::mousePress(preview, Qt::RightButton, {}, px(t));
        QTest::mouseRelease(preview, Qt::RightButton, {}, px(t));
        frmProperty* d = w->propertyDialog();
        if (d) {
            d->setCommonDialogs(dialogs);
            if (!QTest::qWaitForWindowExposed(d)) {
                return nullptr;
            }
        }
        return d;
    }
    frmProperty* openString(int i) { return rightClick(inLabel(i)); }
    frmProperty* openPicture() { return rightClick(inPicture()); }
    frmProperty* openLine(int i) { return rightClick(OnLine[i]); }
    QStringList log() const { return s.read(QStringLiteral("Debug.txt")); }
};

QLineEdit* box(QWidget* d, int i)
{
    return child<QLineEdit>(d, QStringLiteral("txtInput(%1)").arg(i).toUtf8().constData());
}

void click(QWidget* d, const char* name)
{
    auto* b = child<QAbstractButton>(d, name);
    QVERIFY2(b && b->isVisible(), name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// The pixels of a place in twips, in the dialog's scale.
QRect px(const QWidget& w, const QRectF& twips)
{
    return pomelda::toPixels(pomelda::scaleOf(w), twips);
}

// The pixels below the main window's outer corner at which the dialog stands for an item.
QPoint below(const frmMain& w, double left, double top)
{
    return w.pos() + QPoint(qRound(left / 15), qRound(top / 15));
}

// A string's row of 縦書き and 縦中横 between Rich1 and the frame, with the gap below it.
constexpr double VerticalRow = 255 + 100;

pomelda::StrItem strRec(Desk& d, int i)
{
    return d.st().DataStr[static_cast<size_t>(i)];
}
pomelda::LinItem linRec(Desk& d, int i)
{
    return d.st().DataLin[static_cast<size_t>(i)];
}

}  // namespace

class TestProperty : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void layoutForEachKind_data();
    void layoutForEachKind();
    void rich1FollowsTheItemsFont();
    void commitAppliesEachKind();
    void lineLengths_data();
    void lineLengths();
    void theCloseCheck();
    void thicknessAndItsSpinner();
    void keyboard();
    void keyboardEntryOvertypes();
    void typedNumbers();
    void fontDialog();
    void colourDialog();
    void colourDialogOpensOnTheItemsColour();
    void pictureDialog();
    void pictureDialogShowsEveryPicture();
    void captionHoldsOneLine();
    void longTextIsRefusedWhole();
    void unplaceableEntriesAreRefused_data();
    void unplaceableEntriesAreRefused();
    void copyAndDelete();
    void emptiedStringShowsAPlaceholder();
    void boundToItsItem();
    void alignmentMenuBelowTheButton();
    void defaultPointerOverTheDialog();
    void verticalString();
    void screenshots();
    void verticalScreenshot();
};

void TestProperty::initTestCase()
{
    pomelda::installJapaneseFonts();
}

void TestProperty::layoutForEachKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<double>("rowTop");
    QTest::newRow("string") << 0 << QStringList{"中止", "位置揃え", "色変更", "削 除", "確 定"}
                            << QStringList{"framAdjust"} << -1.0;
    QTest::newRow("picture") << 1 << QStringList{"中止", "画像変更", "削 除", "確 定"} << QStringList{"framAdjust"}
                             << 985.0;
    QTest::newRow("line") << 2 << QStringList{"中止", "コピー", "色変更", "削 除", "確 定"}
                          << QStringList{"framAdjust", "framLen", "framWidth"} << 2535.0;
}

// Each kind shows its frames and its button row, at the Part's places, below its item.
void TestProperty::layoutForEachKind()
{
    QFETCH(int, kind);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, frames);
    QFETCH(double, rowTop);
    Desk d;
    QVERIFY(d.open());
    frmProperty* p = kind == 0 ? d.openString(0) : kind == 1 ? d.openPicture() : d.openLine(0);
    QVERIFY(p);
    QCOMPARE(p->item().kind, ItemType(kind));
    QCOMPARE(p->item().index, 0);
    QCOMPARE(p->windowTitle(), QStringLiteral("設定変更"));
    QVERIFY(!p->isModal());
    QVERIFY(p->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(box(p, 0)->text(), QStringLiteral("0"));
    QCOMPARE(box(p, 1)->text(), QStringLiteral("0"));

    // The button row, left to right, and the frames shown.
    QList<QPushButton*> row;
    for (QPushButton* b : p->findChildren<QPushButton*>()) {
        if (b->isVisible() && b->parentWidget() == p && b->objectName() != QLatin1String("cmdFont")) {
            row << b;
        }
    }
    std::sort(row.begin(), row.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    QStringList captions;
    for (QPushButton* b : row) {
        captions << b->text();
    }
    QCOMPARE(captions, buttons);
    QStringList shown;
    for (const char* f : {"framAdjust", "framLen", "framWidth"}) {
        if (child(p, f)->isVisible()) {
            shown << QLatin1String(f);
        }
    }
    QCOMPARE(shown, frames);
    QCOMPARE(child(p, "Rich1")->isVisible(), kind == 0);
    QCOMPARE(child(p, "cmdFont")->isVisible(), kind == 0);

    // The places: the frames one gap below each other, the row one gap below the last frame, the
    // client area one gap below the row.
    const frmMain& w = *d.w;
    double top = 0;
    if (kind == 0) {
        QFont measure = pomelda::uiFont();
        measure.setPointSizeF(10);
        const double row = QFontMetricsF(measure, p).height() * 15 + 100 + 100;
        QCOMPARE(child(p, "chkVertical")->geometry(), px(*p, {240, row, 1095, 255}));
        QCOMPARE(child(p, "chkUprightNumbers")->geometry(), px(*p, {1440, row, 1095, 255}));
        top = row + VerticalRow;
        rowTop = top + 885 + 100;
    }
    QCOMPARE(child(p, "chkVertical")->isVisible(), kind == 0);
    QCOMPARE(child(p, "chkUprightNumbers")->isVisible(), kind == 0);
    QCOMPARE(child(p, "framAdjust")->geometry(), px(*p, {240, top, 5295, 885}));
    if (kind == 2) {
        QCOMPARE(child(p, "framLen")->geometry(), px(*p, {240, 985, 5295, 735}));
        QCOMPARE(child(p, "framWidth")->geometry(), px(*p, {240, 1820, 5295, 615}));
    }
    for (const auto& [name, left] : {std::pair{"cmdQuit", 0},
                                     {"cmdCopy", 960},
                                     {"cmdOrder", 1920},
                                     {"cmdChgColor", 2880},
                                     {"cmdDel", 3840},
                                     {"cmdCommit", 4800}}) {
        QCOMPARE(child(p, name)->geometry(), px(*p, {double(left), rowTop, 975, 375}));
    }
    QCOMPARE(p->size(), px(*p, {0, 0, 5775, rowTop + 375 + 100}).size());

    // Below the item, from the main window's outer corner.
    if (kind == 0) {
        const pomelda::LabelRef l = d.preview->label1(0);
        QCOMPARE(p->pos(), below(w, l.leftTwips(), l.topTwips() + l.heightTwips() + 400));
        QCOMPARE(child<QLineEdit>(p, "Rich1")->text(), QStringLiteral("山田 花子"));
        QTRY_COMPARE(QApplication::focusWidget(), child(p, "Rich1"));
    } else if (kind == 1) {
        QCOMPARE(p->pos(), below(w, PictureBox.left, PictureBox.top + PictureBox.height + 300));
    } else {
        QCOMPARE(p->pos(), below(w, 200, 900 + 400));
        QCOMPARE(box(p, 2)->text(), QStringLiteral("0"));
        QCOMPARE(box(p, 3)->text(), QStringLiteral("1"));
        QCOMPARE(child<QLabel>(p, "lblWidth(1)")->text(), QStringLiteral("1"));
        QVERIFY(child<QRadioButton>(p, "optLen(0)")->isChecked());
        QVERIFY(!child(p, "lblSecret")->isVisible());
        QCOMPARE(box(p, 3)->maxLength(), 2);
        for (const auto& [name, place] : {std::pair{"txtInput(2)", QRectF(1800, 240, 615, 270)},
                                          {"fraLen2", QRectF(2760, 120, 1575, 495)},
                                          {"txtInput(3)", QRectF(3120, 210, 735, 270)},
                                          {"imgUp", QRectF(3840, 150, 285, 195)},
                                          {"imgDown", QRectF(3840, 360, 285, 195)}}) {
            QCOMPARE(child(p, name)->geometry(), px(*p, place));
        }
    }
    for (const auto& [name, place] :
         {std::pair{"txtInput(0)", QRectF(1440, 240, 615, 270)}, {"txtInput(1)", QRectF(3120, 240, 615, 270)}}) {
        QCOMPARE(child(p, name)->geometry(), px(*p, place));
    }
    QCOMPARE(child<QLabel>(p, "lblMsg")->text(), QStringLiteral("逆方向の場合はマイナスの数値を入力してください"));

    // Every control has a name a screen reader can say.
    for (QWidget* c : p->findChildren<QWidget*>()) {
        QString name = c->accessibleName();
        if (auto* b = qobject_cast<QAbstractButton*>(c); b && name.isEmpty()) {
            name = b->text();
        }
        if (auto* g = qobject_cast<QGroupBox*>(c); g && name.isEmpty()) {
            name = g->title();
        }
        if (auto* l = qobject_cast<QLabel*>(c); l && name.isEmpty()) {
            name = l->text();
        }
        if (qobject_cast<QAbstractButton*>(c) || qobject_cast<QLineEdit*>(c) || qobject_cast<QGroupBox*>(c)) {
            QVERIFY2(!name.isEmpty(), qPrintable(c->objectName()));
        }
    }
}

// Rich1 is one line of the item's size high, and pushes the frame, the row and the dialog down.
void TestProperty::rich1FollowsTheItemsFont()
{
    Desk d;
    QVERIFY(d.open());
    frmProperty* small = d.openString(0);
    QVERIFY(small);
    const int smallHeight = small->height();
    QVERIFY(small->closeChecked());
    frmProperty* large = d.openString(1);
    QVERIFY(large);
    auto* rich1 = child<QLineEdit>(large, "Rich1");
    QFont measure = pomelda::uiFont();
    measure.setPointSizeF(24);
    const double height = QFontMetricsF(measure, large).height() * 15 + 100;
    QCOMPARE(rich1->geometry(), px(*large, {240, 0, 4335, height}));
    QCOMPARE(child(large, "framAdjust")->geometry(), px(*large, {240, height + 100 + VerticalRow, 5295, 885}));
    QVERIFY(large->height() > smallHeight + 10);
    // The text box shows the item's own font and colour.
    QCOMPARE(rich1->font().pointSizeF(), 24.0);
    QCOMPARE(rich1->font().family(), pomelda::itemFont(strRec(d, 1)).family());
    QCOMPARE(rich1->palette().color(QPalette::Text), QColor(255, 0, 0));
    QCOMPARE(large->pos(), below(*d.w, d.preview->label1(1).leftTwips(),
                                 d.preview->label1(1).topTwips() + d.preview->label1(1).heightTwips() + 400));
}

// 確定 moves each kind in its own unit, takes a string's text and a line's thickness, shows the
// item on the card at once, marks the layout changed, closes, and is one step of undo.
void TestProperty::commitAppliesEachKind()
{
    Desk d;
    QVERIFY(d.open());
    auto& st = d.st();

    // A string: 2 mm left, 3 mm down, a new text.
    const pomelda::StrItem before = strRec(d, 0);
    QPointer<frmProperty> p = d.openString(0);
    QVERIFY(p);
    box(p, 0)->setText(QStringLiteral("-2"));
    box(p, 1)->setText(QStringLiteral("3"));
    child<QLineEdit>(p, "Rich1")->setText(QStringLiteral("山田 太郎 様"));
    click(p, "cmdCommit");
    QTRY_VERIFY(!p);
    pomelda::StrItem s = strRec(d, 0);
    QCOMPARE(s.Left, before.Left - 2);
    QCOMPARE(s.Top, before.Top + 3);
    QCOMPARE(s.Caption, std::string("山田 太郎 様"));
    QCOMPARE(s.FontSize, int16_t(10));
    const pomelda::LabelRef label = d.preview->label1(0);
    QCOMPARE(label.text(), QStringLiteral("山田 太郎 様"));
    QCOMPARE(label.leftTwips(), 200 + s.Left * TwipPerMm);
    QCOMPARE(label.topTwips(), 100 + s.Top * TwipPerMm);
    QCOMPARE(s.Width, label.widthTwips() / TwipPerMm);
    QCOMPARE(st.flgChange, int16_t(1));
    d.editor().undo();
    QVERIFY(strRec(d, 0) == before);
    QCOMPARE(st.flgChange, int16_t(0));
    QVERIFY(!d.editor().canUndo());

    // A picture: -113.4 and +170.1 twips; its size stays.
    p = d.openPicture();
    QVERIFY(p);
    box(p, 0)->setText(QStringLiteral("-2"));
    box(p, 1)->setText(QStringLiteral("3"));
    click(p, "cmdCommit");
    QTRY_VERIFY(!p);
    const pomelda::PicItem& pr = st.DataPic[0];
    const TwipsRect moved{PictureBox.left - 2 * TwipPerMm, PictureBox.top + 3 * TwipPerMm, 600, 600};
    QCOMPARE((TwipsRect{pr.Left, pr.Top, pr.Width, pr.Height}), moved);
    QCOMPARE(d.preview->pic1(0).twips(), moved);
    QCOMPARE(st.flgChange, int16_t(1));
    d.editor().undo();
    QCOMPARE((TwipsRect{st.DataPic[0].Left, st.DataPic[0].Top, 600, 600}), PictureBox);

    // A line: moved, 5 mm longer, 3 thick; the card's line follows.
    p = d.openLine(0);
    QVERIFY(p);
    box(p, 0)->setText(QStringLiteral("1"));
    box(p, 2)->setText(QStringLiteral("5"));
    box(p, 3)->setText(QStringLiteral("3"));
    click(p, "cmdCommit");
    QTRY_VERIFY(!p);
    pomelda::LinItem l = linRec(d, 0);
    QCOMPARE(l.x1, 200 + TwipPerMm);
    QCOMPARE(l.x2, 200 + TwipPerMm);
    QCOMPARE(l.y1, 900.0f);
    QCOMPARE(l.y2, 316.5f);
    QCOMPARE(l.Width, int16_t(3));
    const pomelda::LineRef e = d.preview->lin1(0);
    QCOMPARE(e.p2(), (TwipsPoint{l.x2, l.y2}));
    QCOMPARE(e.width(), 3);
    d.editor().undo();
    l = linRec(d, 0);
    QCOMPARE((TwipsPoint{l.x2, l.y2}), (TwipsPoint{200, 600}));
    QCOMPARE(l.Width, int16_t(1));
    QVERIFY(!d.editor().canUndo());
    QCOMPARE(st.flgChange, int16_t(0));
}

void TestProperty::lineLengths_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("longer");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QPointF>("end");
    QTest::newRow("vertical, longer") << 0 << true << "5" << QPointF(200, 316.5);
    QTest::newRow("vertical, shorter") << 0 << false << "5" << QPointF(200, 883.5);
    QTest::newRow("horizontal, longer") << 1 << true << "10" << QPointF(3567, 3000);
    QTest::newRow("oblique, longer") << 2 << true << "10" << QPointF(740.2, 953.6);
    QTest::newRow("a single point, longer") << 3 << true << "5" << QPointF(600, 2783.5);
}

// The Part's numbers, through the dialog's boxes and option buttons.
void TestProperty::lineLengths()
{
    QFETCH(int, line);
    QFETCH(bool, longer);
    QFETCH(QString, length);
    QFETCH(QPointF, end);
    Desk d;
    QVERIFY(d.open());
    const pomelda::LinItem before = linRec(d, line);
    QPointer<frmProperty> p = d.openLine(line);
    QVERIFY(p);
    QCOMPARE(p->item().index, line);
    box(p, 2)->setText(length);
    if (!longer) {
        QTest::mouseClick(child<QRadioButton>(p, "optLen(1)"), Qt::LeftButton);
        QVERIFY(child<QRadioButton>(p, "optLen(1)")->isChecked());
    }
    click(p, "cmdCommit");
    QTRY_VERIFY(!p);
    const pomelda::LinItem l = linRec(d, line);
    QCOMPARE(l.x1, before.x1);
    QCOMPARE(l.y1, before.y1);
    QVERIFY2(std::fabs(l.x2 - end.x()) < 0.001 && std::fabs(l.y2 - end.y()) < 0.001,
             qPrintable(QStringLiteral("(%1, %2)").arg(l.x2).arg(l.y2)));
    QCOMPARE(d.preview->lin1(line).p2(), (TwipsPoint{l.x2, l.y2}));
}

// A position box without a number refuses every way of closing, and 確定 then applies nothing;
// once corrected, one 確定 moves the item once.
void TestProperty::theCloseCheck()
{
    Desk d;
    QVERIFY(d.open());
    auto& st = d.st();
    const pomelda::StrItem before = strRec(d, 0);
    QPointer<frmProperty> p = d.openString(0);
    QVERIFY(p);
    box(p, 0)->setText(QStringLiteral("4"));
    box(p, 1)->setText(QString());
    child<QLineEdit>(p, "Rich1")->setText(QStringLiteral("変えた"));
    const auto refused = [&](const std::function<void()>& how, int boxAtFault) {
        d.s.ui.messages.clear();
        how();
        QCoreApplication::processEvents();
        QVERIFY(p);
        QVERIFY(p->isVisible());
        QCOMPARE(d.s.ui.messages, std::vector<std::string>{"入力が不正です"});
        QTRY_COMPARE(QApplication::focusWidget(), box(p, boxAtFault));
    };
    refused([&] { click(p, "cmdQuit"); }, 1);
    refused([&] { p->close(); }, 1);
    refused([&] { QVERIFY(!p->closeChecked()); }, 1);
    refused([&] { click(p, "cmdCommit"); }, 1);
    refused([&] { click(p, "cmdDel"); }, 1);
    box(p, 0)->setText(QStringLiteral("abc"));
    box(p, 1)->setText(QStringLiteral("0"));
    refused([&] { click(p, "cmdCommit"); }, 0);
    // Nothing was applied by the refused tries.
    QVERIFY(strRec(d, 0) == before);
    QCOMPARE(st.flgChange, int16_t(0));
    QVERIFY(!d.editor().canUndo());

    box(p, 0)->setText(QStringLiteral("4"));
    d.s.ui.messages.clear();
    click(p, "cmdCommit");
    QTRY_VERIFY(!p);
    QVERIFY(d.s.ui.messages.empty());
    QCOMPARE(strRec(d, 0).Left, before.Left + 4);
    QCOMPARE(strRec(d, 0).Caption, std::string("変えた"));

    // The same for a line's copy: no copy is left behind by a refused close.
    p = d.openLine(1);
    QVERIFY(p);
    box(p, 0)->setText(QString());
    const int16_t lines = st.NumLin;
    refused([&] { click(p, "cmdCopy"); }, 0);
    QCOMPARE(st.NumLin, lines);
}

// The spinner keeps 1 to 99; a thickness typed beyond them is refused with a message when 確定
// is pressed, and nothing is applied.
void TestProperty::thicknessAndItsSpinner()
{
    Desk d;
    QVERIFY(d.open());
    QPointer<frmProperty> p = d.openLine(1);
    QVERIFY(p);
    QLineEdit* width = box(p, 3);
    QCOMPARE(width->text(), QStringLiteral("2"));
    struct Spin {
        const char* text;
        const char* button;
        const char* after;
    } spins[] = {
        {"99", "imgUp", "99"}, {"1", "imgDown", "1"}, {"ab", "imgUp", "1"},  {"ab", "imgDown", "ab"},
        {"5", "imgUp", "6"},   {"5", "imgDown", "4"}, {"98", "imgUp", "99"}, {"2", "imgDown", "1"},
    };
    for (const Spin& s : spins) {
        width->setText(QLatin1String(s.text));
        QTest::mouseClick(child<QToolButton>(p, s.button), Qt::LeftButton);
        QCOMPARE(width->text(), QLatin1String(s.after));
    }

    const pomelda::LinItem before = linRec(d, 1);
    for (const char* bad : {"0", "-1", "", "x"}) {
        d.s.ui.messages.clear();
        width->setText(QLatin1String(bad));
        box(p, 0)->setText(QStringLiteral("3"));
        click(p, "cmdCommit");
        QVERIFY(p);
        QCOMPARE(d.s.ui.messages, std::vector<std::string>{"太さは1から99までの数値を入力してください"});
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(width));
        QVERIFY(linRec(d, 1) == before);
        QCOMPARE(d.preview->lin1(1).width(), 2);
    }
    width->setText(QStringLiteral("99"));
    click(p, "cmdCommit");
    QTRY_VERIFY(!p);
    QCOMPARE(linRec(d, 1).Width, int16_t(99));
    QCOMPARE(d.preview->lin1(1).width(), 99);
}

// Enter and the arrows move between the boxes, the boxes overtype, and Shift shows a line's
// current length while it is held.
void TestProperty::keyboard()
{
    Desk d;
    QVERIFY(d.open());
    QPointer<frmProperty> p = d.openLine(2);
    QVERIFY(p);
    const auto focusAfter = [&](int from, Qt::Key key) {
        box(p, from)->setFocus();
        QTest::keyClick(box(p, from), key);
        for (int i = 0; i < 4; ++i) {
            if (QApplication::focusWidget() == box(p, i)) {
                return i;
            }
        }
        return -1;
    };
    QTRY_VERIFY(p->isActiveWindow());
    struct Move {
        int from;
        Qt::Key key;
        int to;
    } moves[] = {
        {0, Qt::Key_Return, 1}, {1, Qt::Key_Return, 0}, {2, Qt::Key_Enter, 1}, {3, Qt::Key_Return, 0},
        {0, Qt::Key_Down, 1},   {1, Qt::Key_Down, 2},   {2, Qt::Key_Down, 3},  {3, Qt::Key_Down, 0},
        {0, Qt::Key_Up, 3},     {3, Qt::Key_Up, 2},     {2, Qt::Key_Up, 1},    {1, Qt::Key_Up, 0},
    };
    for (const Move& m : moves) {
        QCOMPARE(focusAfter(m.from, m.key), m.to);
    }

    // Overtype: the character after the caret is replaced; at the end it is appended.
    QLineEdit* b = box(p, 0);
    b->setFocus();
    b->setText(QStringLiteral("12"));
    b->setCursorPosition(0);
    QTest::keyClicks(b, QStringLiteral("3"));
    QCOMPARE(b->text(), QStringLiteral("32"));
    b->setCursorPosition(2);
    QTest::keyClicks(b, QStringLiteral("5"));
    QCOMPARE(b->text(), QStringLiteral("325"));
    b->setSelection(0, 3);
    QTest::keyClicks(b, QStringLiteral("7"));
    QCOMPARE(b->text(), QStringLiteral("7"));
    QTest::keyClick(b, Qt::Key_Backspace);
    QCOMPARE(b->text(), QString());
    QLineEdit* w = box(p, 3);
    w->setText(QStringLiteral("12"));
    w->setFocus();
    w->setCursorPosition(1);
    QTest::keyClicks(w, QStringLiteral("9"));
    QCOMPARE(w->text(), QStringLiteral("19"));

    // Shift shows the length of the oblique line, 500 twips.
    auto* secret = child<QLabel>(p, "lblSecret");
    QTest::keyPress(w, Qt::Key_Shift);
    QVERIFY(secret->isVisible());
    QCOMPARE(secret->text(), QString::fromStdString(pomelda::fmtGeneral(500 / TwipPerMm)));
    QTest::keyRelease(w, Qt::Key_Shift);
    QVERIFY(!secret->isVisible());
    b->setText(QStringLiteral("0"));
    QVERIFY(p->closeChecked());

    // A string: Enter in Rich1 goes to the first box; the arrows pass over the hidden boxes.
    p = d.openString(0);
    QVERIFY(p);
    QTRY_COMPARE(QApplication::focusWidget(), child(p, "Rich1"));
    QTest::keyClick(child(p, "Rich1"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), box(p, 0));
    QCOMPARE(focusAfter(1, Qt::Key_Down), 0);
    QCOMPARE(focusAfter(0, Qt::Key_Up), 1);
}

// Enter and the arrows bring the caret to the start of the box they move to, with nothing
// selected: typing -2 over the "0" gives -2, not 0-2.
void TestProperty::keyboardEntryOvertypes()
{
    Desk d;
    QVERIFY(d.open());
    const pomelda::StrItem before = strRec(d, 0);
    QPointer<frmProperty> p = d.openString(0);
    QVERIFY(p);
    QTRY_COMPARE(QApplication::focusWidget(), child(p, "Rich1"));
    QTest::keyClick(child(p, "Rich1"), Qt::Key_Return);
    QTest::keyClicks(box(p, 0), QStringLiteral("-2"));
    QCOMPARE(box(p, 0)->text(), QStringLiteral("-2"));
    QTest::keyClick(box(p, 0), Qt::Key_Return);
    QTest::keyClicks(box(p, 1), QStringLiteral("3"));
    QCOMPARE(box(p, 1)->text(), QStringLiteral("3"));
    // Back by an arrow: the caret at the start again.
    QTest::keyClick(box(p, 1), Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), box(p, 0));
    QTest::keyClicks(box(p, 0), QStringLiteral("-"));
    QCOMPARE(box(p, 0)->text(), QStringLiteral("-2"));
    click(p, "cmdCommit");
    QTRY_VERIFY(!p);
    QVERIFY(d.s.ui.messages.empty());
    QCOMPARE(strRec(d, 0).Left, before.Left - 2);
    QCOMPARE(strRec(d, 0).Top, before.Top + 3);

    // A line opens with the focus in its first box, the caret at its start; down through all
    // four boxes, the thickness "1" typed over with 3.
    p = d.openLine(0);
    QVERIFY(p);
    QTRY_VERIFY(p->isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), box(p, 0));
    QTest::keyClicks(box(p, 0), QStringLiteral("-1"));
    QCOMPARE(box(p, 0)->text(), QStringLiteral("-1"));
    QTest::keyClick(box(p, 0), Qt::Key_Down);
    QTest::keyClick(box(p, 1), Qt::Key_Down);
    QTest::keyClicks(box(p, 2), QStringLiteral("5"));
    QTest::keyClick(box(p, 2), Qt::Key_Down);
    QTest::keyClicks(box(p, 3), QStringLiteral("3"));
    QCOMPARE(box(p, 2)->text(), QStringLiteral("5"));
    QCOMPARE(box(p, 3)->text(), QStringLiteral("3"));
    click(p, "cmdCommit");
    QTRY_VERIFY(!p);
    QCOMPARE(linRec(d, 0).x1, 200 - TwipPerMm);
    QCOMPARE(linRec(d, 0).y2, 316.5f);
    QCOMPARE(linRec(d, 0).Width, int16_t(3));
}

// Numbers as the input method gives them, and blanks around them: every box reads them.
void TestProperty::typedNumbers()
{
    Desk d;
    QVERIFY(d.open());
    const auto typeIn = [](QLineEdit* b, const QString& text) {
        pomelda::test::typeOver(b, text);
        QCOMPARE(b->text(), text);
    };
    QPointer<frmProperty> p = d.openLine(0);
    QVERIFY(p);
    QTRY_VERIFY(p->isActiveWindow());
    typeIn(box(p, 0), QStringLiteral("－２"));
    typeIn(box(p, 1), QStringLiteral("３ "));
    typeIn(box(p, 2), QStringLiteral("　２。５"));
    typeIn(box(p, 3), QStringLiteral("４"));
    click(p, "cmdCommit");
    QTRY_VERIFY(!p);
    QVERIFY(d.s.ui.messages.empty());
    const pomelda::LinItem l = linRec(d, 0);
    QCOMPARE(l.x1, 200 - 2 * TwipPerMm);
    QCOMPARE(l.y1, 900 + 3 * TwipPerMm);
    QCOMPARE(l.y2, 600 + 3 * TwipPerMm - 2.5f * TwipPerMm);
    QCOMPARE(l.Width, int16_t(4));

    // ▲ counts on from a full-width thickness.
    p = d.openLine(1);
    QVERIFY(p);
    QTRY_VERIFY(p->isActiveWindow());
    typeIn(box(p, 3), QStringLiteral("９"));
    click(p, "imgUp");
    QCOMPARE(box(p, 3)->text(), QStringLiteral("10"));
    click(p, "cmdQuit");
    QTRY_VERIFY(!p);
}

// フォント stores the typed text, presets the dialog with the item's recorded font every time,
// shows a chosen font in the text box, and 確定 stores it with the size rounded; a cancel
// changes nothing more.
void TestProperty::fontDialog()
{
    Desk d;
    QVERIFY(d.open());
    auto& st = d.st();
    QPointer<frmProperty> p = d.openString(0);
    QVERIFY(p);
    auto* rich1 = child<QLineEdit>(p, "Rich1");
    rich1->setText(QStringLiteral("打ち直した"));
    click(p, "cmdFont");
    QCOMPARE(d.dialogs.fontPresets.size(), 1);
    QCOMPARE(d.dialogs.fontPresets[0].pointSizeF(), 10.0);
    QCOMPARE(strRec(d, 0).Caption, std::string("打ち直した"));
    QCOMPARE(strRec(d, 0).FontSize, int16_t(10));
    QCOMPARE(rich1->font().pointSizeF(), 10.0);
    QCOMPARE(d.preview->label1(0).text(), QStringLiteral("打ち直した"));
    QCOMPARE(st.flgChange, int16_t(1));

    QFont chosen(QStringLiteral("IPAMincho"));
    chosen.setPointSizeF(10.5);
    chosen.setBold(true);
    chosen.setUnderline(true);
    d.dialogs.font = chosen;
    const int before = p->height();
    click(p, "cmdFont");
    QCOMPARE(rich1->font(), chosen);
    QCOMPARE(rich1->text(), QStringLiteral("打ち直した"));
    // One line of the chosen font high, the frame and the row below it.
    chosen.setPointSizeF(30);
    d.dialogs.font = chosen;
    click(p, "cmdFont");
    const double height = QFontMetricsF(chosen, p).height() * 15 + 100;
    QCOMPARE(rich1->geometry(), px(*p, {240, 0, 4335, height}));
    QCOMPARE(child(p, "framAdjust")->geometry(), px(*p, {240, height + 100 + VerticalRow, 5295, 885}));
    QVERIFY(p->height() > before);
    // Preset with the record's font, not with the one chosen the time before.
    QCOMPARE(d.dialogs.fontPresets.size(), 3);
    QCOMPARE(d.dialogs.fontPresets[2].pointSizeF(), 10.0);
    QVERIFY(!d.dialogs.fontPresets[2].bold());
    QCOMPARE(strRec(d, 0).FontName, std::string("ＭＳ ゴシック"));
    chosen.setPointSizeF(11.5);
    d.dialogs.font = chosen;
    click(p, "cmdFont");
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rich1));
    click(p, "cmdCommit");
    QTRY_VERIFY(!p);
    const pomelda::StrItem s = strRec(d, 0);
    QCOMPARE(s.FontName, std::string("IPAMincho"));
    QCOMPARE(s.FontSize, int16_t(12));
    QCOMPARE(s.FontBold, int16_t(-1));
    QCOMPARE(s.FontItalic, int16_t(0));
    QCOMPARE(d.preview->label1(0).font().family(), QStringLiteral("IPAMincho"));

    // Chosen, then 中止: the font stays the item's.
    p = d.openString(1);
    QVERIFY(p);
    click(p, "cmdFont");
    click(p, "cmdQuit");
    QTRY_VERIFY(!p);
    QCOMPARE(strRec(d, 1).FontSize, int16_t(24));
    QCOMPARE(strRec(d, 1).FontName, std::string("ＭＳ ゴシック"));
}

// A colour is the item's at once: on the card, in the text box and in the record, with the
// dialog left open; a cancel changes nothing. The dialog opens on the item's own colour.
void TestProperty::colourDialog()
{
    Desk d;
    QVERIFY(d.open());
    auto& st = d.st();
    QPointer<frmProperty> p = d.openString(0);
    QVERIFY(p);
    click(p, "cmdChgColor");
    QCOMPARE(d.dialogs.colorPresets, QList<QColor>{QColor(Qt::black)});
    QCOMPARE(strRec(d, 0).Color, 0);
    QVERIFY(!d.editor().canUndo());
    d.dialogs.color = QColor(10, 20, 30);
    click(p, "cmdChgColor");
    QVERIFY(p && p->isVisible());
    QCOMPARE(strRec(d, 0).Color, 10 + 256 * 20 + 65536 * 30);
    QCOMPARE(d.preview->label1(0).color(), QColor(10, 20, 30));
    QCOMPARE(child<QLineEdit>(p, "Rich1")->palette().color(QPalette::Text), QColor(10, 20, 30));
    QCOMPARE(st.flgChange, int16_t(1));
    // The next opening starts from the colour chosen.
    d.dialogs.color.reset();
    click(p, "cmdChgColor");
    QCOMPARE(d.dialogs.colorPresets.last(), QColor(10, 20, 30));
    // 中止 keeps it; undo takes it back.
    click(p, "cmdQuit");
    QTRY_VERIFY(!p);
    QCOMPARE(strRec(d, 0).Color, 10 + 256 * 20 + 65536 * 30);
    d.editor().undo();
    QCOMPARE(strRec(d, 0).Color, 0);
    QCOMPARE(st.flgChange, int16_t(0));

    p = d.openLine(1);
    QVERIFY(p);
    d.dialogs.color = QColor(0, 128, 0);
    click(p, "cmdChgColor");
    QCOMPARE(d.dialogs.colorPresets.last(), QColor(255, 0, 0));
    QCOMPARE(linRec(d, 1).Color, 256 * 128);
    QCOMPARE(d.preview->lin1(1).color(), 256 * 128);
    QVERIFY(p && p->isVisible());
}

// The system's colour dialog as the user meets it: it shows the item's own colour, and OK at once
// leaves the item as it was, a red string red and a red line red.
void TestProperty::colourDialogOpensOnTheItemsColour()
{
    Desk d;
    QVERIFY(d.open());
    for (const bool isLine : {false, true}) {
        QPointer<frmProperty> p = isLine ? d.openLine(1) : d.openString(1);
        QVERIFY(p);
        p->setCommonDialogs(pomelda::CommonDialogs::system());
        QColor shown;
        pomelda::test::ModalAnswer ok([&](QDialog& dlg) {
            if (auto* c = qobject_cast<QColorDialog*>(&dlg)) {
                shown = c->currentColor();
            }
            auto* buttons = dlg.findChild<QDialogButtonBox*>();
            QVERIFY(buttons);
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        click(p, "cmdChgColor");
        QVERIFY(ok.acted());
        QCOMPARE(shown, QColor(255, 0, 0));
        if (isLine) {
            QCOMPARE(linRec(d, 1).Color, 255);
            QCOMPARE(d.preview->lin1(1).color(), 255);
        } else {
            QCOMPARE(strRec(d, 1).Color, 255);
            QCOMPARE(d.preview->label1(1).color(), QColor(255, 0, 0));
        }
        QVERIFY(!d.editor().canUndo());
        QVERIFY(p->closeChecked());
    }
}

// 画像変更 offers every picture format first, then the four filters of old, and opens outside the
// program's folder; a file that is no picture is named in a message and changes nothing; a
// picture is stretched to the item's box, becomes its file, and the dialog closes.
void TestProperty::pictureDialog()
{
    Desk d;
    QVERIFY(d.open());
    auto& st = d.st();
    QPointer<frmProperty> p = d.openPicture();
    QVERIFY(p);
    QCOMPARE(child<QPushButton>(p, "cmdChgColor")->text(), QStringLiteral("画像変更"));
    click(p, "cmdChgColor");
    QCOMPARE(
        d.dialogs.filters,
        (QStringList{"すべての画像 (*.bmp *.jpg *.jpeg *.png *.gif *.ico *.cur *.svg *.svgz *.tif *.tiff *.webp *.wmf)",
                     "画像 (*.bmp)", "画像(*.jpg)", "画像(*.wmf)", "全部 (*.*)"}));
    // Its picture lies in the program's folder, which is hidden: the dialog opens elsewhere.
    QVERIFY(QDir(d.dialogs.folder) != QDir(QString::fromStdString(st.folder)));
    QVERIFY(QDir(d.dialogs.folder).exists());
    QVERIFY(d.s.ui.messages.empty());
    QVERIFY(!d.editor().canUndo());

    // A file chosen, even one refused: the next dialog starts in its folder.
    QVERIFY(QDir(d.s.file(QString())).mkpath(QStringLiteral("chosen")));
    d.s.write(QStringLiteral("chosen/notes.bmp"), {"これは画像ではありません"});
    const QString notes = d.s.file(QStringLiteral("chosen/notes.bmp"));
    d.dialogs.file = notes;
    click(p, "cmdChgColor");
    d.dialogs.file.reset();
    click(p, "cmdChgColor");
    QCOMPARE(QDir(d.dialogs.folder), QDir(d.s.file(QStringLiteral("chosen"))));
    d.dialogs.file = notes;
    d.s.ui.messages.clear();
    click(p, "cmdChgColor");
    QCOMPARE(d.s.ui.messages, std::vector<std::string>{"画像として読み込めません(" + notes.toStdString() + ")"});
    QVERIFY(p && p->isVisible());
    QCOMPARE(st.DataPic[0].Name, std::string("red.png"));
    QCOMPARE(d.preview->pic1(0).picture().pixelColor(0, 0), QColor(Qt::red));

    QImage blue(40, 10, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const QString wide = d.s.file(QStringLiteral("wide.png"));
    QVERIFY(blue.save(wide));
    d.dialogs.file = wide;
    QDir::setCurrent(QDir::tempPath());
    click(p, "cmdChgColor");
    QTRY_VERIFY(!p);
    QCOMPARE(st.DataPic[0].Name, wide.toStdString());
    QCOMPARE(d.preview->pic1(0).picture().pixelColor(0, 0), QColor(Qt::blue));
    QCOMPARE(d.preview->pic1(0).twips(), PictureBox);
    QCOMPARE(QDir::current(), QDir(QString::fromStdString(st.folder)));
    QCOMPARE(st.flgChange, int16_t(1));
    d.editor().undo();
    QCOMPARE(st.DataPic[0].Name, std::string("red.png"));
}

// The system's file dialog as the user meets it: opened in the folder of the item's picture, it
// lists the PNG and SVG logos there at once, under the first filter.
void TestProperty::pictureDialogShowsEveryPicture()
{
    Desk d;
    QVERIFY(d.open());
    QVERIFY(QDir(d.s.file(QString())).mkpath(QStringLiteral("logos")));
    QImage green(8, 8, QImage::Format_RGB32);
    green.fill(Qt::green);
    const QString logos = d.s.file(QStringLiteral("logos"));
    QVERIFY(green.save(logos + QStringLiteral("/old.png")));
    QVERIFY(green.save(logos + QStringLiteral("/logo.png")));
    d.s.write(
        QStringLiteral("logos/logo.svg"),
        {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><rect width=\"8\" height=\"8\"/></svg>"});
    d.s.write(QStringLiteral("logos/notes.txt"), {"メモ"});

    // The item shows a picture of that folder, chosen there.
    QPointer<frmProperty> p = d.openPicture();
    QVERIFY(p);
    d.dialogs.file = logos + QStringLiteral("/old.png");
    click(p, "cmdChgColor");
    QTRY_VERIFY(!p);
    p = d.openPicture();
    QVERIFY(p);
    p->setCommonDialogs(pomelda::CommonDialogs::system());
    QString folder;
    QString filter;
    QStringList filters;
    QStringList listed;
    pomelda::test::ModalAnswer look([&](QDialog& dlg) {
        auto* f = qobject_cast<QFileDialog*>(&dlg);
        QVERIFY(f);
        folder = f->directory().absolutePath();
        filters = f->nameFilters();
        filter = f->selectedNameFilter();
        auto* view = f->findChild<QListView*>(QStringLiteral("listView"));
        QVERIFY(view);
        const auto names = [view] {
            QStringList out;
            const QModelIndex root = view->rootIndex();
            for (int r = 0; r < view->model()->rowCount(root); ++r) {
                const QModelIndex i = view->model()->index(r, 0, root);
                if (i.flags() & Qt::ItemIsEnabled) {
                    out << i.data().toString();
                }
            }
            out.sort();
            return out;
        };
        (void)QTest::qWaitFor([&] { return names().size() >= 3; }, 30000);
        listed = names();
    });
    click(p, "cmdChgColor");
    QVERIFY(look.acted());
    QCOMPARE(QDir(folder), QDir(logos));
    QCOMPARE(filter, filters.value(0));
    QVERIFY2(filter.startsWith(QStringLiteral("すべての画像")), qPrintable(filter));
    QCOMPARE(listed, (QStringList{"logo.png", "logo.svg", "old.png"}));
    QVERIFY(p && p->isVisible());
    QCOMPARE(d.st().DataPic[0].Name, (logos + QStringLiteral("/old.png")).toStdString());
}

// Pasting a text of several lines: 確定 (and フォント) make every line break one space, so that the
// saved layout holds the caption on its own line and keys of the text never become the sheet's.
void TestProperty::captionHoldsOneLine()
{
    for (const char* lineBreak : {"\n", "\r\n", "\r"}) {
        Desk d;
        QVERIFY(d.open());
        QPointer<frmProperty> p = d.openString(0);
        QVERIFY(p);
        auto* rich1 = child<QLineEdit>(p, "Rich1");
        QApplication::clipboard()->setText(QStringLiteral("株式会社サンプル") + QLatin1String(lineBreak) +
                                           QStringLiteral("上余白=99"));
        QTest::keyClick(rich1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(rich1, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(rich1->text().contains(QLatin1String(lineBreak)));
        click(p, "cmdCommit");
        QTRY_VERIFY(!p);
        QCOMPARE(strRec(d, 0).Caption, std::string("株式会社サンプル 上余白=99"));
        QCOMPARE(d.preview->label1(0).text(), QStringLiteral("株式会社サンプル 上余白=99"));

        d.s.find<QAction>(QStringLiteral("miOverWrite"))->trigger();
        QCOMPARE(d.st().flgChange, int16_t(0));
        const QStringList file = d.s.read(QStringLiteral("Card.qrn"));
        QVERIFY(file.contains(QStringLiteral("文字列1内容=株式会社サンプル 上余白=99")));
        QVERIFY(!file.contains(QStringLiteral("上余白=99")));
        QVERIFY(file.contains(QStringLiteral("上余白=10")));

        // フォント stores the typed text as one line too.
        p = d.openString(1);
        QVERIFY(p);
        rich1 = child<QLineEdit>(p, "Rich1");
        QTest::keyClick(rich1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(rich1, Qt::Key_V, Qt::ControlModifier);
        click(p, "cmdFont");
        QCOMPARE(strRec(d, 1).Caption, std::string("株式会社サンプル 上余白=99"));
        QCOMPARE(rich1->text(), QStringLiteral("株式会社サンプル 上余白=99"));
    }
}

// A text of more than 32,767 characters is neither cut by the text box nor by 確定: the box holds
// it whole, 確定 says it is too long and applies nothing, and the item keeps its own text.
void TestProperty::longTextIsRefusedWhole()
{
    Desk d;
    d.more = str(3, QString(40000, u'a'), {"左余白=5", "上余白=40"});
    QVERIFY(d.open());
    const pomelda::StrItem before = strRec(d, 2);
    QCOMPARE(before.Caption.size(), size_t(40000));
    const TwipsRect& r = d.preview->label1(2).twips();
    QPointer<frmProperty> p =
        d.rightClick(mid(static_cast<int>((r.left + 60) / 15), static_cast<int>((r.top + r.height / 2) / 15)));
    QVERIFY(p);
    QCOMPARE(p->item().index, 2);
    auto* rich1 = child<QLineEdit>(p, "Rich1");
    QCOMPARE(rich1->text().size(), 40000);
    QTest::keyClicks(box(p, 0), QStringLiteral("1"));
    click(p, "cmdCommit");
    QCOMPARE(d.s.ui.messages, std::vector<std::string>{"文字列が長すぎます（40000文字）。32767文字以内にしてください"});
    QVERIFY(p && p->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rich1));
    QVERIFY(strRec(d, 2) == before);
    QVERIFY(!d.editor().canUndo());
    // フォント refuses it the same way, before the font dialog opens.
    d.s.ui.messages.clear();
    click(p, "cmdFont");
    QCOMPARE(d.s.ui.messages.size(), size_t(1));
    QVERIFY(d.dialogs.fontPresets.isEmpty());
    QVERIFY(strRec(d, 2) == before);

    // Pasted over, one character more is refused; 32,767 are taken whole.
    const auto paste = [&](int n) {
        QApplication::clipboard()->setText(QString(n, u'b'));
        QTest::keyClick(rich1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(rich1, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(rich1->text().size(), n);
    };
    paste(32768);
    d.s.ui.messages.clear();
    click(p, "cmdCommit");
    QCOMPARE(d.s.ui.messages, std::vector<std::string>{"文字列が長すぎます（32768文字）。32767文字以内にしてください"});
    QVERIFY(strRec(d, 2) == before);
    paste(32767);
    click(p, "cmdCommit");
    QTRY_VERIFY(!p);
    QCOMPARE(strRec(d, 2).Caption, std::string(32767, 'b'));
    QCOMPARE(strRec(d, 2).Left, before.Left + 1);
}

void TestProperty::unplaceableEntriesAreRefused_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("text");
    QTest::newRow("a picture's 右へ") << 1 << 0 << 0 << "1e38";
    QTest::newRow("a picture's 下へ") << 1 << 0 << 1 << "-1e38";
    QTest::newRow("a line's 右へ") << 2 << 1 << 0 << "1e38";
    QTest::newRow("a line's 下へ") << 2 << 0 << 1 << "-1e38";
    QTest::newRow("a vertical line's length") << 2 << 0 << 2 << "1e38";
    QTest::newRow("an oblique line's length") << 2 << 2 << 2 << "1e38";
    QTest::newRow("a single point's length") << 2 << 3 << 2 << "-1e38";
    QTest::newRow("a length beyond a single") << 2 << 1 << 2 << "1e39";
    QTest::newRow("a string's 右へ, on the card") << 0 << 0 << 0 << "1e37";
    QTest::newRow("a string's 下へ, on the card") << 0 << 0 << 1 << "1e37";
}

// A number that would put an item's place beyond what a coordinate holds is refused with
// 入力が不正です, the focus in its box, and nothing is applied.
void TestProperty::unplaceableEntriesAreRefused()
{
    QFETCH(int, kind);
    QFETCH(int, index);
    QFETCH(int, box);
    QFETCH(QString, text);
    Desk d;
    QVERIFY(d.open());
    const pomelda::Document before = d.st();
    QPointer<frmProperty> p = kind == 0 ? d.openString(index) : kind == 1 ? d.openPicture() : d.openLine(index);
    QVERIFY(p);
    QLineEdit* b = ::box(p, box);
    b->setFocus();
    b->selectAll();
    QTest::keyClicks(b, text);
    QCOMPARE(b->text(), text);
    click(p, "cmdCommit");
    QCOMPARE(d.s.ui.messages, std::vector<std::string>{"入力が不正です"});
    QVERIFY(p && p->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(b));
    QVERIFY(static_cast<const pomelda::Document&>(d.st()) == before);
    QVERIFY(!d.editor().canUndo());
    // Corrected, the item moves as asked.
    b->selectAll();
    QTest::keyClicks(b, QStringLiteral("1"));
    click(p, "cmdCommit");
    QTRY_VERIFY(!p);
    QVERIFY(d.editor().canUndo());
}

// コピー adds the line 200 twips lower without marking the layout; 削 除 deletes each kind, with
// its trace; both close the dialog and undo as one step.
void TestProperty::copyAndDelete()
{
    Desk d;
    QVERIFY(d.open());
    auto& st = d.st();
    // A horizontal line and a vertical one: both ends 200 twips lower, the line itself unmoved.
    struct Copy {
        int line;
        TwipsPoint p1, p2;
        int width;
        int32_t color;
    } copies[] = {
        {1, {1000, 3200}, {3000, 3200}, 2, 255},
        {0, {200, 1100}, {200, 800}, 1, 0},
    };
    QPointer<frmProperty> p;
    for (const Copy& c : copies) {
        const pomelda::LinItem original = linRec(d, c.line);
        p = d.openLine(c.line);
        QVERIFY(p);
        click(p, "cmdCopy");
        QTRY_VERIFY(!p);
        QCOMPARE(st.NumLin, int16_t(5));
        const pomelda::LinItem copy = linRec(d, 4);
        QCOMPARE((TwipsPoint{copy.x1, copy.y1}), c.p1);
        QCOMPARE((TwipsPoint{copy.x2, copy.y2}), c.p2);
        QCOMPARE(copy.Width, int16_t(c.width));
        QCOMPARE(copy.Color, c.color);
        QVERIFY(linRec(d, c.line) == original);
        const pomelda::LineRef e = d.preview->lin1(4);
        QVERIFY(e.isVisible());
        QCOMPARE(e.p1(), c.p1);
        QCOMPARE(e.p2(), c.p2);
        QCOMPARE(e.width(), c.width);
        QCOMPARE(st.flgChange, int16_t(0));
        d.editor().undo();
        QCOMPARE(st.NumLin, int16_t(4));
    }

    p = d.openString(0);
    QVERIFY(p);
    click(p, "cmdDel");
    QTRY_VERIFY(!p);
    QCOMPARE(strRec(d, 0).Deleted, int16_t(1));
    QCOMPARE(strRec(d, 0).Caption, std::string());
    QCOMPARE(strRec(d, 0).Top, 0.0f);
    QCOMPARE(st.NumStr, int16_t(2));
    QCOMPARE(d.preview->label1(0).text(), QString());
    QCOMPARE(st.flgChange, int16_t(1));

    p = d.openPicture();
    QVERIFY(p);
    click(p, "cmdDel");
    QTRY_VERIFY(!p);
    QCOMPARE(st.DataPic[0].Deleted, int16_t(1));
    QVERIFY(!d.preview->pic1(0).isVisible());

    p = d.openLine(2);
    QVERIFY(p);
    click(p, "cmdDel");
    QTRY_VERIFY(!p);
    QCOMPARE(linRec(d, 2).Deleted, int16_t(1));
    QVERIFY(!d.preview->lin1(2).isVisible());
    const QStringList log = d.log();
    for (const char* line :
         {"\"SelectedStr = 0, NumStr = 2\"", "\"SelectedPic = 0, NumPic = 1\"", "\"SelectedLin = 2, NumLin = 4\""}) {
        QVERIFY2(log.contains(QString::fromUtf8(line)), line);
    }

    // Each delete is one step.
    d.editor().undo();
    QCOMPARE(linRec(d, 2).Deleted, int16_t(0));
    d.editor().undo();
    QCOMPARE(st.DataPic[0].Deleted, int16_t(0));
    d.editor().undo();
    QCOMPARE(strRec(d, 0).Caption, std::string("山田 花子"));
    QCOMPARE(st.flgChange, int16_t(0));
}

// A string whose text is emptied shows "?" on the card once the dialog closes, its Width that of
// the "?"; a text box emptied and then left with 中止 leaves the item and its label as they were.
void TestProperty::emptiedStringShowsAPlaceholder()
{
    Desk d;
    QVERIFY(d.open());
    QPointer<frmProperty> p = d.openString(0);
    QVERIFY(p);
    child<QLineEdit>(p, "Rich1")->clear();
    click(p, "cmdQuit");
    QTRY_VERIFY(!p);
    QCOMPARE(strRec(d, 0).Caption, std::string("山田 花子"));
    QCOMPARE(d.preview->label1(0).text(), QStringLiteral("山田 花子"));
    QVERIFY(!d.editor().canUndo());

    p = d.openString(0);
    QVERIFY(p);
    child<QLineEdit>(p, "Rich1")->clear();
    click(p, "cmdCommit");
    QTRY_VERIFY(!p);
    const pomelda::StrItem s = strRec(d, 0);
    QCOMPARE(s.Caption, std::string());
    const pomelda::LabelRef l = d.preview->label1(0);
    QCOMPARE(l.text(), QStringLiteral("?"));
    QCOMPARE(s.Width, l.widthTwips() / TwipPerMm);
    QVERIFY(s.Width > 0);
    QCOMPARE(d.st().flgChange, int16_t(1));
}

// The dialog acts on the item it was opened for. A right-click on another item closes it first,
// through its check; while the check refuses, the dialog stays on its own item.
void TestProperty::boundToItsItem()
{
    Desk d;
    QVERIFY(d.open());
    auto& st = d.st();
    QPointer<frmProperty> first = d.openString(0);
    QVERIFY(first);
    // The same item again: the same dialog, as it was.
    box(first, 0)->setText(QStringLiteral("1"));
    QCOMPARE(d.openString(0), first.data());
    QCOMPARE(box(first, 0)->text(), QStringLiteral("1"));

    // Another item while a box is at fault: the click makes it the target, but the dialog stays.
    box(first, 1)->setText(QString());
    QCOMPARE(d.openString(1), first.data());
    QCOMPARE(st.SelectedStr, int16_t(1));
    QCOMPARE(d.s.ui.messages, std::vector<std::string>{"入力が不正です"});
    const pomelda::StrItem other = strRec(d, 1);
    box(first, 1)->setText(QStringLiteral("2"));
    click(first, "cmdCommit");
    QTRY_VERIFY(!first);
    QVERIFY(strRec(d, 1) == other);
    QCOMPARE(strRec(d, 0).Top, 5.0f + 2);

    // Another kind: the open dialog closes and one opens for it.
    first = d.openString(0);
    QVERIFY(first);
    QPointer<frmProperty> second = d.openLine(0);
    QVERIFY(second);
    QTRY_VERIFY(!first);
    QCOMPARE(second->item().kind, ItemType::Line);
    click(second, "cmdDel");
    QTRY_VERIFY(!second);
    QCOMPARE(linRec(d, 0).Deleted, int16_t(1));
    QCOMPARE(strRec(d, 0).Deleted, int16_t(0));
}

// 位置揃え pops the main window's alignment menu up just below itself; the dialog stays open.
void TestProperty::alignmentMenuBelowTheButton()
{
    Desk d;
    QVERIFY(d.open());
    QPointer<frmProperty> p = d.openString(0);
    QVERIFY(p);
    auto* order = child<QPushButton>(p, "cmdOrder");
    QVERIFY(order->isVisible());
    QMenu* menu = d.w->mnuOrder();
    click(p, "cmdOrder");
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->pos(), p->mapToGlobal(QPoint(order->x(), order->y() + order->height())));
    menu->close();
    QVERIFY(p && p->isVisible());
}

// Over the dialog the pointer is the arrow, whatever the card's work had set.
void TestProperty::defaultPointerOverTheDialog()
{
    Desk d;
    QVERIFY(d.open());
    QPointer<frmProperty> p = d.openString(0);
    QVERIFY(p);
    QVERIFY(d.activate());
    d.move(d.inLabel(1));
    QVERIFY(QGuiApplication::overrideCursor());
    QTest::mouseMove(child(p, "cmdQuit"));
    QTRY_VERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(d.st().MousePointer, int16_t(0));
}

// The dialog for each kind, for docs/screenshots (scripts/screenshot --property).
// 縦書き makes a string's label a column from its corner, tall and narrow, which the hit test,
// the drag, the hint, the dialog's place and the alignment commands all go by; the layout keeps
// it as 文字列N縦書き=ON (縦中横 the same), and a string set back across writes as before.
void TestProperty::verticalString()
{
    Desk d;
    QVERIFY(d.open());
    const TwipsRect across = d.preview->label1(0).twips();
    QPointer<frmProperty> p = d.openString(0);
    QVERIFY(p);
    auto* vertical = child<QCheckBox>(p, "chkVertical");
    auto* upright = child<QCheckBox>(p, "chkUprightNumbers");
    QCOMPARE(vertical->accessibleName(), QStringLiteral("縦書き"));
    QCOMPARE(upright->accessibleName(), QStringLiteral("縦中横"));
    QVERIFY(!vertical->isChecked());
    QVERIFY(!upright->isChecked());
    QVERIFY(!upright->isEnabled());
    QTest::mouseClick(vertical, Qt::LeftButton);
    QVERIFY(vertical->isChecked());
    QVERIFY(upright->isEnabled());
    QTest::mouseClick(upright, Qt::LeftButton);
    QVERIFY(upright->isChecked());
    click(p, "cmdCommit");
    QTRY_VERIFY(!p);
    QCOMPARE(strRec(d, 0).Vertical, int16_t(-1));
    QCOMPARE(strRec(d, 0).UprightNumbers, int16_t(-1));
    QCOMPARE(d.st().flgChange, int16_t(1));

    // 山田 花子 from the same corner downwards: a character wide, four and a half long.
    const TwipsRect down = d.preview->label1(0).twips();
    QCOMPARE(down.left, across.left);
    QCOMPARE(down.top, across.top);
    QVERIFY2(down.width < across.height * 1.2 && down.height > 4 * down.width,
             qPrintable(QStringLiteral("%1 x %2").arg(down.width).arg(down.height)));
    QVERIFY(std::abs(strRec(d, 0).Width - down.width / TwipPerMm) < 1e-3f);

    // Its lower end, far below where the string ran across, takes the right-click, and the
    // dialog opens below the column, showing both boxes checked.
    const TwipsPoint lower =
        mid(static_cast<int>((down.left + down.width / 2) / 15), static_cast<int>((down.top + down.height * 0.9) / 15));
    QVERIFY(lower.y > across.bottom() + 400);
    p = d.rightClick(lower);
    QVERIFY(p);
    QCOMPARE(p->item().index, 0);
    QCOMPARE(p->pos(), below(*d.w, down.left, down.top + down.height + 400));
    QVERIFY(child<QCheckBox>(p, "chkVertical")->isChecked());
    QVERIFY(child<QCheckBox>(p, "chkUprightNumbers")->isChecked());
    click(p, "cmdQuit");
    QTRY_VERIFY(!p);

    // A drag from there moves it: 20 pixels right, 10 down.
    QVERIFY(d.activate());
    const pomelda::StrItem before = strRec(d, 0);
    const QPoint from = d.px(lower);
    d.move(lower);
    QTest::mousePress(d.preview, Qt::LeftButton, {}, from);
    QTest::mouseMove(d.preview, from + QPoint(20, 10));
    QTest::mouseRelease(d.preview, Qt::LeftButton, {}, from + QPoint(20, 10));
    QVERIFY(std::abs(strRec(d, 0).Left - (before.Left + 300 / TwipPerMm)) < 1e-3f);
    QVERIFY(std::abs(strRec(d, 0).Top - (before.Top + 150 / TwipPerMm)) < 1e-3f);

    // 右揃え at 0 mm sets the column against the card's right edge; its hint shows over it.
    QVERIFY(pomelda::alignStringAt(d.editor(), 0, pomelda::AlignRight, 0));
    const TwipsRect aligned = d.preview->label1(0).twips();
    QVERIFY(std::abs(aligned.right() - d.preview->cardRect().right()) < 0.5f);
    QCOMPARE(aligned.height, down.height);
    d.move({aligned.left + aligned.width / 2, aligned.top + aligned.height * 0.9f});
    QTRY_VERIFY(d.w->label2()->isVisible());
    QCOMPARE(d.w->label2()->text(), QStringLiteral("右揃えが設定されています。(0mm)"));

    d.s.find<QAction>(QStringLiteral("miOverWrite"))->trigger();
    QStringList file = d.s.read(QStringLiteral("Card.qrn"));
    QVERIFY(file.contains(QStringLiteral("文字列1縦書き=ON")));
    QVERIFY(file.contains(QStringLiteral("文字列1縦中横=ON")));
    QVERIFY(!file.contains(QStringLiteral("文字列2縦書き=ON")));

    // Set back across, it runs across again (縦中横 goes with 縦書き) and its file has neither line.
    p = d.rightClick({aligned.left + aligned.width / 2, aligned.top + aligned.height * 0.9f});
    QVERIFY(p);
    QTest::mouseClick(child<QCheckBox>(p, "chkVertical"), Qt::LeftButton);
    QVERIFY(!child<QCheckBox>(p, "chkUprightNumbers")->isEnabled());
    click(p, "cmdCommit");
    QTRY_VERIFY(!p);
    QCOMPARE(strRec(d, 0).Vertical, int16_t(0));
    QCOMPARE(strRec(d, 0).UprightNumbers, int16_t(0));
    QCOMPARE(d.preview->label1(0).twips().height, across.height);
    d.s.find<QAction>(QStringLiteral("miOverWrite"))->trigger();
    file = d.s.read(QStringLiteral("Card.qrn"));
    QVERIFY(file.filter(QStringLiteral("縦書き")).isEmpty());
    QVERIFY(file.filter(QStringLiteral("縦中横")).isEmpty());
}

void TestProperty::screenshots()
{
    const QString folder = qEnvironmentVariable("POMELDA_SCREENSHOTS");
    if (folder.isEmpty()) {
        QSKIP("POMELDA_SCREENSHOTS is not set");
    }
    Desk d;
    QVERIFY(d.open());
    for (const auto& [kind, name] : {std::pair{0, "string"}, {1, "picture"}, {2, "line"}}) {
        frmProperty* p = kind == 0 ? d.openString(0) : kind == 1 ? d.openPicture() : d.openLine(2);
        QVERIFY(p);
        if (kind == 2) {
            box(p, 2)->setText(QStringLiteral("2.5"));
            child<QLabel>(p, "lblSecret")->show();
        }
        QTest::qWait(300);
        QVERIFY(p->grab().save(folder + QStringLiteral("/frmProperty-%1.png").arg(QLatin1String(name))));
        QVERIFY(p->closeChecked());
    }
}

QTEST_MAIN(TestProperty)
// The card with strings written top to bottom and the property dialog of one of them, as the
// screen shows both (scripts/screenshot --vertical): vertical.png.
void TestProperty::verticalScreenshot()
{
    const QString folder = qEnvironmentVariable("POMELDA_SCREENSHOTS");
    if (folder.isEmpty()) {
        QSKIP("POMELDA_SCREENSHOTS is not set");
    }
    Desk d;
    d.more = pomelda::test::str(3, "株式会社サンプル工房", {"左余白=83", "上余白=3", "文字サイズ=14", "縦書き=ON"}) +
             pomelda::test::str(4, "〒100-0001「本社」、12月3日",
                                {"左余白=77", "上余白=14.5", "文字サイズ=8", "縦書き=ON", "縦中横=ON"});
    QVERIFY(d.open());
    frmProperty* p = d.openString(2);
    QVERIFY(p);
    QVERIFY(child<QCheckBox>(p, "chkVertical")->isChecked());
    QTest::qWait(300);
    const QRect both = d.w->frameGeometry() | p->frameGeometry();
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    QVERIFY(screen.copy(both).save(folder + QStringLiteral("/vertical.png")));
    QVERIFY(p->closeChecked());
}

#include "test_property.moc"
