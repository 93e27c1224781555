// The alignment menu through the real main window: a right-click makes a string the edit target,
// the menu's items act on it, 左揃え and 右揃え through the number dialog in its
// alignment-distance mode; what the record, the label, flgChange and the history show afterwards.
// The property dialog is the real one that the right-click opens.

#include "core/base/units.h"
#include "core/design/editor.h"
#include "gui/fonts/fonts.h"
#include "support/input_method.h"
#include "support/window_session.h"
#include "widgets/commands/frmProperty.h"
#include "widgets/design/card_preview.h"
#include "widgets/print/frmInpNum.h"
#include "widgets/shell/frmMain.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <cmath>

using pomelda::TwipPerMm;
using pomelda::TwipsPoint;
using pomelda::test::card;
using pomelda::test::child;
using pomelda::test::Session;
using pomelda::test::str;

namespace {

// A card 91 mm wide: string 0 free at 20 mm, string 1 right-aligned at 4.5 mm, string 2 free;
// a picture and a line below them.
struct Desk {
    Session s;
    frmMain* w = nullptr;
    pomelda::CardPreview* preview = nullptr;

    bool open()
    {
        s.write(QStringLiteral("Card.qrn"),
                card(str(1, "山田 花子", {"左余白=20", "上余白=10"}) +
                     str(2, "代表取締役", {"左余白=10.5", "上余白=20", "位置揃え種別=2", "基準位置からの距離=4.5"}) +
                     str(3, "TEL 03-1234-5678", {"左余白=5", "上余白=40"}) +
                     pomelda::test::pic(1, {4000, 2400, 600, 400}, "Msgbox02.ico") +
                     pomelda::test::lin(1, {300, 2797.5}, {3000, 2797.5})));
        w = &s.start();
        preview = w->preview();
        if (!s.loaded || w->scale().perPixelX != 15) {
            return false;
        }
        w->activateWindow();
        return QTest::qWaitForWindowActive(w) && w->isForeground();
    }
    pomelda::State& st() { return s.st; }
    pomelda::Editor& editor() { return w->editor(); }
    pomelda::LabelRef label(int i) const { return preview->label1(i); }
    QPoint inLabel(int i) const
    {
        const pomelda::TwipsRect& r = label(i).twips();
        return {static_cast<int>(std::floor((r.left + r.width / 2) / 15)),
                static_cast<int>(std::floor((r.top + r.height / 2) / 15))};
    }
    // A right-click on string i, as the user opens its property dialog.
    void editString(int i) { rightClick(inLabel(i)); }
    // A right-click on the picture and on the line.
    void editPicture() { rightClick({286, 173}); }
    void editLine() { rightClick({100, 186}); }
    // The main window in front first: a right-click opens a dialog only there.
    void rightClick(QPoint p)
    {
        w->activateWindow();
        QVERIFY(QTest::qWaitFor([this] { return w->isForeground(); }));
        QTest::mouseMove(preview, p);
        QTest::mousePress(preview, Qt::RightButton, {}, p);
        QTest::mouseRelease(preview, Qt::RightButton, {}, p);
    }
    // The property dialog that the right-click opened, while it is shown.
    bool propertyShown() const { return w->propertyDialog() && w->propertyDialog()->isVisible(); }
    void choose(const char* item) { w->mnuOrder()->findChild<QAction*>(QLatin1String(item))->trigger(); }
    frmInpNum* distanceDialog() const
    {
        auto* d = w->findChild<frmInpNum*>(QStringLiteral("frmInpNum"));
        return d && d->isVisible() ? d : nullptr;
    }
    // The width of string i's caption on the screen, as the alignment rule measures it.
    float textWidth(int i) const
    {
        return static_cast<float>(QFontMetricsF(label(i).font(), preview).horizontalAdvance(label(i).text()) * 15);
    }
    float cardRight() const { return 120 + 91 * TwipPerMm; }
};

}  // namespace

