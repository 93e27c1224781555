// The print commands through the windows: 印 刷 with the number dialog frmInpNum, ﾃｽﾄ印刷 with
// the start-slot dialog frmPosLabel, the printer set-up, one print at a time, the card view the
// composer reads, and the printer chooser reading a profile's offsets. Prints go to a recording
// surface given to the session; what the composer draws is tested with the composer.

#include "core/design/editor.h"
#include "core/layout/model.h"
#include "core/print/print_run.h"
#include "gui/fonts/fonts.h"
#include "gui/print/file_picture.h"
#include "gui/print/print_thread.h"
#include "support/input_method.h"
#include "support/small_disk.h"
#include "support/window_session.h"
#include "widgets/commands/frmChkPrn.h"
#include "widgets/design/card_preview.h"
#include "widgets/print/frmInpNum.h"
#include "widgets/print/frmPosLabel.h"
#include "widgets/print/frmPreview.h"
#include "widgets/print/preview_card_view.h"
#include "widgets/print/print_session.h"
#include "widgets/print_marks.h"
#include "widgets/shell/frmMain.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

using pomelda::test::child;
using pomelda::test::Session;

namespace {

// Every call a print makes on its surface, by name ("endDoc", "setPortrait"...); `onCall`
// runs at each, in the middle of the print: on the window's thread, as whatever the user does
// during a print, while the print's thread waits for it.
class Recorder : public pomelda::PrinterSurface {
public:
    std::vector<std::string>& calls;
    std::function<void(const std::string&)>& onCall;
    Recorder(std::vector<std::string>& c, std::function<void(const std::string&)>& f) : calls(c), onCall(f) {}

    void setPortrait() override { note("setPortrait"); }
    void setHighQuality() override { note("setHighQuality"); }
    void setScaleTwips() override { note("setScaleTwips"); }
    void setFont(const std::string&, float, bool, bool) override { note("setFont"); }
    void setTextColor(int32_t) override { note("setTextColor"); }
    bool isMonochrome() const override { return false; }
    void setCurrentX(float x) override { x_ = x; }
    void setCurrentY(float y) override { y_ = y; }
    float currentX() const override { return x_; }
    float currentY() const override { return y_; }
    void print(const std::string& text) override { note("print " + text); }
    float textWidth(const std::string& text) override { return 100.0f * static_cast<float>(text.size()); }
    void setPenWidth(int) override { note("setPenWidth"); }
    void line(pomelda::TwipsPoint, pomelda::TwipsPoint, int32_t) override { note("line"); }
    void fillRect(const pomelda::TwipsRect&, int32_t) override { note("fillRect"); }
    void squares(const pomelda::SquarePicture&) override { note("squares"); }
    // A picture from its file, by the size of the file's pixels.
    bool sharpPicture(const pomelda::SharpPicture& p) override
    {
        const auto* file = dynamic_cast<const pomelda::QtFilePicture*>(p.file.get());
        note(file ? QStringLiteral("sharp %1x%2").arg(file->pixels().width()).arg(file->pixels().height()).toStdString()
                  : "sharp");
        return true;
    }
    pomelda::TwipsRect printableArea() override { return {0, 0, 11000, 16000}; }
    void endDoc() override { note("endDoc"); }

private:
    void note(const std::string& op)
    {
        calls.push_back(op);
        if (!onCall) {
            return;
        }
        if (QThread::currentThread() == qApp->thread()) {
            onCall(op);
        } else {
            QMetaObject::invokeMethod(
                qApp, [&] { onCall(op); }, Qt::BlockingQueuedConnection);
        }
    }
    float x_ = 0;
    float y_ = 0;
};

// The session's output in tests: records the prints, and can refuse to start or fail at the end.
class RecordingOutput : public pomelda::PrintOutput {
public:
    std::vector<std::string> calls;
    std::function<void(const std::string&)> onCall;
    int begun = 0;              // prints started
    std::string why;            // set: nothing can be printed
    bool fail = false;          // the print fails at its end...
    std::string error;          // ...saying this
    QString printerFile;        // the printer's output file when the last print began
    std::vector<int16_t> ends;  // the printed slot (StartPos) at each endDoc
    pomelda::PrintSession* session = nullptr;

    std::string unavailable(QPrinter&) override { return why; }
    std::unique_ptr<pomelda::RunSurface> begin(QPrinter& printer) override
    {
        ++begun;
        printerFile = printer.outputFileName();
        return std::make_unique<Run>(*this);
    }

    int count(const std::string& op) const { return static_cast<int>(std::count(calls.begin(), calls.end(), op)); }

private:
    struct Run : pomelda::RunSurface {
        RecordingOutput& out;
        std::function<void(const std::string&)> hook;
        Recorder surface_;
        explicit Run(RecordingOutput& o) : out(o), surface_(o.calls, hook)
        {
            hook = [this](const std::string& op) {
                if (op == "endDoc" && out.session && out.session->printed()) {
                    out.ends.push_back(out.session->printed()->StartPos);
                }
                if (out.onCall) {
                    out.onCall(op);
                }
            };
        }
        pomelda::PrinterSurface& surface() override { return surface_; }
        bool finish(std::string& e) override
        {
            e = out.error;
            return !out.fail;
        }
    };
};

// A started program whose prints go to a recording output: a 2 x 5 sheet of 91 x 55 mm cards.
struct PrintFixture {
    Session s;
    RecordingOutput* out = nullptr;
    frmMain* w = nullptr;

    // `extraLines` are items of the card; `prepare` writes files before the program starts.
    explicit PrintFixture(const QStringList& extraLines = {}, const std::function<void(Session&)>& prepare = {})
    {
        if (prepare) {
            prepare(s);
        }
        if (!extraLines.isEmpty()) {
            s.write(QStringLiteral("Card.qrn"),
                    QStringList{QStringLiteral("上余白=10"), QStringLiteral("左余白=12.5"),
                                QStringLiteral("ラベル幅=91"), QStringLiteral("ラベル高さ=55"),
                                QStringLiteral("列数=2"), QStringLiteral("行数=5")} +
                        extraLines);
        }
        w = &s.start();
        auto o = std::make_unique<RecordingOutput>();
        out = o.get();
        out->session = &w->printSession();
        w->printSession().setOutput(std::move(o));
        // A set-up dialog that the test has not scripted must not open.
        w->printSession().setSetUpDialog([](QPrinter&, QWidget*) {
            qWarning("unexpected printer set-up");
            return false;
        });
    }

    template <class T>
    T* dialog(const char* name) const
    {
        return w->findChild<T*>(QLatin1String(name));
    }
    frmInpNum* openInpNum()
    {
        QTest::mouseClick(s.find<QPushButton>(QStringLiteral("cmdCommit")), Qt::LeftButton);
        auto* d = dialog<frmInpNum>("frmInpNum");
        if (d) {
            [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(d);
        }
        return d;
    }
    frmPosLabel* openPosLabel()
    {
        QTest::mouseClick(s.find<QPushButton>(QStringLiteral("cmdPrnTest")), Qt::LeftButton);
        auto* d = dialog<frmPosLabel>("frmPosLabel");
        if (d) {
            [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(d);
        }
        return d;
    }
};

// Pixels of a rectangle in twips, as the dialogs place their controls.
QRect px(const QWidget& w, const QRectF& twips)
{
    return pomelda::toPixels(pomelda::scaleOf(w), twips);
}

}  // namespace

class TestPrintDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void sheetCountDialog();
    void sheetCountPromptFollowsThePanel();
    void numbersTypedWithTheInputMethod();
    void commitPrints_data();
    void commitPrints();
    void noSheetsIsTold_data();
    void noSheetsIsTold();
    void stopMidRun_data();
    void stopMidRun();
    void aligningDuringARun();
    void leaveMidRun_data();
    void leaveMidRun();
    void leaveDuringATestPrint();
    void missingPictureIsNamed();
    void closingPrintsNothing_data();
    void closingPrintsNothing();
    void noPrinterKeepsTheDialog();
    void aFailedPrintIsReported();

    void startSlotDialog();
    void miniature();
    void miniatureOfASheetHeldTurned();
    void pressOnASlotPrintsOneCard_data();
    void pressOnASlotPrintsOneCard();
    void keyboardChoosesASlot();
    void outlineFromTheStartSlotDialog();
    void quitWhileTheOutlinePrints();

    void onePrintAtATime();
    void printerSetUp();
    void qtOutput();
    void printToAFile();
    void printToAFullFileSystem();
    void noCardOnThePaperIsNoSuccess();
    void printsOnTheLayoutsPaper();
    void cardViewReadsThePreview();
    void sharpPicturesFromTheirFiles();
    void aPictureTooLargeIsToldOnceARun();
    void windowProgress();
    void printsBesideTheWindow();
    void printerChooserReadsOffsets();
    void mergePrintFromTheNumberDialog();
    void mergeRefusesAMissingColumn();
    void aTestPrintFromATableShowsItsFirstRow();

