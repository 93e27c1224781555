// The calibration dialog frmChkPrn, opened from the main window's menu: its boxes, its keys, the
// numbers typed with the input method on, the checks of 設 定, both answers to the save
// question, and the mark printed through the session.

#include "core/print/calibration_mark.h"
#include "core/print/recording_surface.h"
#include "core/printer/profile.h"
#include "support/input_method.h"
#include "support/modal_dialog.h"
#include "support/window_session.h"
#include "widgets/commands/frmChkPrn.h"
#include "widgets/print/print_session.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>

#include <cmath>

using namespace pomelda;
using namespace pomelda::test;
using Kind = RecordedCall::Kind;

namespace {

// The session's prints go to a recording surface that outlives them, on an A4 page whose
// printable area is 11000 x 16000 twips. `why` set: there is no printer.
class RecordingOutput : public PrintOutput {
public:
    RecordingSurface surface;
    std::string why;
    std::string unavailable(QPrinter&) override { return why; }
    std::unique_ptr<RunSurface> begin(QPrinter&) override { return std::make_unique<Run>(surface); }
    std::optional<MarkPage> portraitPage(QPrinter&) override { return MarkPage{surface.printable, 210, 297}; }

private:
    struct Run : RunSurface {
        RecordingSurface& s;
        explicit Run(RecordingSurface& r) : s(r) {}
        PrinterSurface& surface() override { return s; }
        bool finish(std::string&) override { return true; }
    };
};

// The far L's corner on that page, before the scales (twips), and its distance from the near
// one across and down (mm).
constexpr TwipsPoint FarCorner{11000 - 567, 16000 - 567};
constexpr float SpanX = FarCorner.x / TwipPerMm;
constexpr float SpanY = FarCorner.y / TwipPerMm;

// A distance as the user reads it off a ruler, to a thousandth of a millimetre.
QString mm(double v)
{
    return QString::number(v, 'f', 3);
}

// The program started on the profile "Mine" (上余白=1.5, 左余白=-1) and a card whose margins are
// 10 and 12.5, with the calibration dialog open; the profile's save is a stub that records.
struct Calibration {
    Session s;
    frmMain* w = nullptr;
    RecordingOutput* out = nullptr;
    frmChkPrn* dlg = nullptr;
    int saves = 0;
    int16_t modeAtSave = 0;
    PrinterOffsets atSave;

