// The card-stock chooser in the sheet panel on the offscreen platform: choosing a preset fills the
// eight boxes as one undo step and marks the layout changed; a preset off its paper is refused;
// 台紙登録 keeps the panel as the user's own preset, which outlives a restart and an upgrade of the
// shipped list; and the chooser fits the fixed window beside the notes.

#include "core/design/editor.h"
#include "core/layout/card_stock.h"
#include "gui/fonts/fonts.h"
#include "support/modal_dialog.h"
#include "support/window_session.h"
#include "widgets/design/card_preview.h"
#include "widgets/design/preview_elements.h"
#include "widgets/shell/frmMain.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <cmath>

using pomelda::PanelField;
using pomelda::TwipPerMm;
using pomelda::test::ModalAnswer;
using pomelda::test::Session;

namespace {

constexpr PanelField Boxes[] = {PanelField::TopMargin, PanelField::LeftMargin, PanelField::Width, PanelField::Height,
                                PanelField::GapY,      PanelField::GapX,       PanelField::Col,   PanelField::Row};

QStringList boxTexts(const frmMain& w)
{
    QStringList out;
    for (PanelField f : Boxes) {
        out << w.panelBox(f)->text();
    }
    return out;
}

// A session whose shipped files, the card-stock list among them, stand in a folder of their own,
// as an installed copy has them.
struct StockSession {
    StockSession() { setShipped(QStringLiteral(POMELDA_DATA_DIR "/CardStock.txt")); }

    void setShipped(const QString& from)
    {
        QDir().mkpath(shipped());
        QFile::remove(shippedList());
        QVERIFY(QFile::copy(from, shippedList()));
    }
    QString shipped() const { return s.file(QStringLiteral("shipped")); }
    QString shippedList() const { return shipped() + QStringLiteral("/CardStock.txt"); }

    frmMain& start()
    {
        s.w.reset();
        s.w = std::make_unique<frmMain>(s.st);
        s.loaded = s.w->load(s.dir.path(), shipped());
        return *s.w;
    }
    QComboBox* chooser() const { return s.find<QComboBox>(QStringLiteral("cboStock")); }
    QStringList names() const
    {
        QStringList out;
        for (int i = 0; i < chooser()->count(); ++i) {
            out << chooser()->itemText(i);
        }
        return out;
    }

    // Opens the list and clicks entry `i`, as a user chooses.
    void choose(int i)
    {
        QComboBox* c = chooser();
        c->showPopup();
        QAbstractItemView* view = c->view();
        QVERIFY(QTest::qWaitForWindowExposed(view->window()));
        const QRect r = view->visualRect(view->model()->index(i, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        QTRY_VERIFY(!view->window()->isVisible());
    }

    // 台紙登録 with `act` answering its dialog.
    void addStock(const std::function<void(QDialog&)>& act)
    {
        ModalAnswer answer(act);
        s.find<QPushButton>(QStringLiteral("cmdAddStock"))->click();
        QVERIFY(answer.acted());
    }

    Session s;
};

const QStringList ShippedNames{QStringLiteral("A4 名刺10面 91×55"), QStringLiteral("A4横 縦型名刺10面 55×91"),
                               QStringLiteral("US Letter 名刺10面 88.9×50.8")};

}  // namespace

class TestCardStock : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { pomelda::installJapaneseFonts(); }