    void screenshots();
};

void TestPrintDialogs::initTestCase()
{
    pomelda::installJapaneseFonts();
    pomelda::installQtTranslations(*QCoreApplication::instance());
}

void TestPrintDialogs::sheetCountDialog()
{
    PrintFixture f;
    f.s.st.flgTest = 1;
    f.s.st.InpNumMode = 1;
    frmInpNum* d = f.openInpNum();
    QVERIFY(d);
    QCOMPARE(f.s.st.flgTest, int16_t(0));
    QCOMPARE(f.s.st.InpNumMode, int16_t(0));
    QCOMPARE(d->mode(), frmInpNum::Mode::SheetCount);
    QCOMPARE(d->windowTitle(), QStringLiteral("枚数指定"));
    QTRY_COMPARE(QApplication::focusWidget(), child(d, "txtInput"));
    // A row below the buttons holds プレビュー, and below it the 差し込み印刷 part.
    QCOMPARE(d->size(), px(*d, {0, 0, 3255, 1725 + 480 + 1935}).size());
    QVERIFY(d->testAttribute(Qt::WA_DeleteOnClose));
    // Modeless: the main window stays usable.
    QVERIFY(!d->isModal());
    QVERIFY(!QApplication::activeModalWidget());
    // Centred on the screen.
    const QRect screen = d->screen()->geometry();
    QVERIFY(qAbs(d->frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(d->frameGeometry().center().y() - screen.center().y()) <= 1);

    struct Control {
        const char* name;
        const char* caption;
        QRectF twips;
    } controls[] = {
        {"txtInput", "", {1920, 360, 495, 270}},
        {"lblMsg(1)", "枚", {2415, 480, 720, 210}},
        {"lblCount", "", {120, 840, 3015, 255}},
        {"cmdQuit", "中 止", {120, 1200, 855, 375}},
        {"cmdSetPrn", "ﾌﾟﾘﾝﾀ設定", {1080, 1200, 1095, 375}},
        {"cmdCommit", "確 定", {2280, 1200, 855, 375}},
        {"cmdPreview", "プレビュー", {120, 1680, 1095, 375}},
    };
    for (const auto& c : controls) {
        QWidget* w = child(d, c.name);
        QVERIFY2(w, c.name);
        QCOMPARE(w->geometry(), px(*d, c.twips));
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            text = l->text();
        } else if (auto* b = qobject_cast<QPushButton*>(w)) {
            text = b->text();
            QVERIFY(!b->autoDefault() && !b->isDefault());
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            text = e->text();
        }
        QCOMPARE(text, QString::fromUtf8(c.caption));
    }
    auto* prompt = child<QLabel>(d, "lblMsg(0)");
    QCOMPARE(prompt->geometry().topLeft(), px(*d, {195, 360, 1, 1}).topLeft());
    QCOMPARE(prompt->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(child<QLabel>(d, "lblCount")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // The unit stands clear of the box.
    QVERIFY(child(d, "lblMsg(1)")->x() >= child(d, "txtInput")->geometry().right() + 1);

    // Opening again gives a fresh dialog in place of the one still open.
    QPointer<frmInpNum> first = d;
    frmInpNum* second = f.openInpNum();
    QTRY_VERIFY(first.isNull());
    QVERIFY(second && second->isVisible());

    prompt = child<QLabel>(second, "lblMsg(0)");
    QCOMPARE(prompt->text(), QStringLiteral("1面 10枚(2×5)を"));
    // The prompt fits its label.
    QVERIFY(prompt->fontMetrics().horizontalAdvance(prompt->text()) <= prompt->width());
}

void TestPrintDialogs::sheetCountPromptFollowsThePanel()
{
    PrintFixture f;
    QLineEdit* col = f.w->panelBox(pomelda::PanelField::Col);
    col->setText(QStringLiteral("3"));
    frmInpNum* d = f.openInpNum();
    QCOMPARE(child<QLabel>(d, "lblMsg(0)")->text(), QStringLiteral("1面 15枚(3×5)を"));
    QCOMPARE(f.s.st.ColLabel, int16_t(3));
}

// The panel's columns and the number of sheets typed with the input method on, a blank after
// the count: the prompt and the print read them as typed in ASCII.
void TestPrintDialogs::numbersTypedWithTheInputMethod()
{
    PrintFixture f;
    const auto typeIn = [](QLineEdit* b, const QString& text) {
        pomelda::test::typeOver(b, text);
        QCOMPARE(b->text(), text);
    };
    typeIn(f.w->panelBox(pomelda::PanelField::Col), QStringLiteral("３"));
    QPointer<frmInpNum> d = f.openInpNum();
    QVERIFY(d);
    QCOMPARE(child<QLabel>(d, "lblMsg(0)")->text(), QStringLiteral("1面 15枚(3×5)を"));
    typeIn(child<QLineEdit>(d, "txtInput"), QStringLiteral("２ "));
    auto* commit = child<QPushButton>(d, "cmdCommit");
    commit->setFocus();
    QTest::keyClick(commit, Qt::Key_Return);
    QCOMPARE(f.out->count("endDoc"), 2);
    QTRY_VERIFY(!d);
}

void TestPrintDialogs::commitPrints_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("how");  // click, space, enter
    QTest::addColumn<int>("sheets");

    QTest::newRow("2 sheets, clicked") << QStringLiteral("2") << QStringLiteral("click") << 2;
    QTest::newRow("2.5 sheets by Space") << QStringLiteral("2.5") << QStringLiteral("space") << 3;
    QTest::newRow("Enter on 確 定") << QStringLiteral("2") << QStringLiteral("enter") << 2;
    QTest::newRow("keypad Enter on 確 定") << QStringLiteral("1") << QStringLiteral("keypad") << 1;
}

// The disk message, in the program's own words.
const char* const DiskMessage = "印刷処理はハードディスクに処理ファイルを作成します。\r\nハードディスク上に十分な空き"
                                "領域がないとエラーになります。";

// 確 定 shows the disk message and prints every slot of every sheet, a document a sheet, with
// the sheet and the card in it as progress; Enter on 確 定 prints the same sheets once, without
// the message, orientation or captions. The dialog closes either way.
void TestPrintDialogs::commitPrints()
{
    QFETCH(QString, text);
    QFETCH(QString, how);
    QFETCH(int, sheets);
    const bool quiet = how == QLatin1String("enter") || how == QLatin1String("keypad");
    // The number of sheets is the core's to read from the text.
    QCOMPARE(pomelda::sheetsToPrint(text.toStdString()), sheets);

    PrintFixture f;
    frmInpNum* d = f.openInpNum();
    QPointer<frmInpNum> alive = d;
    auto* lblCount = child<QLabel>(d, "lblCount");
    auto* cmdCommit = child<QPushButton>(d, "cmdCommit");
    child<QLineEdit>(d, "txtInput")->setText(text);
    // What the user sees at the end of each sheet, and while its slots print.
    QStringList atEnd;
    QStringList slotCaptions;
    f.out->onCall = [&](const std::string& op) {
        QVERIFY(alive);
        QVERIFY(f.w->printSession().printing());
        // 中 止 stops the run while it prints.
        QVERIFY(child<QPushButton>(d, "cmdQuit")->isEnabled());
        if (op == "endDoc") {
            atEnd << lblCount->text() + u'|' + f.w->lblMsg6()->text();
        } else if (!f.w->lblMsg6()->text().isEmpty()) {
            slotCaptions << f.w->lblMsg6()->text();
        }
    };

    cmdCommit->setFocus();
    if (how == QLatin1String("click")) {
        QTest::mouseClick(cmdCommit, Qt::LeftButton);
    } else if (how == QLatin1String("space")) {
        QTest::keyClick(cmdCommit, Qt::Key_Space);
    } else if (how == QLatin1String("enter")) {
        QTest::keyClick(cmdCommit, Qt::Key_Return);
    } else {
        QTest::keyClick(cmdCommit, Qt::Key_Enter, Qt::KeypadModifier);
    }

    const std::vector<std::string> message{DiskMessage};
    QCOMPARE(f.s.ui.messages, quiet ? std::vector<std::string>{} : message);
    // One print, whichever way 確 定 was used: Enter is no click as well.
    QCOMPARE(f.out->begun, 1);
    QTRY_VERIFY(alive.isNull());
    QVERIFY(!f.w->printSession().printing());
    QVERIFY(f.s.find<QPushButton>(QStringLiteral("cmdCommit"))->isEnabled());
    QCOMPARE(f.s.st.flgTest, int16_t(0));

    QCOMPARE(f.out->count("endDoc"), sheets);
    QCOMPARE(f.out->count("setPortrait"), quiet ? 0 : 1);
    // Every slot of every sheet, in order.
    std::vector<int16_t> expectedSlots;
    QStringList expectedEnds;
    for (int k = 1; k <= sheets; ++k) {
        expectedSlots.push_back(9);
        expectedEnds << (quiet ? QStringLiteral("|") : QStringLiteral("%1 枚目 (10/10)|").arg(k));
    }
    QCOMPARE(f.out->ends, expectedSlots);
    QCOMPARE(atEnd, expectedEnds);
    for (const QString& c : slotCaptions) {
        QVERIFY2(!quiet && QRegularExpression(QStringLiteral("^/([1-9]|10)$")).match(c).hasMatch(), qPrintable(c));
    }
    QCOMPARE(f.w->lblMsg6()->text(), QString());
}

void TestPrintDialogs::noSheetsIsTold_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("how");
    const char* texts[] = {"", "0", "-2", "abc", "0.4枚", "32768", "40000"};
    for (const char* how : {"click", "enter", "space"}) {
        for (const char* text : texts) {
            QTest::newRow(qPrintable(QStringLiteral("%1, \"%2\"").arg(QLatin1String(how), QString::fromUtf8(text))))
                << QString::fromUtf8(text) << QString::fromLatin1(how);
        }
    }
}

// A count that gives no sheets is told before anything else, on every path, and the dialog
// stays with the box focused and its text selected for a new count.
void TestPrintDialogs::noSheetsIsTold()
{
    QFETCH(QString, text);
    QFETCH(QString, how);
    PrintFixture f;
    f.out->why = "プリンタがありません。";  // asked only once the count is good
    frmInpNum* d = f.openInpNum();
    QPointer<frmInpNum> alive = d;
    auto* box = child<QLineEdit>(d, "txtInput");
    box->setFocus();
    // Typed, as the user types a count: a letter beyond ASCII comes as the input method gives it.
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(box, c.toLatin1());
        } else {
            pomelda::test::commitText(box, QString(c));
        }
    }
    QCOMPARE(box->text(), text);
    auto* cmdCommit = child<QPushButton>(d, "cmdCommit");
    cmdCommit->setFocus();
    if (how == QLatin1String("click")) {
        QTest::mouseClick(cmdCommit, Qt::LeftButton);
    } else if (how == QLatin1String("space")) {
        QTest::keyClick(cmdCommit, Qt::Key_Space);
    } else {
        QTest::keyClick(cmdCommit, Qt::Key_Return);
    }
    QTest::qWait(20);
    QVERIFY(alive);
    QVERIFY(d->isVisible());
    QCOMPARE(f.out->begun, 0);
    QCOMPARE(f.s.ui.messages, std::vector<std::string>{"印刷する枚数を1から32767までの数で入力してください。"});
    QCOMPARE(QApplication::focusWidget(), box);
    QCOMPARE(box->selectedText(), text);
}

void TestPrintDialogs::closingPrintsNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("中 止") << QStringLiteral("quit");
    QTest::newRow("close box") << QStringLiteral("close");
    QTest::newRow("Enter in the box") << QStringLiteral("enter in box");
    QTest::newRow("Enter on 中 止") << QStringLiteral("enter on quit");
}

void TestPrintDialogs::closingPrintsNothing()
{
    QFETCH(QString, how);
    PrintFixture f;
    frmInpNum* d = f.openInpNum();
    QPointer<frmInpNum> alive = d;
    auto* box = child<QLineEdit>(d, "txtInput");
    box->setText(QStringLiteral("3"));
    const bool stays = how.startsWith(QLatin1String("enter"));
    if (how == QLatin1String("quit")) {
        QTest::mouseClick(child<QPushButton>(d, "cmdQuit"), Qt::LeftButton);
    } else if (how == QLatin1String("close")) {
        QVERIFY(d->close());
    } else if (how == QLatin1String("enter in box")) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
    } else {
        QTest::keyClick(child<QPushButton>(d, "cmdQuit"), Qt::Key_Return);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(20);
    QCOMPARE(alive.isNull(), !stays);
    QCOMPARE(f.out->begun, 0);
    QVERIFY(f.s.ui.messages.empty());
}