    // `realNameDialog`: the profile is named through the program's own name dialog. `profile`:
    // the lines of "Mine" instead.
    explicit Calibration(bool realNameDialog = false, const QStringList& profile = {})
    {
        s.write("Card.qrn", card(str(1, "A", {"上余白=0", "左余白=0"})));
        if (!profile.isEmpty()) {
            s.write("Mine.Prn", profile);
        }
        w = &s.start();
        auto o = std::make_unique<RecordingOutput>();
        out = o.get();
        out->surface.printable = {0, 0, 11000, 16000};
        w->printSession().setOutput(std::move(o));
        // The name dialog's part: it names the profile "A" and writes it.
        if (!realNameDialog) {
            w->saveProfileForCalibration = [this] {
                ++saves;
                modeAtSave = s.st.ModeInpStr;
                atSave = s.st;
                s.st.XNamePrn = "A";
                return writeProfile(s.st);
            };
        }
        open();
    }
    // Opens the dialog from the menu.
    void open()
    {
        w->findChild<QAction*>(QStringLiteral("miSetPrn"))->trigger();
        dlg = w->findChild<frmChkPrn*>(QStringLiteral("frmChkPrn"));
        if (dlg) {
            dlg->activateWindow();
            (void)QTest::qWaitForWindowActive(dlg);
        }
    }
    QLineEdit* box(int i) const { return dlg->findChild<QLineEdit*>(QStringLiteral("txtInput(%1)").arg(i)); }
    void click(const char* name)
    {
        QTest::mouseClick(dlg->findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
    }
    // Types each text into its box as a user does: into the box, Ctrl+A, then the keys (a box
    // left empty is emptied with Delete).
    void type(const QStringList& texts)
    {
        for (int i = 0; i < texts.size(); ++i) {
            QLineEdit* b = box(i);
            b->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(b, Qt::Key_A, Qt::ControlModifier);
            if (texts[i].isEmpty()) {
                QTest::keyClick(b, Qt::Key_Delete);
            } else {
                QTest::keyClicks(b, texts[i]);
            }
        }
    }
    // Gives box i the text as an input method commits it, over the whole text selected.
    void commitWithInputMethod(int i, const QString& text) { pomelda::test::typeOver(box(i), text); }
    // Turns the back mode on or off with a click on the check box 裏面の調整, where a user clicks it:
    // on its box.
    void clickBackMode()
    {
        auto* chk = dlg->findChild<QCheckBox*>(QStringLiteral("chkBack"));
        QTest::mouseClick(chk, Qt::LeftButton, {}, QPoint(8, chk->height() / 2));
    }
    QString labelText(const char* name) const { return dlg->findChild<QLabel*>(QLatin1String(name))->text(); }
    // 設 定 with No to the save question; true when the dialog took the entries and closed.
    bool commitWithoutSaving()
    {
        s.ui.answers = {false};
        click("cmdCommit");
        return s.ui.messages.empty() && !s.ui.questions.empty();
    }
};

}  // namespace

class TestCalibration : public QObject {
    Q_OBJECT

private slots:
    void opensShowingTheCurrentOffsets()
    {
        Calibration c;
        QVERIFY(c.dlg);
        QVERIFY(c.s.loaded);
        QCOMPARE(c.dlg->windowTitle(), QStringLiteral("印刷基準位置検出"));
        QTRY_VERIFY(c.dlg->isVisible());
        QCOMPARE(c.box(0)->text(), QStringLiteral("1.5"));
        QCOMPARE(c.box(1)->text(), QStringLiteral("-1"));
        QCOMPARE(c.box(2)->text(), QString());
        QCOMPARE(c.box(3)->text(), QString());
        QTRY_COMPARE(QApplication::focusWidget(), c.box(0));
        // At their places (15 twips to the pixel here), every control with a name for the reader.
        const std::pair<const char*, QRect> places[] = {
            {"cmdQuit", {8, 144, 57, 25}},      {"cmdPrn", {352, 144, 57, 25}},     {"cmdCommit", {416, 144, 57, 25}},
            {"txtInput(0)", {168, 96, 33, 18}}, {"txtInput(1)", {280, 96, 33, 18}},
        };
        for (const auto& [name, rect] : places) {
            auto* wdg = c.dlg->findChild<QWidget*>(QLatin1String(name));
            QVERIFY2(wdg, name);
            QCOMPARE(wdg->geometry(), rect);
        }
        QCOMPARE(c.dlg->findChild<QLabel*>(QStringLiteral("lblMsg(1)"))->text(),
                 QStringLiteral("1.用紙をセットして [ 印 刷 ] をクリックしてください.。"));
        for (int i = 0; i < CalibrationBoxCount; ++i) {
            QVERIFY(!c.box(i)->accessibleName().isEmpty());
        }
        // Opened again, the same dialog comes to the front.
        QCOMPARE(c.w->openCalibration(), c.dlg);
    }