class TestAlignmentCommands : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { pomelda::installJapaneseFonts(); }

    void theDistanceDialog_data();
    void theDistanceDialog();
    void applyingADistance_data();
    void applyingADistance();
    void cancellingTheDistanceChangesNothing_data();
    void cancellingTheDistanceChangesNothing();
    void theDistanceStaysWithItsString();
    void aDistanceTypedWithTheInputMethod();
    void centring_data();
    void centring();
    void releasingKeepsTheStringWhereItShows();
    void nothingHappens_data();
    void nothingHappens();
    void theMenuActsOnItsDialogsString();
};

void TestAlignmentCommands::theDistanceDialog_data()
{
    QTest::addColumn<int>("string");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("shown");

    const QString left = QStringLiteral("ラベルの左端から");
    const QString right = QStringLiteral("ラベルの右端から");
    QTest::newRow("left, a free string") << 0 << QStringLiteral("miLeft") << left << QString();
    QTest::newRow("right, a free string") << 0 << QStringLiteral("miRight") << right << QString();
    QTest::newRow("left, an aligned string") << 1 << QStringLiteral("miLeft") << left << QStringLiteral("4.5");
    QTest::newRow("right, an aligned string") << 1 << QStringLiteral("miRight") << right << QStringLiteral("4.5");
}

void TestAlignmentCommands::theDistanceDialog()
{
    QFETCH(int, string);
    QFETCH(QString, item);
    QFETCH(QString, prompt);
    QFETCH(QString, shown);

    Desk d;
    QVERIFY(d.open());
    d.editString(string);
    d.choose(item.toLatin1().constData());
    frmInpNum* dlg = d.distanceDialog();
    QVERIFY(dlg);
    QCOMPARE(dlg->mode(), frmInpNum::Mode::AlignDistance);
    QCOMPARE(d.st().InpNumMode, int16_t(1));
    QCOMPARE(d.st().AlignMode, int16_t(item == QLatin1String("miLeft") ? 1 : 2));
    QCOMPARE(dlg->windowTitle(), QStringLiteral("位置指定"));
    QCOMPARE(child<QLabel>(dlg, "lblMsg(0)")->text(), prompt);
    QCOMPARE(child<QLabel>(dlg, "lblMsg(1)")->text(), QStringLiteral("mm"));
    QCOMPARE(child<QLineEdit>(dlg, "txtInput")->text(), shown);
    // The property dialog waits for the distance.
    QVERIFY(d.propertyShown());
}

void TestAlignmentCommands::applyingADistance_data()
{
    QTest::addColumn<int>("string");
    QTest::addColumn<int>("mode");  // 1 left, 2 right
    QTest::addColumn<QString>("how");

    for (const char* how : {"click", "Enter in the box", "Enter on the button"}) {
        QTest::addRow("left, %s", how) << 0 << 1 << how;
        QTest::addRow("right, %s", how) << 0 << 2 << how;
    }
    QTest::newRow("right to left") << 1 << 1 << "click";
}

// The string is aligned at the distance, its label moves where the alignment rule puts it, the
// layout is marked changed, both dialogs close; undo takes it all back as one step.
void TestAlignmentCommands::applyingADistance()
{
    QFETCH(int, string);
    QFETCH(int, mode);
    QFETCH(QString, how);

    Desk d;
    QVERIFY(d.open());
    d.editString(string);
    const pomelda::Document before = d.st();
    const float leftBefore = d.st().DataStr[string].Left;
    d.choose(mode == 1 ? "miLeft" : "miRight");
    QPointer<frmInpNum> dlg = d.distanceDialog();
    QVERIFY(dlg);
    auto* box = child<QLineEdit>(dlg, "txtInput");
    box->clear();
    QTest::keyClicks(box, QStringLiteral("5"));
    auto* commit = child<QPushButton>(dlg, "cmdCommit");
    if (how == QLatin1String("click")) {
        QTest::mouseClick(commit, Qt::LeftButton);
    } else if (how == QLatin1String("Enter in the box")) {
        QTest::keyClick(box, Qt::Key_Return);
    } else {
        commit->setFocus();
        QTest::keyClick(commit, Qt::Key_Return);
    }
    QTRY_VERIFY(!dlg);

    const pomelda::StrItem& s = d.st().DataStr[string];
    QCOMPARE(s.AlignType, int16_t(mode));
    QCOMPARE(s.AlignDistance, 5.0f);
    QCOMPARE(s.AlignTargetType, int16_t(0));
    QCOMPARE(s.AlignTargetNo, int16_t(0));
    QCOMPARE(s.Left, leftBefore);
    QCOMPARE(d.st().flgChange, int16_t(1));
    const float expected = mode == 1 ? 120 + 5 * TwipPerMm : d.cardRight() - (d.textWidth(string) + 5 * TwipPerMm);
    QVERIFY2(std::abs(d.label(string).leftTwips() - expected) < 0.01f,
             qPrintable(QStringLiteral("%1, not %2").arg(d.label(string).leftTwips()).arg(expected)));
    QTRY_VERIFY(!d.propertyShown());

    d.editor().undo();
    QVERIFY(static_cast<const pomelda::Document&>(d.st()) == before);
    QVERIFY(!d.editor().canUndo());
    QCOMPARE(d.st().flgChange, int16_t(0));
}