// With nothing to print on, the user is told and the dialog stays for ﾌﾟﾘﾝﾀ設定.
void TestPrintDialogs::noPrinterKeepsTheDialog()
{
    PrintFixture f;
    f.out->why = "プリンタがありません。";
    frmInpNum* d = f.openInpNum();
    child<QLineEdit>(d, "txtInput")->setText(QStringLiteral("1"));
    QTest::mouseClick(child<QPushButton>(d, "cmdCommit"), Qt::LeftButton);
    QCOMPARE(f.s.ui.messages, std::vector<std::string>{"プリンタがありません。"});
    QTest::qWait(20);
    QVERIFY(d->isVisible());
    QCOMPARE(f.out->begun, 0);

    // A test print asks first too, before the dialog goes.
    f.s.ui.messages.clear();
    frmPosLabel* p = f.openPosLabel();
    QTest::keyClick(p, Qt::Key_Return);
    QCOMPARE(f.s.ui.messages, std::vector<std::string>{"プリンタがありません。"});
    QVERIFY(p->isVisible());
    QCOMPARE(f.out->begun, 0);
}

// A print that printed nothing never looks like success: the surface's reason, or a plain one.
void TestPrintDialogs::aFailedPrintIsReported()
{
    struct Case {
        std::string error;
        std::string shown;
    } cases[] = {{"PDF ファイルに書き込めません。", "PDF ファイルに書き込めません。"}, {"", "印刷できませんでした。"}};
    for (const auto& c : cases) {
        PrintFixture f;
        f.out->fail = true;
        f.out->error = c.error;
        f.s.st.StartPos = 0;
        QVERIFY(!f.w->printSession().printTestSlot());
        QCOMPARE(f.s.ui.messages, std::vector<std::string>{c.shown});
        QVERIFY(!f.w->printSession().printing());
        QVERIFY(f.s.find<QPushButton>(QStringLiteral("cmdPrnTest"))->isEnabled());
    }
}

// A card with one string, so that every card makes calls on the surface.
const QStringList OneString{QStringLiteral("文字列1内容=山田 花子"), QStringLiteral("文字列1上余白=10"),
                            QStringLiteral("文字列1左余白=20")};

// Runs `act` on the window's thread while the first card of the second sheet prints, as when
// the user acts while the print runs.
void duringTheSecondSheet(RecordingOutput& out, std::function<void()> act)
{
    out.onCall = [&out, act](const std::string& op) {
        if (op == "print 山田 花子" && out.count("print 山田 花子") == 11) {
            act();
        }
    };
}

void TestPrintDialogs::stopMidRun_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("中 止") << false;
    QTest::newRow("close box") << true;
}

// 中 止 (or the close box) during a run stops it after the card being printed: the sheet under
// way is ended as a document, nothing more is printed, and the dialog closes.
void TestPrintDialogs::stopMidRun()
{
    QFETCH(bool, closeBox);
    PrintFixture f(OneString);
    frmInpNum* d = f.openInpNum();
    QPointer<frmInpNum> alive = d;
    child<QLineEdit>(d, "txtInput")->setText(QStringLiteral("3"));
    QString shown;
    duringTheSecondSheet(*f.out, [&] {
        shown = child<QLabel>(d, "lblCount")->text();
        if (closeBox) {
            QVERIFY(!d->close());
        } else {
            QTest::mouseClick(child<QPushButton>(d, "cmdQuit"), Qt::LeftButton);
        }
    });
    QTest::mouseClick(child<QPushButton>(d, "cmdCommit"), Qt::LeftButton);
    // The stop came during the first card of the second sheet, which is printed and ended.
    QCOMPARE(shown, QStringLiteral("2 枚目 (1/10)"));
    QCOMPARE(f.out->ends, (std::vector<int16_t>{9, 0}));
    QCOMPARE(f.out->count("print 山田 花子"), 11);
    QCOMPARE(f.out->begun, 1);
    QTRY_VERIFY(alive.isNull());
    QVERIFY(!f.w->printSession().printing());
    QCOMPARE(f.s.ui.messages, std::vector<std::string>{DiskMessage});
    QCOMPARE(f.w->lblMsg6()->text(), QString());
}