    void theShippedList();
    void choosingFillsTheBoxes();
    void aPresetOffItsPaperIsRefused();
    void theUprightPresetGrowsTheWindowAndIsHeldTurned();
    void ownPresetOutlivesARestartAndAnUpgrade();
    void theDialogRefusesNamesAndSheetsThatWillNotDo();
    void aLongListIsCutWithOneWord();
    void chooserFitsBesideTheNotes();
    void theOpenListShowsTheLongestName();
    void screenshots();
};

void TestCardStock::theShippedList()
{
    // The three sheets come first, in their order, each one fitting its paper. The layout "Card"
    // (margins 10 and 12.5, gaps) matches none of them, so the chooser shows its prompt.
    StockSession t;
    t.start();
    QVERIFY(t.s.loaded);
    QCOMPARE(t.names(), ShippedNames);
    const pomelda::CardStockList stocks =
        pomelda::readCardStocks(t.shipped().toStdString(), t.s.dir.path().toStdString());
    QCOMPARE(stocks.shipped, size_t{3});
    for (const pomelda::CardStock& s : stocks.stocks) {
        QCOMPARE(QString::fromStdString(pomelda::fitMessage(s)), QString());
    }
    QCOMPARE(stocks.stocks[1].paper.width, 297.0f);
    QCOMPARE(t.chooser()->currentIndex(), -1);
    QCOMPARE(t.chooser()->placeholderText(), QStringLiteral("市販の台紙から選ぶ"));
    QCOMPARE(t.chooser()->accessibleName(), QStringLiteral("台紙の種類"));
}

void TestCardStock::choosingFillsTheBoxes()
{
    StockSession t;
    frmMain& w = t.start();
    const QStringList before = boxTexts(w);
    QCOMPARE(before, (QStringList{"10", "12.5", "91", "55", "0.5", "3", "2", "5"}));
    QCOMPARE(w.state().flgChange, int16_t{0});

    // The US Letter sheet: every box, the model behind it (margins net of the profile Mine's
    // offsets, which stay as they are), the card on the preview, and the change flag.
    t.choose(2);
    QCOMPARE(boxTexts(w), (QStringList{"12.7", "19.05", "88.9", "50.8", "0", "0", "2", "5"}));
    const pomelda::State& st = w.state();
    QCOMPARE(st.yy0, 12.7f - 1.5f);
    QCOMPARE(st.xx0, 19.05f + 1.0f);
    QCOMPARE(st.AdjustY, 1.5f);
    QCOMPARE(st.WidthLabel, 88.9f);
    QCOMPARE(st.HeightLabel, 50.8f);
    QCOMPARE(st.ColLabel, int16_t{2});
    QCOMPARE(st.RowLabel, int16_t{5});
    QCOMPARE(st.flgChange, int16_t{1});
    QCOMPARE(w.preview()->cardRect().width, 88.9f * TwipPerMm);
    QCOMPARE(w.preview()->cardRect().height, 50.8f * TwipPerMm);
    QCOMPARE(t.chooser()->currentIndex(), 2);
    // The layout remembers the preset's paper.
    QVERIFY(st.paper == (pomelda::Paper{"US Letter", 215.9f, 279.4f}));

    // Undo takes the whole choice back in one step, the flag, the paper and the card too; redo
    // does it again.
    QAction* undo = w.findChild<QAction*>(QStringLiteral("miUndo"));
    QAction* redo = w.findChild<QAction*>(QStringLiteral("miRedo"));
    undo->trigger();
    QCOMPARE(boxTexts(w), before);
    QCOMPARE(st.flgChange, int16_t{0});
    QCOMPARE(st.yy0, 10 - 1.5f);
    QCOMPARE(w.preview()->cardRect().height, 55 * TwipPerMm);
    QCOMPARE(t.chooser()->currentIndex(), -1);
    QVERIFY(st.paper == pomelda::a4Paper());
    QVERIFY(!w.editor().canUndo());
    redo->trigger();
    QCOMPARE(boxTexts(w), (QStringList{"12.7", "19.05", "88.9", "50.8", "0", "0", "2", "5"}));
    QCOMPARE(st.flgChange, int16_t{1});
    QVERIFY(st.paper == (pomelda::Paper{"US Letter", 215.9f, 279.4f}));

    // Typing a box away from the preset leaves the chooser at its prompt; typing it back shows
    // the preset again.
    QLineEdit* rows = w.panelBox(PanelField::Row);
    rows->setText(QStringLiteral("4"));
    QCOMPARE(t.chooser()->currentIndex(), -1);
    rows->setText(QStringLiteral("5"));
    QCOMPARE(t.chooser()->currentIndex(), 2);
}

void TestCardStock::aPresetOffItsPaperIsRefused()
{
    // A hand-made preset of the user's whose third row runs off the paper.
    StockSession t;
    t.s.write(QStringLiteral("MyCardStock.txt"),
              {"はみ出す台紙=A4,210,297,11,14,91,100,0,0,2,3", "高すぎる台紙=A4,210,297,10,10,50,92,0,0,1,1"});
    frmMain& w = t.start();
    QCOMPARE(t.names(), ShippedNames + QStringList({"はみ出す台紙", "高すぎる台紙"}));
    const QStringList before = boxTexts(w);
    t.choose(3);
    QCOMPARE(t.s.ui.messages, std::vector<std::string>{"「はみ出す台紙」は用紙（A4 210×297mm）に収まりません。\r\n"
                                                       "名刺の並びが縦に14mmはみ出します。"});
    QCOMPARE(boxTexts(w), before);
    QCOMPARE(w.state().flgChange, int16_t{0});
    QVERIFY(!w.editor().canUndo());
    QCOMPARE(t.chooser()->currentIndex(), -1);

    // A card taller than an upright card fits its paper, but not the window's card.
    t.s.ui.messages.clear();
    t.choose(4);
    QCOMPARE(t.s.ui.messages,
             std::vector<std::string>{"「高すぎる台紙」の名刺（50×92mm）は、画面で作れる名刺（幅102mm、"
                                      "高さ91mmまで）より大きいので選べません。"});
    QCOMPARE(boxTexts(w), before);
    QVERIFY(!w.editor().canUndo());
}

void TestCardStock::theUprightPresetGrowsTheWindowAndIsHeldTurned()
{
    StockSession t;
    frmMain& w = t.start();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const pomelda::State& st = w.state();
    const auto placeOf = [&](const char* name) { return t.s.find<QWidget>(QString::fromUtf8(name))->pos(); };
    const QSize client = w.client()->size();
    const QPoint panel = placeOf("framPaper");
    const QPoint fin = placeOf("cmdFin");
    const QPoint prnLabel = placeOf("lblFNamePrn");

    t.choose(1);
    QVERIFY(t.s.ui.messages.empty());
    QCOMPARE(boxTexts(w), (QStringList{"14", "11", "55", "91", "0", "0", "5", "2"}));
    QVERIFY(st.Landscape);
    QVERIFY(st.paper == (pomelda::Paper{"A4横", 297, 210}));
    // The card at the scale of every card: 56.7 twips a millimetre.
    QCOMPARE(w.preview()->cardRect().width, 55 * TwipPerMm);
    QCOMPARE(w.preview()->cardRect().height, 91 * TwipPerMm);
    // The window grows downwards by what the card is taller than the preview area (28 mm, in
    // whole pixels), and what stands below the card moves down with it; the right-hand panel
    // stays.
    const int grown = static_cast<int>(std::ceil(28 * TwipPerMm / w.scale().perPixelY));
    QCOMPARE(w.client()->size(), client + QSize(0, grown));
    QCOMPARE(placeOf("framPaper"), panel + QPoint(0, grown));
    QCOMPARE(placeOf("cmdFin"), fin + QPoint(0, grown));
    QCOMPARE(placeOf("lblFNamePrn"), prnLabel);
    const QRect card = pomelda::toPixels(w.scale(), w.preview()->shp0Twips());
    QVERIFY(card.bottom() < t.s.find<QWidget>(QStringLiteral("framPaper"))->y());
    QVERIFY(w.screen()->availableGeometry().contains(w.frameGeometry()));

    // Undo takes the turn back with the sheet, and the window shrinks again.
    w.findChild<QAction*>(QStringLiteral("miUndo"))->trigger();
    QVERIFY(!st.Landscape);
    QCOMPARE(w.client()->size(), client);
    QCOMPARE(placeOf("framPaper"), panel);
    QCOMPARE(placeOf("cmdFin"), fin);
}

void TestCardStock::ownPresetOutlivesARestartAndAnUpgrade()
{
    StockSession t;
    frmMain& w = t.start();
    // The panel as the user set it, kept under a name of the user's on the paper offered first.
    t.addStock([](QDialog& d) {
        QCOMPARE(d.findChild<QComboBox*>(QStringLiteral("cboStockPaper"))->currentText(),
                 QStringLiteral("A4（210×297mm）"));
        d.findChild<QLineEdit*>(QStringLiteral("txtStockName"))->insert(QStringLiteral(" 自分の台紙 "));
        d.findChild<QPushButton*>(QStringLiteral("cmdStockAdd"))->click();
        QVERIFY(!d.isVisible());
    });
    QVERIFY(t.s.ui.messages.empty());
    const QStringList withMine = ShippedNames + QStringList{"自分の台紙"};
    QCOMPARE(t.names(), withMine);
    QCOMPARE(t.chooser()->currentIndex(), 3);
    QCOMPARE(t.s.read(QStringLiteral("MyCardStock.txt")), QStringList{"自分の台紙=A4,210,297,10,12.5,91,55,0.5,3,2,5"});
    // Adding names nothing changed in the layout.
    QCOMPARE(w.state().flgChange, int16_t{0});

    // A new window over the same folders lists it again; choosing it after another preset
    // brings the panel back.
    t.start();
    QCOMPARE(t.names(), withMine);
    QCOMPARE(t.chooser()->currentIndex(), 3);
    t.choose(0);
    t.choose(3);
    QCOMPARE(boxTexts(*t.s.w), (QStringList{"10", "12.5", "91", "55", "0.5", "3", "2", "5"}));

    // An upgrade brings a newer shipped list with a sheet more; the user's file is not touched
    // and the user's preset is still there, after the new shipped one.
    const QByteArray mine = t.s.bytes(QStringLiteral("MyCardStock.txt"));
    t.s.write(QStringLiteral("newer.txt"), {"'新しい一覧", "A4 名刺10面 91×55=A4,210,297,11,14,91,55,0,0,2,5",
                                            "A4 名刺8面 86×54=A4,210,297,40.5,19,86,54,0,0,2,4"});
    t.setShipped(t.s.file(QStringLiteral("newer.txt")));
    t.start();
    QCOMPARE(t.names(), (QStringList{"A4 名刺10面 91×55", "A4 名刺8面 86×54", "自分の台紙"}));
    QCOMPARE(t.s.bytes(QStringLiteral("MyCardStock.txt")), mine);
}

void TestCardStock::theDialogRefusesNamesAndSheetsThatWillNotDo()
{
    StockSession t;
    t.start();
    t.addStock([&](QDialog& d) {
        auto* name = d.findChild<QLineEdit*>(QStringLiteral("txtStockName"));
        auto* paper = d.findChild<QComboBox*>(QStringLiteral("cboStockPaper"));
        auto* add = d.findChild<QPushButton*>(QStringLiteral("cmdStockAdd"));
        // An empty name, a name a shipped preset has, and a paper the sheet runs off are each
        // told, and the dialog stays for another try.
        add->click();
        name->setText(QStringLiteral("A4 名刺10面 91×55"));
        QTest::keyClick(name, Qt::Key_Return);
        name->setText(QStringLiteral("横置き"));
        paper->setCurrentIndex(1);  // A4横: ten rows of 55 mm are too long for 210 mm
        add->click();
        QVERIFY(d.isVisible());
        QCOMPARE(t.s.ui.messages,
                 (std::vector<std::string>{
                     "台紙の名前を入力してください。",
                     "「A4 名刺10面 91×55」という台紙はすでにあります。別の名前を入力してください。",
                     "「横置き」は用紙（A4横 297×210mm）に収まりません。\r\n名刺の並びが縦に77mmはみ出します。"}));
        d.findChild<QPushButton*>(QStringLiteral("cmdStockCancel"))->click();
    });
    QVERIFY(!t.s.exists("MyCardStock.txt"));
    QCOMPARE(t.names(), ShippedNames);
}

void TestCardStock::aLongListIsCutWithOneWord()
{
    // The user's own list holds five presets more than the chooser takes: the start tells once
    // what was left out, and 台紙登録 says the list is full rather than add one it would not show.
    StockSession t;
    QStringList lines;
    for (size_t i = 0; i < pomelda::MaxCardStocks + 5; ++i) {
        lines << QStringLiteral("台紙%1=A4,210,297,11,14,91,55,0,0,2,5").arg(i);
    }
    t.s.write(QStringLiteral("MyCardStock.txt"), lines);
    const QByteArray before = t.s.bytes(QStringLiteral("MyCardStock.txt"));
    t.start();
    QVERIFY(t.s.loaded);
    QCOMPARE(t.chooser()->count(), 3 + 3000);
    QCOMPARE(t.chooser()->itemText(3 + 2999), QStringLiteral("台紙2999"));
    const std::vector<std::string> told{
        "台紙の一覧 MyCardStock.txt には台紙が多すぎるので、初めの3000件だけを読み込みました。残りの5件は選べません。"};
    QCOMPARE(t.s.ui.messages, told);

    auto* add = t.s.find<QPushButton>(QStringLiteral("cmdAddStock"));
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(t.s.ui.messages.size(), size_t{2});
    QCOMPARE(t.s.ui.messages[1], std::string("自分の台紙はすでに3000件あるので、これ以上は登録できません。"));
    QCOMPARE(t.s.bytes(QStringLiteral("MyCardStock.txt")), before);
    QVERIFY(QApplication::activeModalWidget() == nullptr);

    // A shipped list too long, and the user's own short: adding one reads the lists again, and
    // what was left out is not told a second time.
    StockSession u;
    u.s.write(QStringLiteral("long.txt"), lines);
    u.setShipped(u.s.file(QStringLiteral("long.txt")));
    u.start();
    const std::vector<std::string> shippedTold{
        "台紙の一覧 CardStock.txt には台紙が多すぎるので、初めの3000件だけを読み込みました。残りの5件は選べません。"};
    QCOMPARE(u.s.ui.messages, shippedTold);
    u.addStock([](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("txtStockName"))->insert(QStringLiteral("自分の台紙"));
        d.findChild<QPushButton*>(QStringLiteral("cmdStockAdd"))->click();
    });
    QCOMPARE(u.chooser()->count(), 3000 + 1);
    QCOMPARE(u.chooser()->currentText(), QStringLiteral("自分の台紙"));
    QCOMPARE(u.s.ui.messages, shippedTold);
}