void TestAlignmentCommands::cancellingTheDistanceChangesNothing_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("中 止") << false;
    QTest::newRow("the close box") << true;
}

void TestAlignmentCommands::cancellingTheDistanceChangesNothing()
{
    QFETCH(bool, closeBox);

    Desk d;
    QVERIFY(d.open());
    d.editString(1);
    const pomelda::Document before = d.st();
    const float shownAt = d.label(1).leftTwips();
    d.choose("miLeft");
    QPointer<frmInpNum> dlg = d.distanceDialog();
    QVERIFY(dlg);
    QTest::keyClicks(child<QLineEdit>(dlg, "txtInput"), QStringLiteral("7"));
    if (closeBox) {
        dlg->close();
    } else {
        QTest::mouseClick(child<QPushButton>(dlg, "cmdQuit"), Qt::LeftButton);
    }
    QTRY_VERIFY(!dlg);
    QVERIFY(static_cast<const pomelda::Document&>(d.st()) == before);
    QCOMPARE(d.st().flgChange, int16_t(0));
    QVERIFY(!d.editor().canUndo());
    QCOMPARE(d.label(1).leftTwips(), shownAt);
    QVERIFY(d.propertyShown());
}

// The pointer passing over another string, even a right-click on it, while the distance is asked
// does not change which string the distance aligns. The dialog that right-click opened is another
// item's: applying the distance leaves it open with what was typed into it.
void TestAlignmentCommands::theDistanceStaysWithItsString()
{
    Desk d;
    QVERIFY(d.open());
    d.editString(0);
    d.choose("miLeft");
    QPointer<frmInpNum> dlg = d.distanceDialog();
    QVERIFY(dlg);
    d.editString(2);
    QCOMPARE(d.st().CurrStr, int16_t(2));
    QPointer<frmProperty> other = d.w->propertyDialog();
    QVERIFY(other);
    QCOMPARE(other->item().index, 2);
    auto* right = child<QLineEdit>(other, "txtInput(0)");
    right->selectAll();
    QTest::keyClicks(right, QStringLiteral("4"));
    auto* rich1 = child<QLineEdit>(other, "Rich1");
    rich1->selectAll();
    QTest::keyClicks(rich1, QStringLiteral("TEL 03-9876-5432"));

    QTest::keyClicks(child<QLineEdit>(dlg, "txtInput"), QStringLiteral("3"));
    QTest::mouseClick(child<QPushButton>(dlg, "cmdCommit"), Qt::LeftButton);
    QTRY_VERIFY(!dlg);
    QCOMPARE(d.st().DataStr[0].AlignType, int16_t(1));
    QCOMPARE(d.st().DataStr[0].AlignDistance, 3.0f);
    QCOMPARE(d.st().DataStr[2].AlignType, int16_t(0));
    QCoreApplication::processEvents();
    QVERIFY(other && other->isVisible());
    QCOMPARE(right->text(), QStringLiteral("4"));
    QCOMPARE(rich1->text(), QStringLiteral("TEL 03-9876-5432"));
    const float left = d.st().DataStr[2].Left;
    QTest::mouseClick(child<QPushButton>(other, "cmdCommit"), Qt::LeftButton);
    QTRY_VERIFY(!other);
    QCOMPARE(d.st().DataStr[2].Left, left + 4);
    QCOMPARE(d.st().DataStr[2].Caption, std::string("TEL 03-9876-5432"));
}