// The alignment menu during a run opens its own number dialog beside the printing one: the run
// goes on to its end, and the distance can be applied meanwhile.
void TestPrintDialogs::aligningDuringARun()
{
    PrintFixture f(OneString);
    // The alignment menu belongs to the string's property dialog: a right-click opens it.
    pomelda::CardPreview* preview = f.w->preview();
    const QPoint at = preview->label1(0).pixelRect().center();
    f.w->activateWindow();
    QVERIFY(QTest::qWaitFor([&] { return f.w->isForeground(); }));
    QTest::mouseMove(preview, at);
    QTest::mousePress(preview, Qt::RightButton, {}, at);
    QTest::mouseRelease(preview, Qt::RightButton, {}, at);
    QVERIFY(f.w->propertyDialog());
    frmInpNum* d = f.openInpNum();
    QPointer<frmInpNum> alive = d;
    child<QLineEdit>(d, "txtInput")->setText(QStringLiteral("2"));
    bool stillPrinting = false;
    duringTheSecondSheet(*f.out, [&] {
        f.w->mnuOrder()->findChild<QAction*>(QStringLiteral("miLeft"))->trigger();
        frmInpNum* distance = nullptr;
        for (frmInpNum* n : f.w->findChildren<frmInpNum*>()) {
            if (n->isVisible() && n->mode() == frmInpNum::Mode::AlignDistance) {
                distance = n;
            }
        }
        QVERIFY(distance);
        stillPrinting = !alive.isNull() && alive->isVisible();
        auto* commit = child<QPushButton>(distance, "cmdCommit");
        QVERIFY(commit->isEnabled());
        QTest::keyClicks(child<QLineEdit>(distance, "txtInput"), QStringLiteral("5"));
        QTest::mouseClick(commit, Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(d, "cmdCommit"), Qt::LeftButton);
    QVERIFY(stillPrinting);
    QCOMPARE(f.out->ends, (std::vector<int16_t>{9, 9}));
    QCOMPARE(f.out->count("print 山田 花子"), 20);
    QCOMPARE(f.s.st.DataStr[0].AlignType, int16_t(1));
    QCOMPARE(f.s.st.DataStr[0].AlignDistance, 5.0f);
    QTRY_VERIFY(alive.isNull());
}

void TestPrintDialogs::leaveMidRun_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("yes");
    for (const char* how : {"F1", "終 了", "終了(&X)", "close box"}) {
        QTest::newRow(qPrintable(QString::fromUtf8(how) + QStringLiteral(", Yes"))) << QString::fromUtf8(how) << true;
    }
    QTest::newRow("F1, No") << QStringLiteral("F1") << false;
    QTest::newRow("close box, No") << QStringLiteral("close box") << false;
}

// Leaving during a print asks whether to stop it. Yes: the print stops after its card and the
// program ends only then; No: the print goes on to its end and the window stays.
void TestPrintDialogs::leaveMidRun()
{
    QFETCH(QString, how);
    QFETCH(bool, yes);
    PrintFixture f(OneString);
    f.s.ui.answers = {yes};
    frmInpNum* d = f.openInpNum();
    child<QLineEdit>(d, "txtInput")->setText(QStringLiteral("3"));
    duringTheSecondSheet(*f.out, [&] {
        if (how == QLatin1String("F1")) {
            QTest::keyClick(f.w, Qt::Key_F1);
        } else if (how == QLatin1String("終 了")) {
            QTest::mouseClick(f.s.find<QPushButton>(QStringLiteral("cmdFin")), Qt::LeftButton);
        } else if (how == QLatin1String("close box")) {
            QVERIFY(!f.w->close());
        } else {
            f.w->findChild<QAction*>(QStringLiteral("miExit"))->trigger();
        }
        // Nothing ends while the print runs, and a second leave asks nothing more.
        QTest::keyClick(f.w, Qt::Key_F1);
        QCOMPARE(f.s.ui.ended, 0);
        QVERIFY(f.w->isVisible());
    });
    QTest::mouseClick(child<QPushButton>(d, "cmdCommit"), Qt::LeftButton);
    QCOMPARE(f.s.ui.questions, (std::vector<std::string>(yes ? 1 : 2, "印刷中です。印刷を中止して終了しますか？")));
    QCOMPARE(f.out->ends, yes ? (std::vector<int16_t>{9, 0}) : (std::vector<int16_t>{9, 9, 9}));
    if (yes) {
        // The leave follows the print's end, as F1 leaves: the settings file is written.
        QTRY_COMPARE(f.s.ui.ended, 1);
        QVERIFY(f.s.st.programEnded);
        QCOMPARE(f.s.read(QStringLiteral("Quarn.hst")).size(), 3);
    } else {
        QTest::qWait(20);
        QCOMPARE(f.s.ui.ended, 0);
        QVERIFY(f.w->isVisible());
        QCOMPARE(f.s.read(QStringLiteral("Quarn.hst")).size(), 4);
    }
}

// A test print is one card: leaving during it waits for its page, then leaves.
void TestPrintDialogs::leaveDuringATestPrint()
{
    PrintFixture f(OneString);
    f.s.ui.answers = {true};
    f.out->onCall = [&](const std::string& op) {
        if (op == "print 山田 花子") {
            QTest::keyClick(f.w, Qt::Key_F1);
        }
    };
    f.s.st.StartPos = 4;
    QVERIFY(f.w->printSession().printTestSlot());
    QCOMPARE(f.s.ui.questions, std::vector<std::string>{"印刷中です。印刷を中止して終了しますか？"});
    QCOMPARE(f.out->ends, std::vector<int16_t>{4});
    QCOMPARE(f.s.ui.ended, 0);
    QTRY_COMPARE(f.s.ui.ended, 1);
}

// A picture whose file is missing at print time is named, with its item, before the print,
// which then goes on; a file that is there and a deleted item are not named.
void TestPrintDialogs::missingPictureIsNamed()
{
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    QStringList items;
    for (int n = 1; n <= 4; ++n) {
        items << QStringLiteral("画像%1上余白=300").arg(n) << QStringLiteral("画像%1左余白=450").arg(n)
              << QStringLiteral("画像%1高さ=300").arg(n) << QStringLiteral("画像%1幅=300").arg(n);
    }
    items << QStringLiteral("画像1ファイル名=gone.png") << QStringLiteral("画像2ファイル名=red.png")
          << QStringLiteral("画像3ファイル名=later.png") << QStringLiteral("画像4ファイル名=gone.png");
    PrintFixture f(items, [&](Session& s) {
        QVERIFY(red.save(s.file(QStringLiteral("red.png"))));
        QVERIFY(red.save(s.file(QStringLiteral("later.png"))));
    });
    f.w->preview()->pic1(3).hide();  // as a deleted picture is
    f.s.remove(QStringLiteral("later.png"));
    f.s.ui.messages.clear();

    const std::string named = "次の画像のファイルがみつかりません。画面に表示されているとおりに印刷します。\r\n"
                              "画像1：gone.png\r\n画像3：later.png";
    f.s.st.StartPos = 0;
    QVERIFY(f.w->printSession().printTestSlot());
    QCOMPARE(f.s.ui.messages, std::vector<std::string>{named});
    QCOMPARE(f.out->begun, 1);

    f.s.ui.messages.clear();
    frmInpNum* d = f.openInpNum();
    child<QLineEdit>(d, "txtInput")->setText(QStringLiteral("1"));
    QTest::mouseClick(child<QPushButton>(d, "cmdCommit"), Qt::LeftButton);
    QCOMPARE(f.s.ui.messages, (std::vector<std::string>{DiskMessage, named}));
    QCOMPARE(f.out->begun, 2);
}

void TestPrintDialogs::startSlotDialog()
{
    PrintFixture f;
    f.s.st.flgTest = 0;
    f.s.st.StartPos = 7;
    frmPosLabel* d = f.openPosLabel();
    QVERIFY(d);
    QCOMPARE(f.s.st.flgTest, int16_t(1));
    QCOMPARE(f.s.st.StartPos, int16_t(0));
    QCOMPARE(d->windowTitle(), QStringLiteral("印字位置指定"));
    // The dialog itself has the focus, so that the keys reach the slots at once.
    QTRY_COMPARE(QApplication::focusWidget(), d);
    QCOMPARE(d->size(), px(*d, {0, 0, 2955, 6255}).size());
    QVERIFY(!d->isModal());
    QVERIFY(d->testAttribute(Qt::WA_DeleteOnClose));
    // Top at the main window's top, left at six tenths of the screen's width.
    QCOMPARE(d->frameGeometry().top(), f.w->frameGeometry().top());
    QCOMPARE(d->frameGeometry().left(), static_cast<int>(0.6 * d->screen()->geometry().width()));

    struct Control {
        const char* name;
        const char* caption;
        QPointF at;
    } controls[] = {
        {"lblMsg(0)", "挿入方向", {1680, 120}},
        {"lblMsg(1)", "印字位置をクリックしてください", {240, 4800}},
        {"lblMsg(2)", "または矢印キーで位置を指定してEnterキーを押してくだい", {240, 5160}},
        {"cmdQuit", "中 止", {120, 5760}},
        {"cmdSetPrn", "ﾌﾟﾘﾝﾀ設定", {1800, 5760}},
    };
    for (const auto& c : controls) {
        QWidget* w = child(d, c.name);
        QVERIFY2(w, c.name);
        QCOMPARE(w->pos(), px(*d, {c.at, QSizeF(1, 1)}).topLeft());
        const QString text =
            qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text() : qobject_cast<QPushButton*>(w)->text();
        QCOMPARE(text, QString::fromUtf8(c.caption));
        // Every text fits its control, and the controls stay inside the dialog.
        QVERIFY(d->rect().contains(w->geometry()));
        if (auto* l = qobject_cast<QLabel*>(w)) {
            const QRect need = l->fontMetrics().boundingRect(l->rect(), Qt::TextWordWrap | Qt::AlignLeft, l->text());
            QVERIFY2(need.height() <= l->height() && need.width() <= l->width(), c.name);
        }
    }
    QCOMPARE(child(d, "cmdQuit")->height(), px(*d, {0, 0, 1, 375}).height());
    // The arrow: 480 x 480 at 1200,0, dark on its stem, clear at its corners.
    auto* arrow = child<QLabel>(d, "picArrow");
    QCOMPARE(arrow->geometry(), px(*d, {1200, 0, 480, 480}));
    const QImage a = arrow->pixmap().toImage();
    QCOMPARE(a.size(), arrow->size());
    QCOMPARE(qAlpha(a.pixel(0, 0)), 0);
    QCOMPARE(a.pixelColor(a.width() / 2, a.height() * 3 / 4), QColor(Qt::black));
    QCOMPARE(a.pixelColor(a.width() / 2, a.height() / 4), QColor(Qt::black));
    QCOMPARE(qAlpha(a.pixel(a.width() / 8, a.height() * 3 / 4)), 0);

    // The close box is refused; 中 止 closes.
    QPointer<frmPosLabel> alive = d;
    QVERIFY(!d->close());
    QVERIFY(d->isVisible());
    QTest::mouseClick(child<QPushButton>(d, "cmdQuit"), Qt::LeftButton);
    QTRY_VERIFY(alive.isNull());
    QCOMPARE(f.out->begun, 0);
    QVERIFY(f.s.ui.messages.empty());
}

// A sheet of upright cards held across: the miniature shows it as it is held, five tall slots
// across and two down, and the arrow says that it goes into the printer left edge first.
void TestPrintDialogs::miniatureOfASheetHeldTurned()
{
    PrintFixture f(
        {"上余白=14", "左余白=11", "ラベル幅=55", "ラベル高さ=91", "列数=5", "行数=2", "用紙=A4横", "用紙の向き=横"});
    QVERIFY(f.s.st.Landscape);
    frmPosLabel* d = f.openPosLabel();
    QVERIFY(d);
    const auto& shp1 = d->miniature().Shp1;
    QCOMPARE(shp1.size(), size_t(10));
    QCOMPARE(shp1[4].top, shp1[0].top);
    QVERIFY(shp1[5].top > shp1[0].top);
    QVERIFY(shp1[0].height > shp1[0].width);
    QVERIFY(d->rect().contains(px(*d, {shp1[9].left, shp1[9].top, shp1[9].width, shp1[9].height})));
    // The arrow points left: dark on its stem across the middle and at its head on the left,
    // clear where an arrow pointing up has its stem.
    const QImage a = child<QLabel>(d, "picArrow")->pixmap().toImage();
    QCOMPARE(a.pixelColor(a.width() * 3 / 4, a.height() / 2), QColor(Qt::black));
    QCOMPARE(a.pixelColor(a.width() / 4, a.height() / 2), QColor(Qt::black));
    QCOMPARE(qAlpha(a.pixel(a.width() / 2, a.height() * 3 / 4)), 0);
    QCOMPARE(qAlpha(a.pixel(a.width() / 2, a.height() / 8)), 0);
    QTest::mouseClick(child<QPushButton>(d, "cmdQuit"), Qt::LeftButton);
}

void TestPrintDialogs::miniature()
{
    PrintFixture f;
    frmPosLabel* d = f.openPosLabel();
    const pomelda::Miniature expected =
        pomelda::buildMiniature(f.s.st, frmPosLabel::DialogWidth, frmPosLabel::DialogHeight);
    const auto& shp1 = d->miniature().Shp1;
    QCOMPARE(shp1.size(), size_t(10));
    QCOMPARE(shp1, expected.Shp1);
    // Two columns of 91 x 55 mm cards: 1182 twips wide, slot 0 at about (266, 488).
    QCOMPARE(d->miniature().WidthShp, 1182.0f);
    QVERIFY(qAbs(shp1[0].left - 266) < 1 && qAbs(shp1[0].top - 488) < 1);

    // Drawn where they are, touching, opaque: white inside, the highlighted slot 0 apart.
    const QImage shot = d->grab().toImage();
    for (int i = 0; i < 10; ++i) {
        const QRect r = d->slotPixels(i);
        QCOMPARE(r, px(*d, {shp1[i].left, shp1[i].top, shp1[i].width, shp1[i].height}));
        const QColor inside = shot.pixelColor(r.center());
        QCOMPARE(inside == QColor(Qt::white), i != 0);
        QCOMPARE(shot.pixelColor(r.topLeft()), QColor(Qt::black));
        QVERIFY(inside != d->palette().color(QPalette::Window));
    }
    QCOMPARE(d->slotPixels(1).left(), d->slotPixels(0).right() + 1);
    QCOMPARE(d->slotPixels(2).top(), d->slotPixels(0).bottom() + 1);
    // The hints stand below the last row.
    QVERIFY(child(d, "lblMsg(1)")->y() > d->slotPixels(9).bottom());
}

void TestPrintDialogs::pressOnASlotPrintsOneCard_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("left button") << int(Qt::LeftButton);
    QTest::newRow("right button") << int(Qt::RightButton);
}

// A press in the right-hand slot of the second row of a 2 x 5 sheet prints one card at slot 3 on
// one page, at high quality and in portrait; a press beside the slots does nothing.
void TestPrintDialogs::pressOnASlotPrintsOneCard()
{
    QFETCH(int, button);
    PrintFixture f({QStringLiteral("文字列1内容=山田 花子"), QStringLiteral("文字列1上余白=10"),
                    QStringLiteral("文字列1左余白=20")});
    f.s.st.flgTest = 0;
    frmPosLabel* d = f.openPosLabel();
    QPointer<frmPosLabel> alive = d;
    const pomelda::TwipsRect labelBefore = f.w->preview()->label1(0).twips();

    QTest::mouseClick(d, Qt::MouseButton(button), {}, QPoint(5, 5));
    QTest::mouseClick(d, Qt::MouseButton(button), {}, child(d, "lblMsg(1)")->geometry().center());
    QCOMPARE(f.out->begun, 0);
    QVERIFY(alive);

    QTest::mouseClick(d, Qt::MouseButton(button), {}, d->slotPixels(3).center());
    QCOMPARE(f.out->begun, 1);
    QCOMPARE(f.s.st.StartPos, int16_t(3));
    QCOMPARE(f.s.st.flgTest, int16_t(1));
    QCOMPARE(f.out->ends, std::vector<int16_t>{3});
    QCOMPARE(f.out->calls.front(), std::string("setHighQuality"));
    QCOMPARE(f.out->calls.at(1), std::string("setPortrait"));
    QCOMPARE(f.out->calls.back(), std::string("endDoc"));
    QTRY_VERIFY(alive.isNull());
    QVERIFY(f.s.ui.messages.empty());
    // Printing moves nothing the card shows.
    QCOMPARE(f.w->preview()->label1(0).twips(), labelBefore);
}