void TestCardStock::chooserFitsBesideTheNotes()
{
    // The window keeps its size; the chooser and its button lie inside the panel, above its
    // bottom border, and on none of the panel's captions, boxes, units and notes.
    StockSession t;
    frmMain& w = t.start();
    auto* panel = w.findChild<QGroupBox*>(QStringLiteral("framPaper"));
    const QList<QWidget*> mine{t.chooser(), t.s.find<QPushButton>(QStringLiteral("cmdAddStock"))};
    for (QWidget* m : mine) {
        QVERIFY(m->isVisible());
        QVERIFY(panel->rect().adjusted(2, 2, -2, -2).contains(m->geometry()));
        QVERIFY(!m->accessibleName().isEmpty() || !qobject_cast<QPushButton*>(m)->text().isEmpty());
        for (QWidget* other : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!mine.contains(other)) {
                QVERIFY2(!m->geometry().intersects(other->geometry()),
                         qPrintable(m->objectName() + QStringLiteral(" lies on ") + other->objectName()));
            }
        }
    }
    // The first note's text is whole: its label is as wide as the text wants.
    auto* note = panel->findChild<QLabel*>(QStringLiteral("lblNote(0)"));
    QVERIFY(note->width() >= note->sizeHint().width());
    QCOMPARE(w.client()->size(), QSize(630, 412));
}