// A distance typed with the input method on, a blank after it, is read as typed in ASCII.
void TestAlignmentCommands::aDistanceTypedWithTheInputMethod()
{
    Desk d;
    QVERIFY(d.open());
    d.editString(0);
    d.choose("miLeft");
    QPointer<frmInpNum> dlg = d.distanceDialog();
    QVERIFY(dlg);
    auto* box = child<QLineEdit>(dlg, "txtInput");
    pomelda::test::typeOver(box, QStringLiteral("３．５　"));
    QTest::keyClick(box, Qt::Key_Return);
    QTRY_VERIFY(!dlg);
    QCOMPARE(d.st().DataStr[0].AlignDistance, 3.5f);
    QCOMPARE(d.st().DataStr[0].AlignType, int16_t(1));
}

void TestAlignmentCommands::centring_data()
{
    QTest::addColumn<int>("string");
    QTest::addColumn<bool>("refuse");  // the property dialog's close check refuses
    QTest::newRow("a free string") << 0 << false;
    QTest::newRow("an aligned string") << 1 << false;
    QTest::newRow("the close refused") << 0 << true;
}

// Centred on the card at once; the layout is marked changed, the distance is kept, and the property
// dialog is asked to close. A refused close leaves the string centred, as the command was done.
void TestAlignmentCommands::centring()
{
    QFETCH(int, string);
    QFETCH(bool, refuse);

    Desk d;
    QVERIFY(d.open());
    d.editString(string);
    if (refuse) {
        // A position box without a number: the dialog's close check refuses.
        child<QLineEdit>(d.w->propertyDialog(), "txtInput(0)")->setText(QStringLiteral("x"));
    }
    const pomelda::Document before = d.st();
    const float distance = d.st().DataStr[string].AlignDistance;
    d.choose("miCenter");

    const pomelda::StrItem& s = d.st().DataStr[string];
    QCOMPARE(s.AlignType, int16_t(3));
    QCOMPARE(s.AlignDistance, distance);
    QCOMPARE(d.st().flgChange, int16_t(1));
    const float expected = 120 + 91 * TwipPerMm / 2 - d.textWidth(string) / 2;
    QVERIFY(std::abs(d.label(string).leftTwips() - expected) < 0.01f);
    QCOMPARE(d.propertyShown(), refuse);
    QVERIFY(!d.distanceDialog());

    d.editor().undo();
    QVERIFY(static_cast<const pomelda::Document&>(d.st()) == before);
    QVERIFY(!d.editor().canUndo());
    QCOMPARE(d.st().flgChange, int16_t(0));
}

// 解除 leaves the label where it is, and the string stays there at the next full refresh: its
// Left becomes the place it shows.
void TestAlignmentCommands::releasingKeepsTheStringWhereItShows()
{
    Desk d;
    QVERIFY(d.open());
    d.editString(1);
    const pomelda::Document before = d.st();
    const TwipsPoint shownAt{d.label(1).leftTwips(), d.label(1).topTwips()};
    QVERIFY(std::abs(shownAt.x - (200 + 10.5f * TwipPerMm)) > 1000);  // far from its old Left

    d.choose("miUnlock");
    const pomelda::StrItem& s = d.st().DataStr[1];
    QCOMPARE(s.AlignType, int16_t(0));
    QCOMPARE(s.AlignDistance, 4.5f);
    QCOMPARE(s.Left, (shownAt.x - 200) / TwipPerMm);
    QCOMPARE(d.label(1).leftTwips(), shownAt.x);
    QCOMPARE(d.st().flgChange, int16_t(1));
    QVERIFY(!d.propertyShown());

    d.w->dspData();
    QVERIFY(std::abs(d.label(1).leftTwips() - shownAt.x) < 0.01f);
    QCOMPARE(d.label(1).topTwips(), shownAt.y);

    d.editor().undo();
    QVERIFY(static_cast<const pomelda::Document&>(d.st()) == before);
    QVERIFY(!d.editor().canUndo());
}