// The arrow keys move the highlighted slot, Enter prints it, Escape is 中 止.
void TestPrintDialogs::keyboardChoosesASlot()
{
    PrintFixture f;
    frmPosLabel* d = f.openPosLabel();
    struct Step {
        Qt::Key key;
        int16_t slot;
    } steps[] = {
        {Qt::Key_Left, 0}, {Qt::Key_Up, 0},   {Qt::Key_Right, 1}, {Qt::Key_Right, 2},
        {Qt::Key_Down, 4}, {Qt::Key_Left, 3}, {Qt::Key_Up, 1},    {Qt::Key_Down, 3},
    };
    // Whichever control has the focus, the dialog sees the keys first.
    QWidget* targets[] = {d, child(d, "cmdQuit"), child(d, "cmdSetPrn")};
    int n = 0;
    for (const auto& s : steps) {
        QTest::keyClick(targets[n++ % 3], s.key);
        QCOMPARE(f.s.st.StartPos, s.slot);
    }
    // Down to the last row and no further.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(d, Qt::Key_Down);
    }
    QCOMPARE(f.s.st.StartPos, int16_t(9));
    QTest::keyClick(d, Qt::Key_Right);
    QCOMPARE(f.s.st.StartPos, int16_t(9));
    // The highlight follows.
    const QImage shot = d->grab().toImage();
    QVERIFY(shot.pixelColor(d->slotPixels(9).center()) != QColor(Qt::white));
    QCOMPARE(shot.pixelColor(d->slotPixels(0).center()), QColor(Qt::white));
    QTest::keyClick(d, Qt::Key_Up);
    QCOMPARE(f.out->begun, 0);

    QPointer<frmPosLabel> alive = d;
    QTest::keyClick(child(d, "cmdQuit"), Qt::Key_Return);
    QCOMPARE(f.out->begun, 1);
    QCOMPARE(f.out->ends, std::vector<int16_t>{7});
    QTRY_VERIFY(alive.isNull());

    // Escape leaves without printing.
    frmPosLabel* again = f.openPosLabel();
    alive = again;
    QTest::keyClick(again, Qt::Key_Escape);
    QTRY_VERIFY(alive.isNull());
    QCOMPARE(f.out->begun, 1);
}

// 外枠印刷 stands clear of the arrow and of the miniature, is reached with Tab and pressed with
// Space or the mouse, and prints the outline of every slot on one page without looking for the
// card's pictures; the dialog stays for the slot, and Enter still prints the highlighted one.
void TestPrintDialogs::outlineFromTheStartSlotDialog()
{
    PrintFixture f(
        {QStringLiteral("画像1ファイル名=gone.png"), QStringLiteral("画像1幅=600"), QStringLiteral("画像1高さ=600")});
    frmPosLabel* d = f.openPosLabel();
    QPointer<frmPosLabel> alive = d;
    auto* cmdOutline = child<QPushButton>(d, "cmdOutline");
    QVERIFY(cmdOutline);
    QCOMPARE(cmdOutline->text(), QStringLiteral("外枠印刷"));
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(cmdOutline);
    QVERIFY(access);
    QCOMPARE(access->text(QAccessible::Name), QStringLiteral("外枠印刷"));
    QVERIFY(d->rect().contains(cmdOutline->geometry()));
    QVERIFY(!cmdOutline->geometry().intersects(child(d, "picArrow")->geometry()));
    QVERIFY(!cmdOutline->geometry().intersects(child(d, "lblMsg(0)")->geometry()));
    // Above where any miniature starts, whatever the sheet.
    QVERIFY(cmdOutline->geometry().bottom() < px(*d, {0, 0.078 * frmPosLabel::DialogHeight, 1, 1}).top());
    QVERIFY(cmdOutline->fontMetrics().horizontalAdvance(cmdOutline->text()) < cmdOutline->width());

    // The dialog has the focus; Tab reaches the button first, Space presses it. (The card told
    // of its missing picture when it was shown.)
    f.s.ui.messages.clear();
    QTRY_COMPARE(QApplication::focusWidget(), d);
    QTest::keyClick(d, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), cmdOutline);
    QTest::keyClick(cmdOutline, Qt::Key_Space);
    QCOMPARE(f.out->begun, 1);
    QCOMPARE(f.out->count("line"), 40);
    QCOMPARE(f.out->count("endDoc"), 1);
    QCOMPARE(f.out->count("print 山田 花子") + f.out->count("squares"), 0);
    QCOMPARE(f.out->calls.back(), std::string("endDoc"));
    QVERIFY2(f.s.ui.messages.empty(), "the outline looked for the card's pictures");
    QVERIFY(alive && d->isVisible());
    QCOMPARE(f.s.st.StartPos, int16_t(0));
    // The focus is back on the button, so that Space prints another rather than pressing 中 止.
    QCOMPARE(QApplication::focusWidget(), cmdOutline);

    // While it prints, the button is disabled; the mouse prints it again once it is back.
    bool disabled = false;
    f.out->onCall = [&](const std::string&) { disabled = disabled || !cmdOutline->isEnabled(); };
    QTest::mouseClick(cmdOutline, Qt::LeftButton);
    f.out->onCall = nullptr;
    QVERIFY(disabled);
    QVERIFY(cmdOutline->isEnabled());
    QCOMPARE(f.out->begun, 2);
    QCOMPARE(f.out->count("line"), 80);

    // The slot's keys are as they were, whichever control has the focus.
    QCOMPARE(QApplication::focusWidget(), cmdOutline);
    QTest::keyClick(cmdOutline, Qt::Key_Right);
    QTest::keyClick(cmdOutline, Qt::Key_Return);
    QCOMPARE(f.out->begun, 3);
    QCOMPARE(f.out->ends.back(), int16_t(1));
    QCOMPARE(f.out->count("line"), 80);
    QTRY_VERIFY(alive.isNull());
}

// 中 止 while the outline prints closes the dialog, and the print ends as any print does.
void TestPrintDialogs::quitWhileTheOutlinePrints()
{
    PrintFixture f;
    frmPosLabel* d = f.openPosLabel();
    QPointer<frmPosLabel> alive = d;
    auto* cmdQuit = child<QPushButton>(d, "cmdQuit");
    bool quit = false;
    f.out->onCall = [&](const std::string& op) {
        if (op == "line" && !quit) {
            quit = true;
            QTest::mouseClick(cmdQuit, Qt::LeftButton);
        }
    };
    QTest::mouseClick(child<QPushButton>(d, "cmdOutline"), Qt::LeftButton);
    QVERIFY(quit);
    QTRY_VERIFY(alive.isNull());
    QCOMPARE(f.out->begun, 1);
    QCOMPARE(f.out->count("endDoc"), 1);
    QVERIFY(!f.w->printSession().printing());
}

// A print started in the middle of another is refused: the print buttons are disabled, the
// commands do nothing, the printer cannot change.
void TestPrintDialogs::onePrintAtATime()
{
    PrintFixture f;
    frmInpNum* inpNum = f.openInpNum();
    child<QLineEdit>(inpNum, "txtInput")->setText(QStringLiteral("1"));
    QWidget* chkPrn = f.w->openCalibration();
    int setUps = 0;
    f.w->printSession().setSetUpDialog([&](QPrinter&, QWidget*) {
        ++setUps;
        return false;
    });
    bool checked = false;
    f.out->onCall = [&](const std::string&) {
        if (checked) {
            return;
        }
        checked = true;
        pomelda::PrintSession& session = f.w->printSession();
        QVERIFY(session.printing());
        auto* cmdCommit = f.s.find<QPushButton>(QStringLiteral("cmdCommit"));
        auto* cmdPrnTest = f.s.find<QPushButton>(QStringLiteral("cmdPrnTest"));
        QVERIFY(!cmdCommit->isEnabled());
        QVERIFY(!cmdPrnTest->isEnabled());
        QVERIFY(!child(inpNum, "cmdCommit")->isEnabled());
        QVERIFY(!child(inpNum, "cmdSetPrn")->isEnabled());
        QVERIFY(!child(chkPrn, "cmdPrn")->isEnabled());
        // Whatever reaches the commands all the same starts nothing.
        f.w->cmdCommitClick();
        f.w->cmdPrnTestClick();
        QVERIFY(!f.w->findChild<frmPosLabel*>());
        QTest::keyClick(child(inpNum, "cmdCommit"), Qt::Key_Return);
        QVERIFY(!session.printTestSlot());
        QVERIFY(!session.printSheets(1, {}, true));
        QVERIFY(!session.ready());
        session.setUpPrinter(f.w);
        QCOMPARE(setUps, 0);
        QCOMPARE(f.out->begun, 1);
    };
    f.s.st.StartPos = 0;
    QVERIFY(f.w->printSession().printTestSlot());
    QVERIFY(checked);
    QCOMPARE(f.out->begun, 1);
    QCOMPARE(f.out->count("endDoc"), 1);
    QVERIFY(f.s.ui.messages.empty());
    // Everything comes back once the print has ended.
    QVERIFY(f.s.find<QPushButton>(QStringLiteral("cmdCommit"))->isEnabled());
    QVERIFY(f.s.find<QPushButton>(QStringLiteral("cmdPrnTest"))->isEnabled());
    QVERIFY(child(inpNum, "cmdCommit")->isEnabled());
    QVERIFY(child(inpNum, "cmdSetPrn")->isEnabled());
    QVERIFY(child(chkPrn, "cmdPrn")->isEnabled());
    QVERIFY(inpNum->isVisible());
}