void TestCardStock::theOpenListShowsTheLongestName()
{
    // The chooser is narrower than its names; its open list is as wide as the longest, the one
    // read at the start and one added by 台紙登録 afterwards.
    StockSession t;
    frmMain& w = t.start();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QComboBox* c = t.chooser();
    const auto openWidth = [&] {
        c->showPopup();
        QWidget* popup = c->view()->window();
        [&] { QVERIFY(QTest::qWaitForWindowExposed(popup)); }();
        const int width = c->view()->viewport()->width();
        c->hidePopup();
        return width;
    };
    const QFontMetrics fm(c->view()->font());
    const int shipped = fm.horizontalAdvance(QStringLiteral("US Letter 名刺10面 88.9×50.8"));
    QVERIFY(c->width() < shipped);
    QVERIFY2(openWidth() >= shipped, qPrintable(QString::number(openWidth())));

    const QString longer = QStringLiteral("自分の台紙 とても長い名前をつけた名刺の台紙 91×55");
    t.addStock([&](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("txtStockName"))->insert(longer);
        d.findChild<QPushButton*>(QStringLiteral("cmdStockAdd"))->click();
    });
    QVERIFY(t.names().contains(longer));
    const int own = fm.horizontalAdvance(longer);
    QVERIFY(own > shipped);
    QVERIFY2(openWidth() >= own, qPrintable(QString::number(openWidth())));
}