    // Enter moves the focus to the other box of the corner, and typing overwrites from the
    // start of the box it lands in: "-1" typed over with 2.5 is 2.5. The dialog opens the same
    // way into its first box.
    void keyboardEntryOvertypes()
    {
        Calibration c;
        QTRY_COMPARE(QApplication::focusWidget(), c.box(0));
        QTest::keyClicks(c.box(0), "3");
        QCOMPARE(c.box(0)->text(), QStringLiteral("3.5"));
        QTest::keyClick(c.box(0), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), c.box(1));
        QTest::keyClicks(c.box(1), "2.5");
        QCOMPARE(c.box(1)->text(), QStringLiteral("2.5"));
        QTest::keyClick(c.box(1), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), c.box(0));
        QTest::keyClicks(c.box(0), "4");
        QCOMPARE(c.box(0)->text(), QStringLiteral("4.5"));
        // At the end of the text there is nothing to overwrite: the key is added.
        QTest::keyClick(c.box(0), Qt::Key_End);
        QTest::keyClicks(c.box(0), "2");
        QCOMPARE(c.box(0)->text(), QStringLiteral("4.52"));
        // The far corner's boxes go to and fro the same way.
        c.box(2)->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(c.box(2), Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), c.box(3));
        QTest::keyClick(c.box(3), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), c.box(2));
        QVERIFY(c.commitWithoutSaving());
        QCOMPARE(c.s.st.AdjustY, 4.52f);
        QCOMPARE(c.s.st.AdjustX, 2.5f);
    }

    // Blanks around a number, and what the input method gives with it on: full-width digits and
    // points, the ideographic blank, and 。 for the point.
    void typedNumbers_data()
    {
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("inputMethod");
        QTest::addColumn<float>("adjustY");
        QTest::addColumn<float>("adjustX");
        QTest::newRow("a blank after") << "5 "
                                       << " 2.5" << false << 5.0f << 2.5f;
        QTest::newRow("full-width") << "５"
                                    << "２．５" << true << 5.0f << 2.5f;
        QTest::newRow("ideographic blank and point") << "　４。２"
                                                     << "＋３　" << true << 4.2f << 3.0f;
    }
    void typedNumbers()
    {
        QFETCH(QString, top);
        QFETCH(QString, left);
        QFETCH(bool, inputMethod);
        QFETCH(float, adjustY);
        QFETCH(float, adjustX);
        Calibration c;
        if (inputMethod) {
            c.commitWithInputMethod(0, top);
            c.commitWithInputMethod(1, left);
        } else {
            c.type({top, left});
        }
        QCOMPARE(c.box(0)->text(), top);
        QCOMPARE(c.box(1)->text(), left);
        QVERIFY(c.commitWithoutSaving());
        QCOMPARE(c.s.st.AdjustY, adjustY);
        QCOMPARE(c.s.st.AdjustX, adjustX);
    }

    // Each box is checked in turn; a measure no printer gives is refused with why, and nothing
    // is stored.
    void commitChecksEveryBoxInOrder_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("focus");
        QTest::addColumn<QString>("message");
        const QString bad = QStringLiteral("入力が不正です");
        QTest::newRow("both wrong: the first") << QStringList{"abc", "x", "", ""} << 0 << bad;
        QTest::newRow("the second empty") << QStringList{"3", "", "", ""} << 1 << bad;
        QTest::newRow("a far box alone") << QStringList{"3", "2", "", "200"} << 2 << bad;
        QTest::newRow("a far box not a number") << QStringList{"3", "2", "280", "2OO"} << 3 << bad;
        QTest::newRow("the far corner above the near one") << QStringList{"3", "2", "2", "200"} << 2 << bad;
        QTest::newRow("a near corner beyond any paper")
            << QStringList{"3.4e38", "2", "", ""} << 0
            << QStringLiteral("左上の角の位置が用紙の外になります。「上から」には0mm以上297mm未満の値を入力"
                              "してください。");
        QTest::newRow("a near corner at the paper's bottom edge")
            << QStringList{"297", "2", "", ""} << 0
            << QStringLiteral("左上の角の位置が用紙の外になります。「上から」には0mm以上297mm未満の値を入力"
                              "してください。");
        QTest::newRow("a near corner left of the paper")
            << QStringList{"3", "-1", "", ""} << 1
            << QStringLiteral("左上の角の位置が用紙の外になります。「左から」には0mm以上210mm未満の値を入力"
                              "してください。");
        QTest::newRow("the far corner 0.001 mm below the near one")
            << QStringList{"5", "2.5", "5.001", mm(2.5 + SpanX)} << 2
            << QStringLiteral("右下の角の位置から求めた縦の倍率(272206.7)が、プリンタの倍率として考えられる0.9"
                              "から1.1の範囲にありません。右下の角の位置を測り直してください。");
        QTest::newRow("the far corner a fifth short across")
            << QStringList{"5", "2.5", mm(5 + SpanY), mm(2.5 + SpanX * 0.8)} << 3
            << QStringLiteral("右下の角の位置から求めた横の倍率(1.25)が、プリンタの倍率として考えられる0.9から"
                              "1.1の範囲にありません。右下の角の位置を測り直してください。");
    }
    void commitChecksEveryBoxInOrder()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, focus);
        QFETCH(QString, message);
        Calibration c;
        c.type(texts);
        c.click("cmdCommit");
        QCOMPARE(c.s.ui.messages, std::vector<std::string>{message.toStdString()});
        QCOMPARE(QApplication::focusWidget(), c.box(focus));
        QVERIFY(c.s.ui.questions.empty());
        QVERIFY(c.dlg->isVisible());
        QCOMPARE(c.s.st.AdjustY, 1.5f);
        QCOMPARE(c.s.st.AdjustX, -1.0f);
        QCOMPARE(c.s.st.ScaleY, 1.0f);
        QCOMPARE(c.s.st.ScaleX, 1.0f);
    }

    // Without a printer the mark cannot print, and the user is sent where a printer is chosen;
    // the far corner cannot give a scale, since no mark would print.
    void noPrinter()
    {
        Calibration c;
        // The program's own output says this when no printer is installed and no file chosen.
        c.out->why = NoPrinterMessage;
        c.click("cmdPrn");
        QCOMPARE(c.s.ui.messages, std::vector<std::string>{
                                      "使用できるプリンタがありません。\r\n[ 印 刷 ] か [ﾃｽﾄ印刷] の画面の [ﾌﾟﾘﾝﾀ設定] "
                                      "で、プリンタかファイルへの出力を選んでください。"});
        c.s.ui.messages.clear();
        c.type({"5", "2.5", mm(5 + SpanY), mm(2.5 + SpanX)});
        c.click("cmdCommit");
        QCOMPARE(c.s.ui.messages,
                 std::vector<std::string>{"右下の角の位置を使うには、カギ形を印刷するプリンタが必要です。[ 印 刷 ] か "
                                          "[ﾃｽﾄ印刷] の画面の [ﾌﾟﾘﾝﾀ設定] でプリンタを選んでください。"});
        QCOMPARE(QApplication::focusWidget(), c.box(2));
        QCOMPARE(c.s.st.AdjustY, 1.5f);
    }

    // No: the offsets are in use at once, with the margins net of them; nothing is written.
    void commitAnsweredNo()
    {
        Calibration c;
        c.s.ui.answers = {false};
        c.type({"5", "2.5"});
        c.click("cmdCommit");
        QCOMPARE(c.s.ui.questions, std::vector<std::string>{"現在の設定を保存しますか？"});
        QVERIFY(c.s.ui.messages.empty());
        QCOMPARE(c.s.st.AdjustY, 5.0f);
        QCOMPARE(c.s.st.AdjustX, 2.5f);
        QCOMPARE(c.s.st.yy0, 10.0f - 5);
        QCOMPARE(c.s.st.xx0, 12.5f - 2.5f);
        QCOMPARE(c.saves, 0);
        QVERIFY(!c.s.exists("A.Prn"));
        QCOMPARE(c.s.read("Mine.Prn"), (QStringList{"上余白=1.5", "左余白=-1"}));
        QTRY_VERIFY(!c.w->findChild<frmChkPrn*>());

        // The next print places the card by the new offsets, without a restart.
        c.s.st.StartPos = 0;
        QVERIFY(c.w->printSession().printTestSlot());
        const RecordedCall text = c.out->surface.of(Kind::Print).back();
        QCOMPARE(text.text, std::string("A"));
        QCOMPARE(text.at.x, (12.5f - 2.5f + 1.5f) * TwipPerMm);
        QCOMPARE(text.at.y, (10.0f - 5 + 0.5f) * TwipPerMm);
    }

    // Yes: the name dialog names the profile in its printer-profile mode and writes exactly the
    // two offsets under the name typed.
    void commitAnsweredYes()
    {
        Calibration c;
        c.s.ui.answers = {true};
        c.type({"5", "2.5"});
        c.click("cmdCommit");
        QCOMPARE(c.saves, 1);
        QCOMPARE(c.modeAtSave, int16_t(2));
        QCOMPARE(c.atSave.AdjustY, 5.0f);
        QCOMPARE(c.atSave.AdjustX, 2.5f);
        QCOMPARE(c.s.st.XNamePrn, std::string("A"));
        QCOMPARE(c.s.bytes("A.Prn"), QByteArray("\x8f\xe3\x97\x5d\x94\x92=5\r\n\x8d\xb6\x97\x5d\x94\x92=2.5\r\n"));
        QTRY_VERIFY(!c.w->findChild<frmChkPrn*>());
    }

    // The same through the program's own name dialog, the name typed into it.
    void commitAnsweredYesNamesTheProfile()
    {
        Calibration c(true);
        c.s.ui.answers = {true};
        c.type({"5", "2.5"});
        QString preset;
        pomelda::test::ModalAnswer user([&](QDialog& d) {
            auto* name = d.findChild<QLineEdit*>(QStringLiteral("txtInput"));
            preset = name->text();
            name->setText(QStringLiteral("A"));
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmdCommit")), Qt::LeftButton);
        });
        c.click("cmdCommit");
        QVERIFY(user.acted());
        QCOMPARE(preset, QStringLiteral("Mine"));
        QCOMPARE(c.s.st.XNamePrn, std::string("A"));
        QCOMPARE(c.s.bytes("A.Prn"), QByteArray("\x8f\xe3\x97\x5d\x94\x92=5\r\n\x8d\xb6\x97\x5d\x94\x92=2.5\r\n"));
        QTRY_VERIFY(!c.w->findChild<frmChkPrn*>());
    }

    // 印 刷 prints the mark on one page through the session; the far corner measured then gives
    // the scales, which the next print uses at once.
    void printedMarkGivesTheScales()
    {
        Calibration c;
        c.click("cmdPrn");
        RecordingSurface& p = c.out->surface;
        QCOMPARE(p.of(Kind::Line).size(), size_t(4));
        QCOMPARE(p.of(Kind::EndDoc).size(), size_t(1));
        QVERIFY(c.s.ui.messages.empty());
        QVERIFY(c.dlg->isVisible());

        // The far corner came out 0.5 % too wide and 1 % too short.
        c.type({"5", "2.5", mm(5 + SpanY * 0.99), mm(2.5 + SpanX * 1.005)});
        QVERIFY(c.commitWithoutSaving());
        QVERIFY(std::abs(c.s.st.ScaleX - 1 / 1.005f) < 1e-4f);
        QVERIFY(std::abs(c.s.st.ScaleY - 1 / 0.99f) < 1e-4f);

        p.calls.clear();
        QVERIFY(c.w->printSession().printCalibrationMark());
        const auto lines = p.of(Kind::Line);
        QVERIFY(std::abs(lines.back().from.x - FarCorner.x * c.s.st.ScaleX) < 0.01f);
    }

    // The mark printed, the dialog closed and opened again: the far corner still gives the
    // scales, from the mark the printer prints on its page.
    void reopenedDialogTakesTheFarCorner()
    {
        Calibration c;
        c.click("cmdPrn");
        c.click("cmdQuit");
        QTRY_VERIFY(!c.w->findChild<frmChkPrn*>());
        c.open();
        QVERIFY(c.dlg);
        c.type({"5", "2.5", mm(5 + SpanY * 0.99), mm(2.5 + SpanX * 1.005)});
        QVERIFY(c.commitWithoutSaving());
        QVERIFY(std::abs(c.s.st.ScaleX - 1 / 1.005f) < 1e-4f);
        QVERIFY(std::abs(c.s.st.ScaleY - 1 / 0.99f) < 1e-4f);
    }

    // A second calibration, of a profile already scaled 0.995 across and 1.0101 down, on a
    // printer that stretches 0.4 % across and shrinks 0.8 % down: each direction's new scale
    // comes from its own measure and its own old scale.
    void secondCalibrationFromOtherScales()
    {
        Calibration c(false, {"上余白=1.5", "左余白=1", "横倍率=0.995", "縦倍率=1.0101"});
        QCOMPARE(c.s.st.ScaleX, 0.995f);
        QCOMPARE(c.s.st.ScaleY, 1.0101f);
        c.click("cmdPrn");
        // Where the far corner was drawn, and where this printer puts it on the paper.
        const RecordedCall far = c.out->surface.of(Kind::Line).at(2);
        const double downMm = far.from.y * 0.992 / TwipPerMm;
        const double acrossMm = far.from.x * 1.004 / TwipPerMm;
        c.type({"3", "4", mm(3 + downMm), mm(4 + acrossMm)});
        QVERIFY(c.commitWithoutSaving());
        QVERIFY2(std::abs(c.s.st.ScaleX - 1 / 1.004f) < 2e-5f, std::to_string(c.s.st.ScaleX).c_str());
        QVERIFY2(std::abs(c.s.st.ScaleY - 1 / 0.992f) < 2e-5f, std::to_string(c.s.st.ScaleY).c_str());
    }

    // The far corner's boxes show a distance of three digits whole: 282.0 is not cut to "?82.0".
    void farBoxesShowThreeDigits()
    {
        Calibration c;
        for (int i : {FarTop, FarLeft}) {
            QLineEdit* b = c.box(i);
            c.type({});
            b->setFocus(Qt::MouseFocusReason);
            QTest::keyClicks(b, "282.25");
            QStyleOptionFrame opt;
            opt.initFrom(b);
            opt.lineWidth = b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, b);
            opt.state |= QStyle::State_Sunken;
            const QRect contents = b->style()->subElementRect(QStyle::SE_LineEditContents, &opt, b);
            const QMargins m = b->textMargins();
            // Qt keeps 2 pixels between the frame and the text on either side.
            const int room = contents.width() - m.left() - m.right() - 2 * 2;
            QVERIFY2(QFontMetrics(b->font()).horizontalAdvance(b->text()) < room, qPrintable(QString::number(room)));
            // Every control of the row stays inside the dialog, and the far boxes do not overlap.
            QVERIFY(c.dlg->rect().contains(b->geometry()));
        }
        QVERIFY(c.box(FarTop)->geometry().right() < c.dlg->findChild<QLabel*>(QStringLiteral("lblmm(2)"))->x() + 2);
        QVERIFY(c.dlg->findChild<QLabel*>(QStringLiteral("lblmm(2)"))->geometry().right() <
                c.dlg->findChild<QLabel*>(QStringLiteral("lblInput(3)"))->x());
        QVERIFY(c.dlg->findChild<QLabel*>(QStringLiteral("lblmm(3)"))->geometry().right() < c.dlg->width());
    }

    // The program's own output tells the page a print would start on, in portrait, whatever the
    // orientation chosen: A4 to a file is the whole page.
    void qtOutputTellsItsPortraitPage()
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFileName(QDir::temp().filePath(QStringLiteral("pomelda-unused.pdf")));
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Landscape);
        QtPrintOutput out;
        const std::optional<MarkPage> page = out.portraitPage(printer);
        QVERIFY(page);
        QVERIFY(std::abs(page->paperWidth - 210) < 0.1f);
        QVERIFY(std::abs(page->paperHeight - 297) < 0.1f);
        // Qt gives A4 in whole points, 595 x 842.
        QVERIFY(std::abs(page->printable.width - 210 * 1440 / 25.4f) < 10);
        QVERIFY(std::abs(page->printable.height - 297 * 1440 / 25.4f) < 10);
        QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
    }

    // The back mode, on a printer whose front offsets are 5 down and 4 across and whose back page
    // lands 3 mm right of and 2 mm below the front's: the back's mark prints alone, mirrored
    // like a card (192 mm across, 10 mm down on A4, its arms left and down), the user measures
    // it 17 mm from the back's top edge and 11 mm from its right edge, and 設 定 stores the back
    // page's origin, 7 and 7, in the profile: the front's offsets and the scales stay.
    void backModeCalibratesTheBackPage()
    {
        Calibration c(false, {"上余白=5", "左余白=4", "横倍率=0.995"});
        auto* chk = c.dlg->findChild<QCheckBox*>(QStringLiteral("chkBack"));
        QVERIFY(chk);
        QCOMPARE(chk->text(), QStringLiteral("裏面の調整"));
        QCOMPARE(chk->accessibleName(), QStringLiteral("裏面の調整"));
        QVERIFY(!chk->isChecked());
        c.clickBackMode();
        QVERIFY(chk->isChecked());
        QVERIFY(c.dlg->backMode());
        QCOMPARE(c.labelText("lblMsg(0)"), QStringLiteral("プリンタの裏面の印刷基準位置を検出します。"));
        QCOMPARE(c.labelText("lblMsg(1)"),
                 QStringLiteral("1.用紙を長い辺で裏返してセットし、[ 印 刷 ] をクリックしてください。"));
        QCOMPARE(c.labelText("lblCorner(0)"), QStringLiteral("裏面の右上の角："));
        QCOMPARE(c.labelText("lblInput(1)"), QStringLiteral("右から"));
        QCOMPARE(c.box(1)->accessibleName(), QStringLiteral("裏面の右上の角 右から"));
        // Where the corner lands once the back page's offsets are right; no far corner.
        QCOMPARE(c.box(0)->text(), QStringLiteral("15"));
        QCOMPARE(c.box(1)->text(), QStringLiteral("14"));
        QVERIFY(!c.box(FarTop)->isVisible());
        QVERIFY(!c.box(FarLeft)->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), c.box(0));

        c.click("cmdPrn");
        // One page in portrait; across through the printer's scale, as every print.
        const auto lines = c.out->surface.of(Kind::Line);
        QCOMPARE(lines.size(), size_t(2));
        QCOMPARE(lines[0].from, (TwipsPoint{192 * TwipPerMm * 0.995f, 567}));
        QCOMPARE(lines[0].to, (TwipsPoint{(192 * TwipPerMm - 500) * 0.995f, 567}));
        QCOMPARE(lines[1].to, (TwipsPoint{192 * TwipPerMm * 0.995f, 567 + 500}));
        QCOMPARE(c.out->surface.of(Kind::Portrait).size(), size_t(1));
        QCOMPARE(c.out->surface.of(Kind::EndDoc).size(), size_t(1));
        QVERIFY(c.s.ui.messages.empty());

        // Typed over as a user does, the second box in full-width digits from the input method.
        QTest::keyClicks(c.box(0), "17");
        QCOMPARE(c.box(0)->text(), QStringLiteral("17"));
        c.commitWithInputMethod(1, QStringLiteral("１１"));
        c.s.ui.answers = {true};
        c.click("cmdCommit");
        QVERIFY(c.s.ui.messages.empty());
        QCOMPARE(c.s.ui.questions, std::vector<std::string>{"現在の設定を保存しますか？"});
        QCOMPARE(c.saves, 1);
        QCOMPARE(c.s.read("A.Prn"), (QStringList{"上余白=5", "左余白=4", "裏上余白=7", "裏左余白=7", "横倍率=0.995"}));
        QCOMPARE(c.s.st.AdjustY, 5.0f);
        QCOMPARE(c.s.st.AdjustX, 4.0f);
        QCOMPARE(c.s.st.ScaleX, 0.995f);
        QCOMPARE(c.s.st.ScaleY, 1.0f);
        QCOMPARE(c.s.read("Mine.Prn"), (QStringList{"上余白=5", "左余白=4", "横倍率=0.995"}));
        QTRY_VERIFY(!c.w->findChild<frmChkPrn*>());

        // Opened again, the back's mark lands where it should: 15 mm down, 14 mm from the right.
        c.open();
        c.clickBackMode();
        c.out->surface.calls.clear();
        c.click("cmdPrn");
        const RecordedCall arm = c.out->surface.of(Kind::Line).at(0);
        QCOMPARE(arm.from.x, (196.0f - 7) * TwipPerMm * 0.995f);
        QCOMPARE(arm.from.y, (15.0f - 7) * TwipPerMm);
    }

    // In the back mode each box is checked in turn, with the back's words; turned off again, the
    // dialog is the front's, its boxes showing the front's offsets.
    // On a printer that prints both sides itself, 両面印刷で表と裏に印刷する sends both marks in one
    // job of two pages asked two-sided: the front's two Ls, a new page, the back's L, mirrored as
    // alone. Offered in the back mode only; the first step says what prints.
    void backModeCanPrintBothMarksTwoSided()
    {
        Calibration c(false, {"上余白=5", "左余白=4"});
        auto* two = c.dlg->findChild<QCheckBox*>(QStringLiteral("chkTwoSided"));
        QVERIFY(two);
        QCOMPARE(two->accessibleName(), QStringLiteral("両面印刷で表と裏に印刷する"));
        QVERIFY(!two->isVisible());
        c.clickBackMode();
        QVERIFY(two->isVisible());
        QTest::mouseClick(two, Qt::LeftButton, {}, QPoint(8, two->height() / 2));
        QVERIFY(two->isChecked());
        QCOMPARE(c.labelText("lblMsg(1)"),
                 QStringLiteral("1.用紙をセットし、[ 印 刷 ] をクリックしてください。表と裏に両面印刷されます。"));
        c.click("cmdPrn");
        const pomelda::RecordingSurface& out = c.out->surface;
        QCOMPARE(out.twoSided, std::vector<bool>{true});
        QCOMPARE(out.of(Kind::NewPage).size(), size_t(1));
        QCOMPARE(out.of(Kind::EndDoc).size(), size_t(1));
        const auto lines = out.of(Kind::Line);
        QCOMPARE(lines.size(), size_t(6));
        // The front's near L at its origin, then on the second page the back's, as alone.
        QCOMPARE(lines[0].from, (TwipsPoint{0, 0}));
        QCOMPARE(lines[4].from, (TwipsPoint{192 * TwipPerMm, 567}));
        QVERIFY(c.s.ui.messages.empty());
        // Its corner is measured as the lone back mark's is.
        QCOMPARE(c.box(0)->text(), QStringLiteral("15"));
        QCOMPARE(c.box(1)->text(), QStringLiteral("14"));
    }

    void backModeChecksItsBoxes()
    {
        Calibration c(false, {"上余白=5", "左余白=4"});
        c.clickBackMode();
        c.type({"abc", "x"});
        c.click("cmdCommit");
        QCOMPARE(c.s.ui.messages, std::vector<std::string>{"入力が不正です"});
        QCOMPARE(QApplication::focusWidget(), c.box(0));
        c.s.ui.messages.clear();
        c.type({"15", "-1"});
        c.click("cmdCommit");
        QCOMPARE(c.s.ui.messages,
                 std::vector<std::string>{
                     "右上の角の位置が用紙の外になります。「右から」には0mm以上210mm未満の値を入力してください。"});
        QCOMPARE(QApplication::focusWidget(), c.box(1));
        c.s.ui.messages.clear();
        // Drawn 10 mm down, the corner cannot be found 9 mm from the top: the origin would be
        // above the paper.
        c.type({"9", "14"});
        c.click("cmdCommit");
        QCOMPARE(c.s.ui.messages,
                 std::vector<std::string>{"測った位置では、裏面の印刷基準位置が用紙の外になります。"
                                          "裏面の右上に印刷されたカギ形の角の位置を測り直してください。"});
        QVERIFY(!c.s.st.BackAdjustY);
        QVERIFY(!c.s.st.BackAdjustX);
        QVERIFY(c.s.ui.questions.empty());

        c.clickBackMode();
        QVERIFY(!c.dlg->backMode());
        QCOMPARE(c.labelText("lblMsg(0)"), QStringLiteral("プリンタの印刷基準位置を検出します。"));
        QCOMPARE(c.labelText("lblInput(1)"), QStringLiteral("左から"));
        QCOMPARE(c.box(0)->text(), QStringLiteral("5"));
        QCOMPARE(c.box(1)->text(), QStringLiteral("4"));
        QVERIFY(c.box(FarTop)->isVisible());
        c.click("cmdPrn");
        QCOMPARE(c.out->surface.of(Kind::Line).size(), size_t(4));
    }

    // With POMELDA_SCREENSHOTS naming a folder: the dialog with the near corner measured, as a
    // user fills it in after printing the mark, as frmChkPrn.png; and in its back mode, the
    // back's corner measured, as frmChkPrn-back.png.
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("POMELDA_SCREENSHOTS");
        if (folder.isEmpty()) {
            QSKIP("POMELDA_SCREENSHOTS is not set");
        }
        Calibration c;
        QVERIFY(c.dlg);
        c.type({"4.2", "3.4"});
        QTest::qWait(300);
        QVERIFY(c.dlg->grab().save(folder + QStringLiteral("/frmChkPrn.png")));
        c.clickBackMode();
        c.type({"16.5", "13"});
        QTest::qWait(300);
        QVERIFY(c.dlg->grab().save(folder + QStringLiteral("/frmChkPrn-back.png")));
    }
};

QTEST_MAIN(TestCalibration)
#include "test_calibration.moc"