// ﾌﾟﾘﾝﾀ設定 opens the system's print dialog, in Japanese, over the session's one printer; a
// cancel changes and shows nothing, and what is chosen prints from then on.
void TestPrintDialogs::printerSetUp()
{
    PrintFixture f;
    QPrinter& printer = f.w->printSession().printer();
    QCOMPARE(printer.resolution(), QPrinter(QPrinter::HighResolution).resolution());
    const QString before = printer.outputFileName();

    // The real dialog, cancelled, from both dialogs.
    f.w->printSession().setSetUpDialog([](QPrinter& p, QWidget* parent) {
        QPrintDialog d(&p, parent);
        return d.exec() == QDialog::Accepted;
    });
    frmInpNum* inpNum = f.openInpNum();
    frmPosLabel* posLabel = f.openPosLabel();
    for (QWidget* d : {static_cast<QWidget*>(inpNum), static_cast<QWidget*>(posLabel)}) {
        QString title;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            QCOMPARE(dlg->printer(), &printer);
            title = dlg->windowTitle();
            dlg->reject();
        });
        QTest::mouseClick(child<QPushButton>(d, "cmdSetPrn"), Qt::LeftButton);
        QCOMPARE(title, QStringLiteral("印刷"));
        QCOMPARE(printer.outputFileName(), before);
        QVERIFY(f.s.ui.messages.empty());
        QVERIFY(d->isVisible());
    }

    // Until a file is chosen, the dialog proposes the layout's name in the documents folder (or
    // the home folder), never the program's folder; a cancel leaves the printer as it was.
    const QPrinter::OutputFormat format = printer.outputFormat();
    QString proposed;
    QPrinter::OutputFormat formatInDialog = QPrinter::NativeFormat;
    f.w->printSession().setSetUpDialog([&](QPrinter& p, QWidget*) {
        proposed = p.outputFileName();
        formatInDialog = p.outputFormat();
        return false;
    });
    QTest::mouseClick(child<QPushButton>(inpNum, "cmdSetPrn"), Qt::LeftButton);
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty() || !QFileInfo(documents).isDir()) {
        documents = QDir::homePath();
    }
    QCOMPARE(proposed, documents + QStringLiteral("/Card.pdf"));
    QVERIFY(!proposed.startsWith(f.s.dir.path()));
    QCOMPARE(formatInDialog, format);
    QCOMPARE(printer.outputFileName(), QString());
    QCOMPARE(printer.outputFormat(), format);

    // A file chosen in the dialog is where the next prints go.
    const QString pdf = f.s.file(QStringLiteral("out.pdf"));
    f.w->printSession().setSetUpDialog([&](QPrinter& p, QWidget*) {
        p.setOutputFileName(pdf);
        return true;
    });
    QTest::mouseClick(child<QPushButton>(posLabel, "cmdSetPrn"), Qt::LeftButton);
    f.s.st.StartPos = 0;
    QVERIFY(f.w->printSession().printTestSlot());
    QVERIFY(f.w->printSession().printTestSlot());
    QCOMPARE(f.out->printerFile, pdf);
    QCOMPARE(&f.w->printSession().printer(), &printer);
}

// The program's own output: no printer and no file is said plainly; a file needs no printer.
void TestPrintDialogs::qtOutput()
{
    QPrinter printer(QPrinter::HighResolution);
    pomelda::QtPrintOutput out;
    if (QPrinterInfo::availablePrinters().isEmpty() && printer.outputFileName().isEmpty()) {
        QCOMPARE(out.unavailable(printer), std::string("使用できるプリンタがありません。\r\n[ 印 刷 ] か [ﾃｽﾄ印刷] "
                                                       "の画面の [ﾌﾟﾘﾝﾀ設定] で、プリンタかファイルへの出力を選んで"
                                                       "ください。"));
    }
    printer.setOutputFileName(QDir::temp().filePath(QStringLiteral("pomelda-unused.pdf")));
    QCOMPARE(out.unavailable(printer), std::string());
    // The origin is the corner of what the printer can print.
    {
        std::unique_ptr<pomelda::RunSurface> run = out.begin(printer);
        QVERIFY(run);
        QCOMPARE(printer.pageLayout().margins(), printer.pageLayout().minimumMargins());
        // High quality never lowers the resolution the printer has.
        const int before = printer.resolution();
        run->surface().setHighQuality();
        QVERIFY(printer.resolution() >= before);
    }
    QVERIFY(!QFile::exists(printer.outputFileName()) || QFile::remove(printer.outputFileName()));
}

// A print to a PDF file from the window: the whole file replaces the old one and the user is
// told where it went; a write that fails keeps the old file and says so; only a file is written.
void TestPrintDialogs::printToAFile()
{
    PrintFixture f(OneString);
    f.w->printSession().setOutput(std::make_unique<pomelda::QtPrintOutput>());
    QPrinter& printer = f.w->printSession().printer();
    const QString pdf = f.s.file(QStringLiteral("cards.pdf"));
    printer.setOutputFileName(pdf);
    f.s.st.StartPos = 0;
    const auto leftovers = [&] {
        return f.s.dir.entryList({QStringLiteral("cards.pdf?*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
    };

    QVERIFY(f.w->printSession().printTestSlot());
    QCOMPARE(f.s.ui.messages, std::vector<std::string>{"PDFファイルに出力しました。\r\n" + pdf.toStdString()});
    const QByteArray written = f.s.bytes(QStringLiteral("cards.pdf"));
    QVERIFY(written.startsWith("%PDF-"));
    QVERIFY(written.trimmed().endsWith("%%EOF"));

    // A disk that fills up part way: every write beyond the first kilobyte fails.
    f.s.ui.messages.clear();
    {
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("the old file");
    }
    rlimit before{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool printed = f.w->printSession().printTestSlot();
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &before), 0);
    std::signal(SIGXFSZ, oldSignal);
    QVERIFY(!printed);
    QCOMPARE(f.s.ui.messages, std::vector<std::string>{"PDFファイルに書き込めません。(" + pdf.toStdString() + ")"});
    QCOMPARE(f.s.bytes(QStringLiteral("cards.pdf")), QByteArray("the old file"));
    QCOMPARE(leftovers(), QStringList());

    // A folder that is not there takes no file.
    f.s.ui.messages.clear();
    const QString nowhere = f.s.file(QStringLiteral("no/such/cards.pdf"));
    printer.setOutputFileName(nowhere);
    QVERIFY(!f.w->printSession().printTestSlot());
    QCOMPARE(f.s.ui.messages, std::vector<std::string>{"PDFファイルに書き込めません。(" + nowhere.toStdString() + ")"});
    QVERIFY(!QFileInfo::exists(f.s.file(QStringLiteral("no"))));

    // A pipe or a folder of that name is refused before anything is printed, and stays.
    f.s.ui.messages.clear();
    QVERIFY(QFile::remove(pdf));
    QCOMPARE(mkfifo(QFile::encodeName(pdf).constData(), 0600), 0);
    const QString folder = f.s.file(QStringLiteral("folder.pdf"));
    QVERIFY(QDir().mkdir(folder));
    for (const QString& target : {pdf, folder}) {
        printer.setOutputFileName(target);
        QVERIFY(!f.w->printSession().printTestSlot());
        QCOMPARE(f.s.ui.messages.back(), "PDFファイルに書き込めません。(" + target.toStdString() +
                                             ")\r\nこの名前はフォルダや装置などで、ファイルではありません。");
    }
    QCOMPARE(f.s.ui.messages.size(), size_t(2));
    QVERIFY(QFileInfo(pdf).exists() && !QFileInfo(pdf).isFile());
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(leftovers(), QStringList());
}

// A print to a PDF file on a real file system that fills up: a photograph of noise 1000 pixels
// square (about 3 MB of PDF) onto a tmpfs of 2 MB. The old file stays, the user is told, and the
// window never says the file was written.
void TestPrintDialogs::printToAFullFileSystem()
{
    const pomelda::test::SmallDisk disk(2);
    if (!disk.ok()) {
        QSKIP(qPrintable(QString::fromStdString("no small file system to fill: " + disk.why())));
    }
    QStringList photo;
    for (const std::string& line : pomelda::test::noisePhotoLayout()) {
        photo << QString::fromStdString(line);
    }
    PrintFixture f(
        photo, [](Session& s) { pomelda::test::writeNoisePhoto(s.file(QStringLiteral("noise.png")).toStdString()); });
    f.w->printSession().setOutput(std::make_unique<pomelda::QtPrintOutput>());
    QPrinter& printer = f.w->printSession().printer();
    const QString pdf = QString::fromStdString(disk.file("cards.pdf"));
    {
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the old file");
    }
    printer.setOutputFileName(pdf);
    f.s.st.StartPos = 0;
    QVERIFY(!f.w->printSession().printTestSlot());
    QCOMPARE(f.s.ui.messages, std::vector<std::string>{"PDFファイルに書き込めません。(" + pdf.toStdString() + ")"});
    QFile kept(pdf);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("the old file"));
    QCOMPARE(
        QDir(QString::fromStdString(disk.path())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("cards.pdf")});

    // With room for it, the same print is written whole: the photograph is what filled the disk.
    f.s.ui.messages.clear();
    const QString roomy = f.s.file(QStringLiteral("cards.pdf"));
    printer.setOutputFileName(roomy);
    QVERIFY(f.w->printSession().printTestSlot());
    QCOMPARE(f.s.ui.messages, std::vector<std::string>{"PDFファイルに出力しました。\r\n" + roomy.toStdString()});
    QVERIFY2(QFileInfo(roomy).size() > (2 << 20), "the PDF would fit the small disk");
}

// A left margin typed so wide that every card lies beyond the paper prints blank paper: the
// print is refused with a message, the PDF file is not written, and the window never says it was.
void TestPrintDialogs::noCardOnThePaperIsNoSuccess()
{
    PrintFixture f(OneString);
    f.w->printSession().setOutput(std::make_unique<pomelda::QtPrintOutput>());
    const QString pdf = f.s.file(QStringLiteral("cards.pdf"));
    f.w->printSession().printer().setOutputFileName(pdf);
    auto* left = f.s.find<QLineEdit>(QStringLiteral("txtLeftMargin"));
    left->setFocus();
    left->selectAll();
    QTest::keyClicks(left, QStringLiteral("300"));
    QCOMPARE(left->text(), QStringLiteral("300"));
    const std::string refused = "用紙の上に印刷される名刺がありません。\r\n上余白・左余白とプリンタの基準位置を確認"
                                "してください。";

    frmInpNum* d = f.openInpNum();
    QVERIFY(d);
    QPointer<frmInpNum> alive = d;
    auto* box = child<QLineEdit>(d, "txtInput");
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("2"));
    QTest::mouseClick(child<QPushButton>(d, "cmdCommit"), Qt::LeftButton);
    QTRY_VERIFY(!f.w->printSession().printing());
    QCOMPARE(f.s.ui.messages, (std::vector<std::string>{DiskMessage, refused}));
    QVERIFY(!QFileInfo::exists(pdf));

    // The test print of a slot off the paper is refused the same way.
    f.s.ui.messages.clear();
    f.s.st.StartPos = 1;
    QVERIFY(!f.w->printSession().printTestSlot());
    QCOMPARE(f.s.ui.messages, std::vector<std::string>{refused});
    QVERIFY(!QFileInfo::exists(pdf));

    // With the margin back on the paper, the same print is written.
    f.s.ui.messages.clear();
    left->setFocus();
    left->selectAll();
    QTest::keyClicks(left, QStringLiteral("12.5"));
    QVERIFY(f.w->printSession().printTestSlot());
    QCOMPARE(f.s.ui.messages, std::vector<std::string>{"PDFファイルに出力しました。\r\n" + pdf.toStdString()});
}