void TestCardStock::screenshots()
{
    const QString folder = qEnvironmentVariable("POMELDA_SCREENSHOTS");
    if (folder.isEmpty()) {
        QSKIP("POMELDA_SCREENSHOTS is not set");
    }
    StockSession t;
    // The shipped sample, which is printed on the first of the shipped sheets.
    t.s.write(QStringLiteral("Quarn.hst"), {"'DBG=ON", "Sample", "BJC-35v"});
    t.s.write(QStringLiteral("MyCardStock.txt"), {"自分の台紙 86×54=A4,210,297,40.5,19,86,54,0,0,2,4"});
    frmMain& w = t.start();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QComboBox* c = t.chooser();
    c->showPopup();
    QWidget* popup = c->view()->window();
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    QTest::qWait(300);
    // The window and its open list, taken from the screen, since the list is a window of its own.
    const QRect area = w.frameGeometry().united(popup->frameGeometry());
    const QPixmap shot = w.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    QVERIFY(shot.save(folder + QStringLiteral("/card-stock.png")));
    c->hidePopup();

    // 台紙登録's dialog with a name typed in.
    t.addStock([&](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("txtStockName"))->insert(QStringLiteral("自分の台紙 91×55"));
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTest::qWait(300);
        QVERIFY(d.grab().save(folder + QStringLiteral("/frmAddStock.png")));
    });
}

QTEST_MAIN(TestCardStock)
#include "test_card_stock.moc"
