// The calibration dialog frmChkPrn, opened from the main window's menu: its boxes, its keys, the
// checks of 設 定, both answers to the save question, and the mark printed through the session.

#include "core/print/calibration_mark.h"
#include "core/print/recording_surface.h"
#include "core/printer/profile.h"
#include "support/modal_dialog.h"
#include "support/window_session.h"
#include "widgets/commands/frmChkPrn.h"
#include "widgets/print/print_session.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

using namespace pomelda;
using namespace pomelda::test;
using Kind = RecordedCall::Kind;

namespace {

// The session's prints go to a recording surface that outlives them.
class RecordingOutput : public PrintOutput {
public:
    RecordingSurface surface;
    std::string unavailable(QPrinter&) override { return {}; }
    std::unique_ptr<RunSurface> begin(QPrinter&) override { return std::make_unique<Run>(surface); }

private:
    struct Run : RunSurface {
        RecordingSurface& s;
        explicit Run(RecordingSurface& r) : s(r) {}
        PrinterSurface& surface() override { return s; }
        bool finish(std::string&) override { return true; }
    };
};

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

    // `realNameDialog`: the profile is named through the program's own name dialog.
    explicit Calibration(bool realNameDialog = false)
    {
        s.write("Card.qrn", card(str(1, "A", {"上余白=0", "左余白=0"})));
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
    void type(const QStringList& texts)
    {
        for (int i = 0; i < texts.size(); ++i) {
            box(i)->setText(texts[i]);
        }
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

    void enterAndOvertype()
    {
        Calibration c;
        QTest::keyClick(c.box(0), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), c.box(1));
        QTest::keyClick(c.box(1), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), c.box(0));
        QTest::keyClick(c.box(2), Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), c.box(3));
        // Typing replaces the character after the caret; at the end it adds.
        c.box(0)->setCursorPosition(0);
        QTest::keyClicks(c.box(0), "3");
        QCOMPARE(c.box(0)->text(), QStringLiteral("3.5"));
        c.box(0)->end(false);
        QTest::keyClicks(c.box(0), "2");
        QCOMPARE(c.box(0)->text(), QStringLiteral("3.52"));
    }

    void commitChecksEveryBoxInOrder_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("focus");
        QTest::addColumn<QString>("message");
        const QString bad = QString::fromUtf8(BadEntryMessage);
        QTest::newRow("both wrong: the first") << QStringList{"abc", "x", "", ""} << 0 << bad;
        QTest::newRow("the second empty") << QStringList{"3", "", "", ""} << 1 << bad;
        QTest::newRow("a far box alone") << QStringList{"3", "2", "", "200"} << 2 << bad;
        QTest::newRow("a far box not a number") << QStringList{"3", "2", "280", "2OO"} << 3 << bad;
        QTest::newRow("far boxes before any mark")
            << QStringList{"3", "2", "280", "200"} << 2 << QString::fromUtf8(PrintMarkFirstMessage);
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

        // The far corner (10433, 15433) twips out came out 0.5 % too wide and 1 % too short.
        const float spanX = 10433 / TwipPerMm;
        const float spanY = 15433 / TwipPerMm;
        c.s.ui.answers = {false};
        c.type({"5", "2.5", QString::number(5 + spanY * 0.99, 'f', 3), QString::number(2.5 + spanX * 1.005, 'f', 3)});
        c.click("cmdCommit");
        QVERIFY(c.s.ui.messages.empty());
        QVERIFY(std::abs(c.s.st.ScaleX - 1 / 1.005f) < 1e-4f);
        QVERIFY(std::abs(c.s.st.ScaleY - 1 / 0.99f) < 1e-4f);

        p.calls.clear();
        QVERIFY(c.w->printSession().printCalibrationMark());
        const auto lines = p.of(Kind::Line);
        QVERIFY(std::abs(lines.back().from.x - 10433 * c.s.st.ScaleX) < 0.01f);
    }

    // With POMELDA_SCREENSHOTS naming a folder: the dialog with the near corner measured, as a
    // user fills it in after printing the mark, as frmChkPrn.png.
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
    }
};

QTEST_MAIN(TestCalibration)
#include "test_calibration.moc"