// A layout on US Letter prints on US Letter, whatever the printer's set-up chose: the sheets of
// a run, the outline and the print preview.
void TestPrintDialogs::printsOnTheLayoutsPaper()
{
    QVERIFY2(pomelda::test::havePopplerTools(), "pdfinfo and pdftoppm are missing: scripts/deps test");
    PrintFixture f(
        {QStringLiteral("用紙=US Letter"), QStringLiteral("文字列1内容=山田"), QStringLiteral("文字列1上余白=5")});
    QVERIFY(f.s.st.paper == (pomelda::Paper{"US Letter", 215.9f, 279.4f}));
    f.w->printSession().setOutput(std::make_unique<pomelda::QtPrintOutput>());
    QPrinter& printer = f.w->printSession().printer();
    printer.setPageSize(QPageSize(QPageSize::A4));
    const QString pdf = f.s.file(QStringLiteral("cards.pdf"));
    printer.setOutputFileName(pdf);
    const QSizeF letter(612, 792);
    const auto onLetter = [&](int pages) {
        const QList<QSizeF> sizes = pomelda::test::pdfPageSizes(pdf);
        QCOMPARE(sizes.size(), pages);
        for (const QSizeF& s : sizes) {
            QVERIFY2(std::abs(s.width() - letter.width()) < 1 && std::abs(s.height() - letter.height()) < 1,
                     qPrintable(QStringLiteral("%1 x %2 pt").arg(s.width()).arg(s.height())));
        }
    };

    frmInpNum* d = f.openInpNum();
    QVERIFY(d);
    auto* box = child<QLineEdit>(d, "txtInput");
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("2"));
    QTest::mouseClick(child<QPushButton>(d, "cmdCommit"), Qt::LeftButton);
    QTRY_VERIFY(!f.w->printSession().printing());
    QCOMPARE(f.s.ui.messages.back(), "PDFファイルに出力しました。\r\n" + pdf.toStdString());
    onLetter(2);

    printer.setPageSize(QPageSize(QPageSize::A4));
    QVERIFY(f.w->printSession().printOutline());
    onLetter(1);

    printer.setPageSize(QPageSize(QPageSize::A4));
    frmPreview* preview = frmPreview::open(f.s.st, *f.w, f.w->printSession(), 1);
    QCOMPARE(preview->sheetLayout().paper, (pomelda::TwipsRect{0, 0, 612 * 20, 792 * 20}));
    preview->close();
}

// What the composer reads is what the card shows; reading makes no element and moves none.
void TestPrintDialogs::cardViewReadsThePreview()
{
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    PrintFixture f({QStringLiteral("文字列1内容=山田 花子"), QStringLiteral("文字列1上余白=10"),
                    QStringLiteral("文字列1左余白=20"), QStringLiteral("画像1上余白=300"),
                    QStringLiteral("画像1左余白=450"), QStringLiteral("画像1高さ=600"), QStringLiteral("画像1幅=900"),
                    QStringLiteral("画像1ファイル名=red.png")},
                   [&](Session& s) { QVERIFY(red.save(s.file(QStringLiteral("red.png")))); });
    pomelda::CardPreview& preview = *f.w->preview();
    pomelda::PreviewCardView view(preview);
    const int labels = preview.label1Count();
    const int pictures = preview.pic1Count();

    QCOMPARE(view.card(), preview.cardRect());
    QCOMPARE(view.screen().perPixelX, preview.scale().perPixelX);
    QCOMPARE(QString::fromStdString(view.shownText(0)), preview.label1(0).text());
    QCOMPARE(view.shownText(0), std::string("山田 花子"));
    QCOMPARE(view.shownText(500), std::string());
    QVERIFY(view.pictureShown(0));
    QVERIFY(!view.pictureShown(500));
    QCOMPARE(view.pictureBox(0), (pomelda::TwipsRect{450, 300, 900, 600}));
    const pomelda::PixelGrid g = *view.picturePixels(0, 60, 40);
    QCOMPARE(g.width, 60);
    QCOMPARE(g.height, 40);
    QCOMPARE(g.colors.size(), size_t(2400));
    QCOMPARE(g.at(0, 0), 255);
    QCOMPARE(g.at(59, 39), 255);
    QCOMPARE(view.picturePixels(0, 0, 5)->colors.size(), size_t(0));
    // The view is the card as it stood when it was made: a print prints that, whatever the
    // window does meanwhile.
    preview.pic1(0).hide();
    QVERIFY(view.pictureShown(0));
    QVERIFY(!pomelda::PreviewCardView(preview).pictureShown(0));
    QCOMPARE(preview.label1Count(), labels);
    QCOMPARE(preview.pic1Count(), pictures);
}