void TestAlignmentCommands::nothingHappens_data()
{
    QTest::addColumn<int>("dialog");  // 0 string 1's, 1 the picture's, 2 the line's, -1 none
    QTest::addColumn<QString>("item");
    QTest::newRow("中止") << 0 << "miQuit";
    for (const char* item : {"miLeft", "miRight", "miCenter", "miUnlock"}) {
        QTest::addRow("%s with a picture's dialog", item) << 1 << item;
        QTest::addRow("%s with a line's dialog", item) << 2 << item;
        QTest::addRow("%s with no dialog", item) << -1 << item;
    }
}

// 中止, and any item with a picture's or a line's dialog open, or none: nothing changes, nothing
// opens, and the property dialog stays open.
void TestAlignmentCommands::nothingHappens()
{
    QFETCH(int, dialog);
    QFETCH(QString, item);

    Desk d;
    QVERIFY(d.open());
    // String 1 was the last right-clicked, whatever dialog is open.
    d.editString(1);
    if (dialog == 1) {
        d.editPicture();
    } else if (dialog == 2) {
        d.editLine();
    } else if (dialog == -1) {
        QVERIFY(d.w->propertyDialog()->closeChecked());
        QTRY_VERIFY(!d.w->propertyDialog());
    }
    if (dialog >= 0) {
        QVERIFY(d.propertyShown());
        QCOMPARE(int(d.w->propertyDialog()->item().kind), dialog);
    }
    d.st().SelectedKind = 0;
    d.st().SelectedStr = 1;
    const pomelda::Document before = d.st();
    const float shownAt = d.label(1).leftTwips();
    d.choose(item.toLatin1().constData());
    QVERIFY(static_cast<const pomelda::Document&>(d.st()) == before);
    QVERIFY(!d.editor().canUndo());
    QCOMPARE(d.label(1).leftTwips(), shownAt);
    QVERIFY(!d.distanceDialog());
    QCOMPARE(d.propertyShown(), dialog >= 0);
}

// A right-click on another string whose close check refuses leaves the dialog open on its own
// string; its 位置揃え, then 中央揃え clicked in the menu, centres that string, not the one
// right-clicked.
void TestAlignmentCommands::theMenuActsOnItsDialogsString()
{
    Desk d;
    QVERIFY(d.open());
    d.editString(0);
    QPointer<frmProperty> p = d.w->propertyDialog();
    QVERIFY(p);
    child<QLineEdit>(p, "txtInput(1)")->clear();
    d.editString(2);
    QCOMPARE(d.s.ui.messages, std::vector<std::string>{"入力が不正です"});
    QCOMPARE(d.w->propertyDialog(), p.data());
    QCOMPARE(d.st().SelectedStr, int16_t(2));
    const pomelda::StrItem other = d.st().DataStr[2];

    QVERIFY(QTest::qWaitForWindowExposed(p));
    QTest::mouseClick(child<QPushButton>(p, "cmdOrder"), Qt::LeftButton);
    QMenu* menu = d.w->mnuOrder();
    QTRY_VERIFY(menu->isVisible());
    QAction* centre = menu->findChild<QAction*>(QStringLiteral("miCenter"));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(centre).center());
    QTRY_COMPARE(d.st().DataStr[0].AlignType, int16_t(3));
    QVERIFY(d.st().DataStr[2] == other);
    const float expected = 120 + 91 * TwipPerMm / 2 - d.textWidth(0) / 2;
    QVERIFY(std::abs(d.label(0).leftTwips() - expected) < 0.01f);
    // Its close check still refuses: the dialog stays, on its own string.
    QCOMPARE(d.w->propertyDialog(), p.data());
}

QTEST_MAIN(TestAlignmentCommands)
#include "test_alignment_commands.moc"