// With sharp pictures a print hands the surface each picture's own file; the placeholder of an
// item that names none, and a file that is not there, print as the card shows them.
void TestPrintDialogs::sharpPicturesFromTheirFiles()
{
    QImage red(4, 3, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    using pomelda::test::pic;
    PrintFixture f(pic(1, {450, 300, 900, 600}, "red.png") + pic(2, {450, 1000, 600, 600}, "") +
                       pic(3, {1500, 1000, 600, 600}, "gone.png"),
                   [&](Session& s) { QVERIFY(red.save(s.file(QStringLiteral("red.png")))); });
    QVERIFY(f.w->printSession().printTestSlot());
    QCOMPARE(f.out->count("sharp 4x3"), 0);
    QCOMPARE(f.out->count("squares"), 2);

    f.s.st.SharpPictures = true;
    f.out->calls.clear();
    QVERIFY(f.w->printSession().printTestSlot());
    QCOMPARE(f.out->count("sharp 4x3"), 1);
    QCOMPARE(f.out->count("squares"), 1);
}

// Three items of one picture in boxes too large to sample, on a sheet of ten cards: one message
// box for the whole run, naming the items, not one for each item that would hold the print.
void TestPrintDialogs::aPictureTooLargeIsToldOnceARun()
{
    QImage red(4, 3, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    using pomelda::test::pic;
    PrintFixture f(pic(1, {450, 300, 3e5f, 3e5f}, "red.png") + pic(2, {450, 300, 3e5f, 3e5f}, "red.png") +
                       pic(3, {450, 300, 3e5f, 3e5f}, "red.png"),
                   [&](Session& s) { QVERIFY(red.save(s.file(QStringLiteral("red.png")))); });
    frmInpNum* d = f.openInpNum();
    QVERIFY(d);
    auto* box = child<QLineEdit>(d, "txtInput");
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("1"));
    QTest::mouseClick(child<QPushButton>(d, "cmdCommit"), Qt::LeftButton);
    QTRY_VERIFY(!f.w->printSession().printing());
    QCOMPARE(f.out->count("squares"), 30);
    // The disk-space notice before the print, then the one word of the run.
    QCOMPARE(f.s.ui.messages.size(), size_t(2));
    QCOMPARE(f.s.ui.messages.back(), std::string("画像1,2,3（red.png）は大きすぎるので、左上の一部だけを印刷します。"));
}

// The print's progress reaches the window from the print's thread: the newest caption at the
// window's next turn, the busy pointer likewise, and the end gives the pointer back.
void TestPrintDialogs::windowProgress()
{
    QLabel caption;
    {
        pomelda::WindowProgress progress(&caption);
        std::thread print([&] {
            for (int i = 1; i <= 1000; ++i) {
                progress.setCaption("処理中 (" + std::to_string(i) + "）");
            }
            progress.setBusy(true);
        });
        print.join();
        QTRY_COMPARE(caption.text(), QStringLiteral("処理中 (1000）"));
        QTRY_VERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        progress.setBusy(false);
        QTRY_VERIFY(!QGuiApplication::overrideCursor());
        // A print that ends busy gives the pointer back, and its last caption is shown.
        progress.setBusy(true);
        progress.setCaption("最後");
    }
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(caption.text(), QStringLiteral("最後"));
}

// The window answers while a print runs: its events are handled while the print's thread
// works, the print's messages are shown on the window's thread, and a print that throws is a
// failed print, not a crash.
void TestPrintDialogs::printsBesideTheWindow()
{
    struct Desktop : pomelda::Platform {
        std::vector<std::string> messages;
        bool onWindowThread = true;
        void msgBox(const std::string& text) override
        {
            onWindowThread = onWindowThread && QThread::currentThread() == qApp->thread();
            messages.push_back(text);
        }
        bool askYesNo(const std::string&) override { return true; }
        void endProgram() override {}
    } desktop;
    pomelda::WindowThreadPlatform relay(desktop);
    std::atomic<bool> answered{false};
    bool yes = false;
    const bool ran = pomelda::runBeside([&] {
        QTimer::singleShot(0, qApp, [&] { answered = true; });
        QDeadlineTimer patience(10000);
        while (!answered && !patience.hasExpired()) {
            QThread::msleep(1);
        }
        relay.msgBox("印刷中");
        yes = relay.askYesNo("?");
    });
    QVERIFY(ran);
    QVERIFY(yes);
    QVERIFY(answered);
    QCOMPARE(desktop.messages, std::vector<std::string>{"印刷中"});
    QVERIFY(desktop.onWindowThread);
    QVERIFY(!pomelda::runBeside([] { throw std::bad_alloc(); }));
}

// Choosing a profile reads its offsets at once; the margins shown stay, the net margins follow.
// A profile that cannot be read is named, and the previous one stays.
void TestPrintDialogs::printerChooserReadsOffsets()
{
    PrintFixture f;
    f.s.write(QStringLiteral("B.Prn"), {QStringLiteral("上余白=3"), QStringLiteral("左余白=4.5")});
    f.s.write(QStringLiteral("Z.Prn"), {QStringLiteral("上余白=9")});
    auto* cbo = f.s.find<QComboBox>(QStringLiteral("cboPrn"));
    auto choose = [&](const QString& name) {
        cbo->showPopup();
        QAbstractItemView* view = cbo->view();
        view->setCurrentIndex(cbo->model()->index(cbo->findText(name), 0));
        QTest::keyClick(view, Qt::Key_Return);
    };
    choose(QStringLiteral("B"));
    QCOMPARE(f.s.st.XNamePrn, std::string("B"));
    QCOMPARE(f.s.st.AdjustY, 3.0f);
    QCOMPARE(f.s.st.AdjustX, 4.5f);
    QCOMPARE(f.s.st.yy0, 7.0f);
    QCOMPARE(f.s.st.xx0, 8.0f);
    QCOMPARE(f.w->panelBox(pomelda::PanelField::TopMargin)->text(), QStringLiteral("10"));
    QCOMPARE(f.w->panelBox(pomelda::PanelField::LeftMargin)->text(), QStringLiteral("12.5"));

    cbo->showPopup();
    f.s.remove(QStringLiteral("Z.Prn"));
    QAbstractItemView* view = cbo->view();
    view->setCurrentIndex(cbo->model()->index(cbo->findText(QStringLiteral("Z")), 0));
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(f.s.ui.messages, std::vector<std::string>{"Z.Prn がありません(2)"});
    QCOMPARE(f.s.ui.ended, 0);
    QCOMPARE(f.s.st.XNamePrn, std::string("B"));
    QCOMPARE(cbo->currentText(), QStringLiteral("B"));
    QCOMPARE(f.s.st.AdjustY, 3.0f);
    QCOMPARE(f.s.st.yy0, 7.0f);
}

// With POMELDA_SCREENSHOTS naming a folder, both dialogs as the user sees them, into it.
void TestPrintDialogs::screenshots()
{
    const QString folder = qEnvironmentVariable("POMELDA_SCREENSHOTS");
    if (folder.isEmpty()) {
        QSKIP("POMELDA_SCREENSHOTS is not set");
    }
    PrintFixture f;
    frmInpNum* inpNum = f.openInpNum();
    child<QLineEdit>(inpNum, "txtInput")->setText(QStringLiteral("2"));
    QTest::qWait(300);
    QVERIFY(inpNum->grab().save(folder + QStringLiteral("/frmInpNum.png")));
    frmPosLabel* posLabel = f.openPosLabel();
    QTest::keyClick(posLabel, Qt::Key_Right);
    QTest::keyClick(posLabel, Qt::Key_Down);
    QTest::qWait(300);
    QVERIFY(posLabel->grab().save(folder + QStringLiteral("/frmPosLabel.png")));
}

namespace {

// The twelve rows of the merge table, a name and a department each.
const QStringList MergeNames{"山田太郎", "佐藤花子", "鈴木一郎", "高橋美咲", "田中健太", "伊藤さくら",
                             "渡辺翔",   "中村優子", "小林大輔", "加藤葵",   "吉田拓也", "山本結衣"};

void writeMergeTable(const Session& s, const QString& name)
{
    QByteArray bytes = "氏名,部署\r\n";
    for (const QString& n : MergeNames) {
        bytes += n.toUtf8() + ",営業部\r\n";
    }
    QFile f(s.file(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The texts printed, in order, less the blank each string starts with.
QStringList printedTexts(const std::vector<std::string>& calls)
{
    QStringList out;
    for (const std::string& c : calls) {
        if (c.rfind("print ", 0) == 0 && c != "print  ") {
            out << QString::fromStdString(c.substr(6));
        }
    }
    return out;
}

void typeInto(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

}  // namespace

// 差し込み印刷 in the number dialog, with clicks and keys: ファイル選択 (the file dialog answered
// by the test) sets the layout's table through the editor, the dialog shows the table and the
// sheets the run takes as the boxes change, 確 定 prints each slot's row, and 解除 prints as
// before. Every control of the part has a name of its own.
void TestPrintDialogs::mergePrintFromTheNumberDialog()
{
    PrintFixture f({QStringLiteral("文字列1内容={氏名}"), QStringLiteral("文字列1上余白=2"),
                    QStringLiteral("文字列1左余白=5"), QStringLiteral("文字列1文字サイズ=9")});
    writeMergeTable(f.s, QStringLiteral("staff.csv"));
    QStringList asked;
    f.w->printSession().setTableChooser([&](QWidget*, const QString& folder) -> std::optional<QString> {
        asked << folder;
        return f.s.file(QStringLiteral("staff.csv"));
    });
    QPointer<frmInpNum> d = f.openInpNum();
    QVERIFY(d);
    QCOMPARE(child<QLabel>(d, "lblMergeFile")->text(), QStringLiteral("ファイル: なし"));
    QVERIFY(!child<QLineEdit>(d, "txtCopies")->isEnabled());
    QVERIFY(!child<QPushButton>(d, "cmdMergeClear")->isEnabled());
    QVERIFY(child<QLineEdit>(d, "txtInput")->isEnabled());

    QTest::mouseClick(child<QPushButton>(d, "cmdMergeFile"), Qt::LeftButton);
    QCOMPARE(asked.size(), 1);
    // Kept relative to the layout's folder, which holds it; a step of the editor.
    QCOMPARE(f.s.st.MergeFile, std::string("staff.csv"));
    QVERIFY(f.s.st.flgChange != 0);
    QVERIFY(f.w->editor().canUndo());
    QCOMPARE(child<QLabel>(d, "lblMergeFile")->text(), QStringLiteral("ファイル: staff.csv（12行）"));
    QCOMPARE(child<QLabel>(d, "lblMergeSheets")->text(), QStringLiteral("用紙 2 枚に印刷します"));
    QVERIFY(!child<QLineEdit>(d, "txtInput")->isEnabled());

    typeInto(child<QLineEdit>(d, "txtCopies"), QStringLiteral("2"));
    QCOMPARE(child<QLabel>(d, "lblMergeSheets")->text(), QStringLiteral("用紙 3 枚に印刷します"));
    typeInto(child<QLineEdit>(d, "txtFirstRow"), QStringLiteral("3"));
    typeInto(child<QLineEdit>(d, "txtLastRow"), QStringLiteral("5"));
    QCOMPARE(child<QLabel>(d, "lblMergeSheets")->text(), QStringLiteral("用紙 1 枚に印刷します"));
    // From slot 8 (the eighth, counted from 1): three cards on the first sheet, three on the next.
    typeInto(child<QLineEdit>(d, "txtStart"), QStringLiteral("8"));
    QCOMPARE(child<QLabel>(d, "lblMergeSheets")->text(), QStringLiteral("用紙 2 枚に印刷します"));

    for (const char* name : {"cmdMergeFile", "cmdMergeClear", "txtCopies", "txtStart", "txtFirstRow", "txtLastRow",
                             "lblMergeFile", "lblMergeSheets"}) {
        QWidget* w = child<QWidget>(d, name);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        QVERIFY2(a && !a->text(QAccessible::Name).isEmpty(), name);
    }
    QStringList names;
    for (const char* name : {"txtCopies", "txtStart", "txtFirstRow", "txtLastRow"}) {
        names << QAccessible::queryAccessibleInterface(child<QWidget>(d, name))->text(QAccessible::Name);
    }
    QCOMPARE(names, (QStringList{"1行あたりの枚数", "開始位置", "印刷する最初の行", "印刷する最後の行"}));

    QTest::mouseClick(child<QPushButton>(d, "cmdCommit"), Qt::LeftButton);
    QTRY_VERIFY(!d);
    QCOMPARE(printedTexts(f.out->calls),
             (QStringList{MergeNames[2], MergeNames[2], MergeNames[3], MergeNames[3], MergeNames[4], MergeNames[4]}));
    QCOMPARE(f.out->count("endDoc"), 2);
    // The slots the cards landed in: the last one of each sheet.
    QCOMPARE(f.out->ends, (std::vector<int16_t>{9, 2}));

    // 解除: the layout prints as it always did, from the sheet box.
    f.out->calls.clear();
    d = f.openInpNum();
    QVERIFY(d);
    QCOMPARE(child<QLabel>(d, "lblMergeFile")->text(), QStringLiteral("ファイル: staff.csv（12行）"));
    QTest::mouseClick(child<QPushButton>(d, "cmdMergeClear"), Qt::LeftButton);
    QCOMPARE(f.s.st.MergeFile, std::string());
    QCOMPARE(child<QLabel>(d, "lblMergeFile")->text(), QStringLiteral("ファイル: なし"));
    typeInto(child<QLineEdit>(d, "txtInput"), QStringLiteral("1"));
    QTest::mouseClick(child<QPushButton>(d, "cmdCommit"), Qt::LeftButton);
    QTRY_VERIFY(!d);
    QCOMPARE(printedTexts(f.out->calls), QStringList(10, QStringLiteral("{氏名}")));
    // Undo takes the 解除 back.
    f.w->editor().undo();
    QCOMPARE(f.s.st.MergeFile, std::string("staff.csv"));
}

// A field the table does not name: the message says which, and nothing prints.
void TestPrintDialogs::mergeRefusesAMissingColumn()
{
    PrintFixture f({QStringLiteral("差し込みファイル=staff.csv"), QStringLiteral("文字列1内容={役職} {氏名}"),
                    QStringLiteral("文字列1文字サイズ=9")});
    writeMergeTable(f.s, QStringLiteral("staff.csv"));
    QPointer<frmInpNum> d = f.openInpNum();
    QVERIFY(d);
    // The table the layout remembers is chosen when the dialog opens.
    QCOMPARE(child<QLabel>(d, "lblMergeFile")->text(), QStringLiteral("ファイル: staff.csv（12行）"));
    f.s.ui.messages.clear();
    QTest::mouseClick(child<QPushButton>(d, "cmdCommit"), Qt::LeftButton);
    QCOMPARE(f.s.ui.messages, std::vector<std::string>{"「役職」という列が差し込みファイルにありません"});
    QCOMPARE(f.out->begun, 0);
    QVERIFY(d);
    d->close();
}

// ﾃｽﾄ印刷 of a layout that prints from a table tries the card with the table's first row, never
// its fields as written; a field the table does not name is refused before anything prints.
void TestPrintDialogs::aTestPrintFromATableShowsItsFirstRow()
{
    PrintFixture f({QStringLiteral("差し込みファイル=staff.csv"), QStringLiteral("文字列1内容={氏名}"),
                    QStringLiteral("文字列1文字サイズ=9")});
    writeMergeTable(f.s, QStringLiteral("staff.csv"));
    f.s.st.flgTest = 0;
    frmPosLabel* d = f.openPosLabel();
    QVERIFY(d);
    QTest::mouseClick(d, Qt::LeftButton, {}, d->slotPixels(4).center());
    QCOMPARE(f.out->begun, 1);
    QCOMPARE(printedTexts(f.out->calls), QStringList{MergeNames[0]});
    QCOMPARE(f.out->ends, std::vector<int16_t>{4});
    QVERIFY(f.s.ui.messages.empty());

    f.out->calls.clear();
    f.s.st.DataStr[0].Caption = "{部署} {役職}";
    d = f.openPosLabel();
    QVERIFY(d);
    QTest::mouseClick(d, Qt::LeftButton, {}, d->slotPixels(0).center());
    QCOMPARE(f.s.ui.messages, std::vector<std::string>{"「役職」という列が差し込みファイルにありません"});
    QCOMPARE(f.out->begun, 1);
    QVERIFY(printedTexts(f.out->calls).isEmpty());
}

QTEST_MAIN(TestPrintDialogs)
#include "test_print_dialogs.moc"
