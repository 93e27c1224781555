// The layout file commands through the main window, with the questions answered and the name
// dialog filled in by the test: new, save as and its refusals, overwrite, leaving, the layout
// chooser, and the dialog's profile mode.

#include "core/base/folder.h"
#include "core/design/editor.h"
#include "core/shell/layout_names.h"
#include "gui/fonts/fonts.h"
#include "support/modal_dialog.h"
#include "support/window_session.h"
#include "widgets/commands/frmInpStr.h"
#include "widgets/commands/frmProperty.h"
#include "widgets/design/card_preview.h"
#include "widgets/shell/frmMain.h"
#include "widgets/shell/qt_platform.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <string>
#include <vector>

namespace {

using pomelda::test::ModalAnswer;
using pomelda::test::Session;
using Lines = std::vector<std::string>;

const std::string SaveQuestion = "データが変更されています。現在のデータを保存しますか？";
const std::string Overwrite = "同名のファイルがあります。上書きしてよろしいですか？";

// Every write fails at its first line, as on a full disk.
class FailingWrites : public pomelda::WriteFaults {
public:
    bool allowLine(const std::string&, size_t) override { return false; }
};

// The writes of layout files fail at their first line, those of other files go through.
class FailingLayoutWrites : public pomelda::WriteFaults {
public:
    bool allowLine(const std::string& path, size_t) override { return path.find(".qrn") == std::string::npos; }
};

QLineEdit* nameBox(QDialog& d)
{
    return d.findChild<QLineEdit*>(QStringLiteral("txtInput"));
}

// Types `name` into the name dialog and presses 確 定.
void commit(QDialog& d, const QString& name)
{
    nameBox(d)->setText(name);
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmdCommit")), Qt::LeftButton);
}

// Card.qrn with one string, "A".
void startWithAString(Session& s)
{
    s.write(QStringLiteral("Card.qrn"), pomelda::test::card(pomelda::test::str(1, QStringLiteral("A"), {})));
    s.start();
    QVERIFY(s.loaded);
    QCOMPARE(s.st.NumStr, int16_t(1));
}

// A change of the layout, as the user makes one: a new gap typed into the panel.
void change(Session& s, const QString& gapX = QStringLiteral("4"))
{
    QLineEdit* gap = s.box("txtGapX");
    gap->selectAll();
    QTest::keyClicks(gap, gapX);
    QCOMPARE(s.st.flgChange, int16_t(1));
}

// The string of the card dragged 40 pixels right with the mouse, as a user moves it.
void moveTheString(Session& s)
{
    frmMain& w = *s.w;
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(w.isForeground());
    const pomelda::TwipsRect r = w.preview()->label1(0).twips();
    const QPoint from(qRound((r.left + r.width / 2) / w.scale().perPixelX),
                      qRound((r.top + r.height / 2) / w.scale().perPixelY));
    const QPoint to = from + QPoint(40, 0);
    const float left = s.st.DataStr[0].Left;
    QTest::mouseMove(w.preview(), from);
    QTest::mousePress(w.preview(), Qt::LeftButton, {}, from);
    QTest::mouseMove(w.preview(), from + QPoint(20, 0));
    QTest::mouseMove(w.preview(), to);
    QTest::mouseRelease(w.preview(), Qt::LeftButton, {}, to);
    QVERIFY(s.st.DataStr[0].Left > left);
    QCOMPARE(s.st.flgChange, int16_t(1));
}

QStringList items(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i) {
        out << c->itemText(i);
    }
    return out;
}

}  // namespace

class TestFileCommands : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void escWithdrawsTheSaveQuestion();
    void shortcuts();
    void titleNamesTheLayoutAndMarksItsChanges();
    void failedLayoutWriteLeavesTheSettingsFile();
    void openFileFromElsewhere();
    void newLayout_data();
    void newLayout();
    void nameDialog();
    void saveAsRefusals();
    void overwriteAskedAndDeclined();
    void overwriteCommand();
    void exitFlow_data();
    void exitFlow();
    void chooserList();
    void chooserAsksBeforeListing();
    void chooserSwitchesAndGoesBack();
    void panelTextsSavedAsTheyReadBack();
    void itemDialogClosesBeforeTheLayoutGoes();
    void profileMode();
    void screenshots();
};

void TestFileCommands::initTestCase()
{
    // The buttons' captions as a Japanese desktop shows them.
    QVERIFY(pomelda::installQtTranslations(*qApp));
}

// The real save question, answered by Esc or closed by its close button: every command it guards
// is cancelled. Nothing is written, emptied, switched or ended, and the string stays where the
// user moved it. The box keeps its two buttons, and No still leaves without saving.
void TestFileCommands::escWithdrawsTheSaveQuestion()
{
    Session s;
    startWithAString(s);
    frmMain& w = *s.w;
    pomelda::QtPlatform desktop;
    desktop.setMainWindow(&w);
    s.st.ui = &desktop;
    moveTheString(s);
    const float moved = s.st.DataStr[0].Left;
    const QByteArray card = s.bytes(QStringLiteral("Card.qrn"));
    const QByteArray settings = s.bytes(QStringLiteral("Quarn.hst"));
    auto* cbo = s.find<QComboBox>(QStringLiteral("cboFName"));
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers mods) {
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(w.windowHandle(), k, mods);
    };
    struct Way {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Way> ways = {
        {"F1", [&] { key(Qt::Key_F1, {}); }},
        {"終 了", [&] { QTest::mouseClick(s.find<QPushButton>(QStringLiteral("cmdFin")), Qt::LeftButton); }},
        {"終了(&X)", [&] { s.find<QAction>(QStringLiteral("miExit"))->trigger(); }},
        {"Ctrl+Q", [&] { key(Qt::Key_Q, Qt::ControlModifier); }},
        {"the window's close box", [&] { QVERIFY(!w.close()); }},
        {"新規作成", [&] { QTest::mouseClick(s.find<QPushButton>(QStringLiteral("cmdNewData")), Qt::LeftButton); }},
        {"印刷ﾃﾞｰﾀを新規作成", [&] { s.find<QAction>(QStringLiteral("miNew"))->trigger(); }},
        {"Ctrl+N", [&] { key(Qt::Key_N, Qt::ControlModifier); }},
        {"the layout chooser", [&] { QTest::mouseClick(cbo, Qt::LeftButton); }},
    };
    for (const bool closeBox : {false, true}) {
        for (const Way& way : ways) {
            const QByteArray what = QByteArray(way.name) + (closeBox ? ", the close box" : ", Esc");
            QString text;
            QStringList buttons;
            bool gone = false;
            pomelda::test::ModalAnswer user([&](QDialog& d) {
                auto* box = qobject_cast<QMessageBox*>(&d);
                QVERIFY(box);
                text = box->text();
                for (QAbstractButton* b : box->buttons()) {
                    if (b->isVisible()) {
                        buttons << b->text();
                    }
                }
                if (closeBox) {
                    // What the window system sends when its close button is pressed.
                    QCloseEvent close;
                    QCoreApplication::sendEvent(box->windowHandle(), &close);
                } else {
                    QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
                }
                gone = !box->isVisible();
            });
            way.run();
            QVERIFY2(user.acted(), what.constData());
            QVERIFY2(gone, what.constData());
            QCOMPARE(text, QStringLiteral("データが変更されています。現在のデータを保存しますか？"));
            QCOMPARE(buttons, (QStringList{QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)")}));
            QVERIFY2(!s.st.programEnded && w.isVisible(), what.constData());
            QCOMPARE(s.st.flgFin, int16_t(0));
            QCOMPARE(s.st.NumStr, int16_t(1));
            QCOMPARE(s.st.DataStr[0].Left, moved);
            QVERIFY(w.preview()->label1(0).isVisible());
            QCOMPARE(s.st.flgChange, int16_t(1));
            QVERIFY(w.isWindowModified());
            QVERIFY2(!cbo->view()->isVisible(), what.constData());
            QCOMPARE(s.st.XNameQrn, std::string("Card"));
            QCOMPARE(s.bytes(QStringLiteral("Card.qrn")), card);
            QCOMPARE(s.bytes(QStringLiteral("Quarn.hst")), settings);
        }
    }

    // いいえ leaves without saving the layout.
    pomelda::test::ModalAnswer no(
        [](QDialog& d) { QTest::mouseClick(qobject_cast<QMessageBox*>(&d)->button(QMessageBox::No), Qt::LeftButton); });
    key(Qt::Key_F1, {});
    QVERIFY(no.acted());
    QVERIFY(s.st.programEnded);
    QCOMPARE(s.bytes(QStringLiteral("Card.qrn")), card);
    QCOMPARE(s.read(QStringLiteral("Quarn.hst")), (QStringList{"'DBG=ON", "Card", "Mine"}));
    // The Qt desktop's end leaves the event loop, and one not running yet would end at once: let
    // one application loop run and finish, as the real program's would.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

// The desktop's keys, typed into the window: Ctrl+S saves under the layout's name, Ctrl+N starts
// a new layout after the save question, Ctrl+P asks for the number of sheets to print.
void TestFileCommands::shortcuts()
{
    Session s;
    startWithAString(s);
    frmMain& w = *s.w;
    const auto key = [&](Qt::Key k) {
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(w.windowHandle(), k, Qt::ControlModifier);
    };
    change(s);
    key(Qt::Key_S);
    QVERIFY(s.ui.questions.empty());
    QCOMPARE(s.st.flgChange, int16_t(0));
    QVERIFY(s.read(QStringLiteral("Card.qrn")).contains(QStringLiteral("横方向ﾗﾍﾞﾙ間余白=4")));

    change(s, QStringLiteral("5"));
    s.ui.answers = {false};
    key(Qt::Key_N);
    QCOMPARE(s.ui.questions, Lines{SaveQuestion});
    QCOMPARE(s.st.NumStr, int16_t(0));

    key(Qt::Key_P);
    QTRY_VERIFY(w.findChild<QWidget*>(QStringLiteral("frmInpNum")) &&
                w.findChild<QWidget*>(QStringLiteral("frmInpNum"))->isVisible());
    QCOMPARE(s.ui.ended, 0);
}

// The title bar names the layout, as "Card - Pomelda", with Qt's changed mark while the layout
// has unsaved changes: set by a change, cleared by a save and by an undo back to the save, and
// the name follows a save under a new name and a switch.
void TestFileCommands::titleNamesTheLayoutAndMarksItsChanges()
{
    Session s;
    s.write(QStringLiteral("Other.qrn"), pomelda::test::card(pomelda::test::str(1, QStringLiteral("B"), {})));
    startWithAString(s);
    frmMain& w = *s.w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Card[*] - Pomelda"));
    QVERIFY(!w.isWindowModified());
    moveTheString(s);
    QVERIFY(w.isWindowModified());
    w.editor().undo();
    QVERIFY(!w.isWindowModified());
    w.editor().redo();
    QVERIFY(w.isWindowModified());
    s.find<QAction>(QStringLiteral("miOverWrite"))->trigger();
    QVERIFY(!w.isWindowModified());
    w.editor().undo();
    QVERIFY(w.isWindowModified());

    ModalAnswer user([&](QDialog& d) { commit(d, QStringLiteral("名刺")); });
    QTest::mouseClick(s.find<QPushButton>(QStringLiteral("cmdFileWrite")), Qt::LeftButton);
    QCOMPARE(w.windowTitle(), QStringLiteral("名刺[*] - Pomelda"));
    QVERIFY(!w.isWindowModified());

    change(s, QStringLiteral("5"));
    QVERIFY(w.isWindowModified());
    s.ui.answers = {false};
    auto* cbo = s.find<QComboBox>(QStringLiteral("cboFName"));
    cbo->showPopup();
    cbo->hidePopup();
    emit cbo->activated(static_cast<int>(items(cbo).indexOf(QStringLiteral("Other"))));
    QCOMPARE(w.windowTitle(), QStringLiteral("Other[*] - Pomelda"));
    QVERIFY(!w.isWindowModified());
}

// A save writes the layout file first and the settings file only after it: when the layout's
// write fails and the settings file's would succeed, the settings file stays as it was (its
// fourth line, which the writer never writes, is still there), in a save under a new name and in
// 上書き保存 alike.
void TestFileCommands::failedLayoutWriteLeavesTheSettingsFile()
{
    Session s;
    startWithAString(s);
    change(s);
    const QByteArray settings = s.bytes(QStringLiteral("Quarn.hst"));
    const QByteArray card = s.bytes(QStringLiteral("Card.qrn"));
    FailingLayoutWrites fault;
    s.st.writeFaults = &fault;

    bool keptOpen = false;
    ModalAnswer user([&](QDialog& d) {
        commit(d, QStringLiteral("Fresh"));
        keptOpen = d.isVisible();
    });
    QTest::mouseClick(s.find<QPushButton>(QStringLiteral("cmdFileWrite")), Qt::LeftButton);
    QVERIFY(keptOpen);
    QCOMPARE(s.ui.messages, Lines{"[Fresh]に書込めません。\r\n設定ファイルの保存に失敗しました。"});
    QCOMPARE(s.bytes(QStringLiteral("Quarn.hst")), settings);
    QVERIFY(!s.exists("Fresh.qrn"));
    QCOMPARE(s.st.XNameQrn, std::string("Card"));

    s.ui.messages.clear();
    s.find<QAction>(QStringLiteral("miOverWrite"))->trigger();
    QCOMPARE(s.ui.messages, Lines{"[Card]に書込めません。\r\n設定ファイルの保存に失敗しました。"});
    QCOMPARE(s.bytes(QStringLiteral("Quarn.hst")), settings);
    QCOMPARE(s.bytes(QStringLiteral("Card.qrn")), card);
    QCOMPARE(s.st.flgChange, int16_t(1));
    QVERIFY(s.w->isWindowModified());

    // Once the layout can be written, both files are.
    s.st.writeFaults = nullptr;
    s.find<QAction>(QStringLiteral("miOverWrite"))->trigger();
    QCOMPARE(s.read(QStringLiteral("Quarn.hst")), (QStringList{"'DBG=ON", "Card", "Mine"}));
}

// A layout file named on the command line: one from another folder is copied into the program's
// folder under its name and shown; opened again unchanged it asks nothing; a different file of
// the same name there is replaced only after Yes to the overwrite question.
void TestFileCommands::openFileFromElsewhere()
{
    Session s;
    startWithAString(s);
    frmMain& w = *s.w;
    pomelda::test::TestFolder elsewhere;
    const QString path = QString::fromStdString(elsewhere.path()) + QStringLiteral("/名刺 2027.qrn");
    const auto writeElsewhere = [&](const QString& caption) {
        std::string bytes;
        for (const QString& l : pomelda::test::card(pomelda::test::str(1, caption, {}))) {
            pomelda::utf8ToCp932(l.toStdString(), bytes);
            bytes += "\r\n";
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    };
    writeElsewhere(QStringLiteral("外"));
    w.openLayoutFile(path);
    QVERIFY(s.ui.questions.empty());
    QVERIFY(s.ui.messages.empty());
    QCOMPARE(s.st.XNameQrn, std::string("名刺 2027"));
    QCOMPARE(w.preview()->label1(0).text(), QStringLiteral("外"));
    QCOMPARE(w.windowTitle(), QStringLiteral("名刺 2027[*] - Pomelda"));
    QCOMPARE(s.find<QComboBox>(QStringLiteral("cboFName"))->currentText(), QStringLiteral("名刺 2027"));
    QFile copy(s.file(QStringLiteral("名刺 2027.qrn")));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QFile original(path);
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), original.readAll());
    copy.close();

    w.openLayoutFile(path);
    QVERIFY(s.ui.questions.empty());

    writeElsewhere(QStringLiteral("新"));
    const QByteArray before = s.bytes(QStringLiteral("名刺 2027.qrn"));
    s.ui.answers = {false};
    w.openLayoutFile(path);
    QCOMPARE(s.ui.questions, Lines{Overwrite});
    QCOMPARE(s.bytes(QStringLiteral("名刺 2027.qrn")), before);
    QCOMPARE(w.preview()->label1(0).text(), QStringLiteral("外"));
    s.ui.answers = {true};
    w.openLayoutFile(path);
    QCOMPARE(w.preview()->label1(0).text(), QStringLiteral("新"));
    QVERIFY(s.ui.messages.empty());

    // With unsaved changes the save question comes first; Esc opens nothing.
    change(s, QStringLiteral("5"));
    s.ui.answers = {pomelda::Platform::Answer::Cancel};
    s.ui.questions.clear();
    w.openLayoutFile(s.file(QStringLiteral("Card.qrn")));
    QCOMPARE(s.ui.questions, Lines{SaveQuestion});
    QCOMPARE(s.st.XNameQrn, std::string("名刺 2027"));
    // A file of the program's folder is opened where it is.
    s.ui.answers = {false};
    w.openLayoutFile(s.file(QStringLiteral("Card.qrn")));
    QCOMPARE(s.st.XNameQrn, std::string("Card"));
    QCOMPARE(w.preview()->label1(0).text(), QStringLiteral("A"));
}

void TestFileCommands::newLayout_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("yes");
    for (const char* how : {"miNew", "cmdNewData"}) {
        QTest::addRow("%s, unchanged", how) << QString::fromLatin1(how) << false << false;
        QTest::addRow("%s, changed, No", how) << QString::fromLatin1(how) << true << false;
        QTest::addRow("%s, changed, Yes", how) << QString::fromLatin1(how) << true << true;
    }
}

// New empties the items and keeps the sheet and the name; Yes to the question saves instead,
// and the layout on screen stays as it was.
void TestFileCommands::newLayout()
{
    QFETCH(QString, how);
    QFETCH(bool, changed);
    QFETCH(bool, yes);
    Session s;
    startWithAString(s);
    frmMain& w = *s.w;
    if (changed) {
        change(s);
    }
    s.ui.answers = {yes};
    QString shown;
    ModalAnswer user([&](QDialog& d) {
        shown = nameBox(d)->text();
        d.reject();
    });
    if (how == QLatin1String("miNew")) {
        s.find<QAction>(how)->trigger();
    } else {
        QTest::mouseClick(s.find<QPushButton>(how), Qt::LeftButton);
    }
    QCOMPARE(s.ui.questions, changed ? Lines{SaveQuestion} : Lines{});
    if (yes) {
        QCOMPARE(shown, QStringLiteral("Card"));
        QCOMPARE(s.st.NumStr, int16_t(1));
        QVERIFY(w.preview()->label1(0).isVisible());
        QCOMPARE(s.st.flgChange, int16_t(1));
        return;
    }
    QCOMPARE(s.st.NumStr, int16_t(0));
    QVERIFY(!w.preview()->label1(0).isVisible());
    QCOMPARE(s.box("txtWidth")->text(), QStringLiteral("91"));
    QCOMPARE(s.st.XNameQrn, std::string("Card"));
    // A fresh history: nothing to undo into the layout that was emptied.
    QVERIFY(!w.editor().canUndo());
    QCOMPARE(s.st.flgChange, int16_t(0));
}

// The dialog is modal, titled, preset with the layout's name (empty for Sample), and every
// control has a name a screen reader can say.
void TestFileCommands::nameDialog()
{
    Session s;
    s.write(QStringLiteral("Quarn.hst"), {"'DBG=ON", "Sample", "Mine"});
    frmMain& w = s.start();
    QVERIFY(s.loaded);
    bool checked = false;
    ModalAnswer user([&](QDialog& d) {
        QCOMPARE(d.objectName(), QStringLiteral("frmInpStr"));
        QCOMPARE(d.windowTitle(), QStringLiteral("設定ファイル名入力"));
        QVERIFY(d.isModal());
        QCOMPARE(nameBox(d)->text(), QString());
        QTRY_COMPARE(QApplication::focusWidget(), nameBox(d));
        QCOMPARE(d.findChild<QLabel*>(QStringLiteral("Label1"))->text(),
                 QStringLiteral("名前を入力してください（拡張子は必要ありません）"));
        QVERIFY(!nameBox(d)->accessibleName().isEmpty());
        QCOMPARE(d.findChild<QPushButton*>(QStringLiteral("cmdQuit"))->text(), QStringLiteral("中 止"));
        QCOMPARE(d.findChild<QPushButton*>(QStringLiteral("cmdCommit"))->text(), QStringLiteral("確 定"));
        // The main window takes no input meanwhile.
        QVERIFY(!w.isEnabled() || QApplication::activeModalWidget() == &d);
        checked = true;
        d.reject();
    });
    QTest::mouseClick(s.find<QPushButton>(QStringLiteral("cmdFileWrite")), Qt::LeftButton);
    QVERIFY(checked);
    QVERIFY(s.ui.messages.empty());
    QCOMPARE(s.st.XNameQrn, std::string("Sample"));
}

// Each refusal keeps the dialog open and writes nothing; a good name, given with Enter, is
// saved under its trimmed form and becomes the layout's name. Undo past the save marks the
// layout changed again.
void TestFileCommands::saveAsRefusals()
{
    Session s;
    startWithAString(s);
    frmMain& w = *s.w;
    change(s);
    const QByteArray cardBefore = s.bytes(QStringLiteral("Card.qrn"));
    struct Refusal {
        QString typed;
        std::string message;
    };
    const QString tooLong(static_cast<int>(pomelda::longestName(s.st.folder)) + 1, u'x');
    const std::vector<Refusal> refusals = {
        {QString(), ""},
        {QStringLiteral("   "), ""},
        {QStringLiteral("a/b"), "使用できない文字があります。"},
        {QStringLiteral("a:b"), "使用できない文字があります。"},
        {QStringLiteral(" Sample "), "[Sample]は変更できません。\r\n別の名前を入力してください。"},
        {tooLong, "名前が長すぎます。\r\n短い名前を入力してください。"},
        {QStringLiteral("caf\u00e9"), "ファイル名に使えない文字があります。\r\n別の名前を入力してください。"},
    };
    bool closed = false;
    ModalAnswer user([&](QDialog& d) {
        for (const Refusal& r : refusals) {
            s.ui.messages.clear();
            commit(d, r.typed);
            QVERIFY2(d.isVisible(), qPrintable(r.typed));
            QCOMPARE(s.ui.messages, r.message.empty() ? Lines{} : Lines{r.message});
            QTRY_COMPARE(QApplication::focusWidget(), nameBox(d));
        }
        nameBox(d)->setText(QStringLiteral("  名刺 "));
        QTest::keyClick(nameBox(d), Qt::Key_Return);
        closed = !d.isVisible();
    });
    s.find<QAction>(QStringLiteral("miNameAs"))->trigger();
    QVERIFY(closed);
    QVERIFY(s.ui.questions.empty());
    QCOMPARE(s.st.XNameQrn, std::string("名刺"));
    QCOMPARE(s.st.flgChange, int16_t(0));
    QVERIFY(QFile::exists(s.file(QStringLiteral("名刺.qrn"))));
    QVERIFY(s.read(QStringLiteral("名刺.qrn")).contains(QStringLiteral("横方向ﾗﾍﾞﾙ間余白=4")));
    QCOMPARE(s.read(QStringLiteral("Quarn.hst")), (QStringList{"'DBG=ON", "名刺", "Mine"}));
    QCOMPARE(s.bytes(QStringLiteral("Card.qrn")), cardBefore);
    QCOMPARE(s.find<QComboBox>(QStringLiteral("cboFName"))->currentText(), QStringLiteral("名刺"));
    QCOMPARE(s.ui.ended, 0);
    w.editor().undo();
    QCOMPARE(s.st.flgChange, int16_t(1));
}

void TestFileCommands::overwriteAskedAndDeclined()
{
    Session s;
    startWithAString(s);
    s.write(QStringLiteral("Other.qrn"), {"ラベル幅=50"});
    const QByteArray before = s.bytes(QStringLiteral("Other.qrn"));
    s.ui.answers = {false, true};
    bool declinedKeptOpen = false;
    ModalAnswer user([&](QDialog& d) {
        commit(d, QStringLiteral("Other"));
        declinedKeptOpen = d.isVisible() && s.bytes(QStringLiteral("Other.qrn")) == before;
        commit(d, QStringLiteral("Other"));
    });
    QTest::mouseClick(s.find<QPushButton>(QStringLiteral("cmdFileWrite")), Qt::LeftButton);
    QVERIFY(declinedKeptOpen);
    QCOMPARE(s.ui.questions, (Lines{Overwrite, Overwrite}));
    QCOMPARE(s.st.XNameQrn, std::string("Other"));
    QVERIFY(s.read(QStringLiteral("Other.qrn")).contains(QStringLiteral("文字列1内容=A")));
}

// 上書き保存 writes the current layout's file, Sample too, with no question.
void TestFileCommands::overwriteCommand()
{
    Session s;
    s.write(QStringLiteral("Quarn.hst"), {"'DBG=ON", "Sample", "Mine"});
    s.start();
    QVERIFY(s.loaded);
    change(s);
    s.find<QAction>(QStringLiteral("miOverWrite"))->trigger();
    QVERIFY(s.ui.questions.empty());
    QCOMPARE(s.st.flgChange, int16_t(0));
    QVERIFY(s.read(QStringLiteral("Sample.qrn")).contains(QStringLiteral("横方向ﾗﾍﾞﾙ間余白=4")));
    QCOMPARE(s.read(QStringLiteral("Quarn.hst")), (QStringList{"'DBG=ON", "Sample", "Mine"}));
}

void TestFileCommands::exitFlow_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("dialog");  // what the user does in the name dialog, if it opens
    QTest::newRow("no changes") << QStringLiteral("F1") << QString();
    QTest::newRow("Yes, a name") << QStringLiteral("F1") << QStringLiteral("name");
    QTest::newRow("close box, Yes, a name") << QStringLiteral("close box") << QStringLiteral("name");
    QTest::newRow("Yes, 中止") << QStringLiteral("miExit") << QStringLiteral("quit");
    QTest::newRow("Yes, a failed save, 中止") << QStringLiteral("cmdFin") << QStringLiteral("fail");
}

// Leaving ends the program at once without changes, and after a save through the name dialog.
// A cancelled dialog ends the exit too: the program runs on, and a later save does not end it.
void TestFileCommands::exitFlow()
{
    QFETCH(QString, how);
    QFETCH(QString, dialog);
    Session s;
    startWithAString(s);
    frmMain& w = *s.w;
    FailingWrites fault;
    if (!dialog.isEmpty()) {
        change(s);
        s.ui.answers = {true};
    }
    bool keptOpen = false;
    ModalAnswer user([&](QDialog& d) {
        if (dialog == QLatin1String("name")) {
            commit(d, QStringLiteral("Fresh"));
        } else if (dialog == QLatin1String("fail")) {
            s.st.writeFaults = &fault;
            commit(d, QStringLiteral("Fresh"));
            keptOpen = d.isVisible();
            s.st.writeFaults = nullptr;
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmdQuit")), Qt::LeftButton);
        } else {
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmdQuit")), Qt::LeftButton);
        }
    });
    if (how == QLatin1String("F1")) {
        QTest::keyClick(w.windowHandle(), Qt::Key_F1);
    } else if (how == QLatin1String("close box")) {
        QCOMPARE(w.close(), dialog == QLatin1String("name"));
    } else if (how == QLatin1String("miExit")) {
        s.find<QAction>(how)->trigger();
    } else {
        QTest::mouseClick(s.find<QPushButton>(how), Qt::LeftButton);
    }

    if (dialog.isEmpty() || dialog == QLatin1String("name")) {
        QCOMPARE(s.ui.ended, 1);
        QCOMPARE(s.ui.questions, dialog.isEmpty() ? Lines{} : Lines{SaveQuestion});
        const QString layout = dialog.isEmpty() ? QStringLiteral("Card") : QStringLiteral("Fresh");
        QCOMPARE(s.read(QStringLiteral("Quarn.hst")), (QStringList{"'DBG=ON", layout, "Mine"}));
        QCOMPARE(s.exists("Fresh.qrn"), !dialog.isEmpty());
        return;
    }
    QCOMPARE(s.ui.ended, 0);
    QVERIFY(w.isVisible());
    QCOMPARE(s.st.flgFin, int16_t(0));
    QVERIFY(!s.exists("Fresh.qrn"));
    QCOMPARE(s.st.XNameQrn, std::string("Card"));
    QCOMPARE(s.st.flgChange, int16_t(1));
    if (dialog == QLatin1String("fail")) {
        QVERIFY(keptOpen);
        QCOMPARE(s.ui.messages.size(), size_t(1));
    }
    // The next save is only a save.
    ModalAnswer later([&](QDialog& d) { commit(d, QStringLiteral("Later")); });
    QTest::mouseClick(s.find<QPushButton>(QStringLiteral("cmdFileWrite")), Qt::LeftButton);
    QVERIFY(s.exists("Later.qrn"));
    QCOMPARE(s.ui.ended, 0);
    QVERIFY(w.isVisible());
}

// The list holds the folder's layouts in the directory's own order, ".qrn" as an empty entry
// that does nothing when chosen.
void TestFileCommands::chooserList()
{
    Session s;
    s.write(QStringLiteral("b.QRN"), {"ラベル幅=50"});
    s.write(QStringLiteral(".qrn"), {"ラベル幅=50"});
    s.write(QStringLiteral("x.txt"), {"ラベル幅=50"});
    s.start();
    QVERIFY(s.loaded);
    auto* cbo = s.find<QComboBox>(QStringLiteral("cboFName"));
    cbo->showPopup();
    QStringList expected;
    for (const auto& n : pomelda::namesWithExtension(s.st.folder, ".qrn")) {
        expected << QString::fromStdString(n);
    }
    QCOMPARE(items(cbo), expected);
    QStringList sorted = expected;
    sorted.sort();
    QCOMPARE(sorted, (QStringList{QString(), "Card", "Sample", "b"}));
    QCOMPARE(s.st.NumFile, int16_t(4));
    cbo->hidePopup();
    QVERIFY(s.ui.questions.empty());

    emit cbo->activated(static_cast<int>(expected.indexOf(QString())));
    QCOMPARE(s.st.XNameQrn, std::string("Card"));
    QCOMPARE(s.st.WidthLabel, 91.0f);
}

// Changes are guarded when the list opens; a layout saved under a new name there is listed.
void TestFileCommands::chooserAsksBeforeListing()
{
    Session s;
    startWithAString(s);
    change(s);
    s.ui.answers = {true};
    ModalAnswer user([&](QDialog& d) { commit(d, QStringLiteral("Saved")); });
    auto* cbo = s.find<QComboBox>(QStringLiteral("cboFName"));
    cbo->showPopup();
    cbo->hidePopup();
    QCOMPARE(s.ui.questions, Lines{SaveQuestion});
    QVERIFY(items(cbo).contains(QStringLiteral("Saved")));
    QCOMPARE(s.st.flgChange, int16_t(0));
}

// Choosing reads and shows the layout; one whose barcode check fails is not kept, and the
// previous layout comes back from its file.
void TestFileCommands::chooserSwitchesAndGoesBack()
{
    Session s;
    s.write(QStringLiteral("Other.qrn"), pomelda::test::card(pomelda::test::str(1, QStringLiteral("B"), {})));
    s.write(QStringLiteral("Bad.qrn"), pomelda::test::card({"文字列1内容=C", "バーコード1出力列=x"}));
    startWithAString(s);
    frmMain& w = *s.w;
    auto* cbo = s.find<QComboBox>(QStringLiteral("cboFName"));
    const auto choose = [&](const QString& name) {
        cbo->showPopup();
        cbo->hidePopup();
        emit cbo->activated(static_cast<int>(items(cbo).indexOf(name)));
    };

    choose(QStringLiteral("Other"));
    QCOMPARE(s.st.XNameQrn, std::string("Other"));
    QCOMPARE(w.preview()->label1(0).text(), QStringLiteral("B"));
    QCOMPARE(cbo->currentText(), QStringLiteral("Other"));
    QVERIFY(!w.editor().canUndo());

    choose(QStringLiteral("Bad"));
    QCOMPARE(s.ui.messages, Lines{"バーコード1の出力列が不正です"});
    QCOMPARE(s.st.XNameQrn, std::string("Other"));
    QCOMPARE(s.st.DataStr[0].Caption, std::string("B"));
    QCOMPARE(w.preview()->label1(0).text(), QStringLiteral("B"));
    QVERIFY(w.preview()->label1(0).isVisible());
    QCOMPARE(cbo->currentText(), QStringLiteral("Other"));
    QCOMPARE(s.st.NumBar, int16_t(0));
    QVERIFY(s.ui.questions.empty());
}

// A text the reader would skip is saved as the value the layout holds, and the box then shows
// that value: the saved layout reads back as the screen shows it. Texts that read back stay.
void TestFileCommands::panelTextsSavedAsTheyReadBack()
{
    Session s;
    startWithAString(s);
    const auto type = [&](const char* box, const QString& text) {
        QLineEdit* b = s.box(box);
        b->selectAll();
        QTest::keyClick(b, Qt::Key_Delete);
        QTest::keyClicks(b, text);
    };
    type("txtTopMargin", QStringLiteral("12mm"));
    type("txtCol", QString());
    type("txtGapY", QStringLiteral(" 1.5 "));
    const float top = s.st.yy0;
    ModalAnswer user([&](QDialog& d) { commit(d, QStringLiteral("Typed")); });
    QTest::mouseClick(s.find<QPushButton>(QStringLiteral("cmdFileWrite")), Qt::LeftButton);
    const QStringList saved = s.read(QStringLiteral("Typed.qrn"));
    QVERIFY(saved.contains(QStringLiteral("上余白=12")));
    QVERIFY(saved.contains(QStringLiteral("列数=0")));
    QVERIFY(saved.contains(QStringLiteral("縦方向ﾗﾍﾞﾙ間余白= 1.5 ")));
    QCOMPARE(s.box("txtTopMargin")->text(), QStringLiteral("12"));
    QCOMPARE(s.box("txtCol")->text(), QStringLiteral("0"));
    QCOMPARE(s.box("txtGapY")->text(), QStringLiteral(" 1.5 "));
    QCOMPARE(s.st.flgChange, int16_t(0));

    // Read again from its file, the layout is the one the screen showed.
    auto* cbo = s.find<QComboBox>(QStringLiteral("cboFName"));
    cbo->showPopup();
    cbo->hidePopup();
    emit cbo->activated(static_cast<int>(items(cbo).indexOf(QStringLiteral("Typed"))));
    QCOMPARE(s.st.yy0, top);
    QCOMPARE(s.st.ColLabel, int16_t(0));
    QCOMPARE(s.box("txtTopMargin")->text(), QStringLiteral("12"));
}

// The property dialog edits one item: it closes before New empties the layout and before the
// chooser replaces it, so that it never edits an item of another layout.
void TestFileCommands::itemDialogClosesBeforeTheLayoutGoes()
{
    Session s;
    s.write(QStringLiteral("Other.qrn"), pomelda::test::card(pomelda::test::str(1, QStringLiteral("B"), {})));
    startWithAString(s);
    frmMain& w = *s.w;
    const auto openProperty = [&] {
        w.activateWindow();
        QVERIFY(QTest::qWaitFor([&] { return w.isForeground(); }));
        const pomelda::TwipsRect r = w.preview()->label1(0).twips();
        const QPoint p(qRound((r.left + r.width / 2) / w.scale().perPixelX),
                       qRound((r.top + r.height / 2) / w.scale().perPixelY));
        QTest::mouseMove(w.preview(), p);
        QTest::mousePress(w.preview(), Qt::RightButton, {}, p);
        QTest::mouseRelease(w.preview(), Qt::RightButton, {}, p);
        QVERIFY(w.propertyDialog() && w.propertyDialog()->isVisible());
    };

    openProperty();
    emit s.find<QAction>(QStringLiteral("miNew"))->triggered();
    QVERIFY(!w.propertyDialog() || !w.propertyDialog()->isVisible());
    QCOMPARE(s.st.NumStr, int16_t(0));

    auto* cbo = s.find<QComboBox>(QStringLiteral("cboFName"));
    cbo->showPopup();
    cbo->hidePopup();
    emit cbo->activated(static_cast<int>(items(cbo).indexOf(QStringLiteral("Other"))));
    QCOMPARE(s.st.NumStr, int16_t(1));
    openProperty();
    cbo->showPopup();
    cbo->hidePopup();
    emit cbo->activated(static_cast<int>(items(cbo).indexOf(QStringLiteral("Card"))));
    QVERIFY(!w.propertyDialog() || !w.propertyDialog()->isVisible());
    QCOMPARE(s.st.XNameQrn, std::string("Card"));
}

// The calibration's way in: the profile named and written, its name then the current one.
void TestFileCommands::profileMode()
{
    Session s;
    s.start();
    QVERIFY(s.loaded);
    s.st.AdjustY = 5;
    s.st.AdjustX = 2.5;
    QString shown;
    ModalAnswer user([&](QDialog& d) {
        shown = nameBox(d)->text();
        commit(d, QStringLiteral("Sample"));
    });
    QVERIFY(pomelda::nameProfile(s.st, s.w.get()));
    QCOMPARE(shown, QStringLiteral("Mine"));
    QCOMPARE(s.st.ModeInpStr, int16_t(2));
    QCOMPARE(s.st.XNamePrn, std::string("Sample"));
    QCOMPARE(s.read(QStringLiteral("Sample.Prn")), (QStringList{"上余白=5", "左余白=2.5"}));

    ModalAnswer cancel([](QDialog& d) { d.reject(); });
    QVERIFY(!pomelda::nameProfile(s.st, s.w.get()));
    QCOMPARE(s.st.XNamePrn, std::string("Sample"));
}

// With POMELDA_SCREENSHOTS naming a folder: the name dialog of ﾃﾞｰﾀ保存 with a name typed in, as
// frmInpStr.png.
void TestFileCommands::screenshots()
{
    const QString folder = qEnvironmentVariable("POMELDA_SCREENSHOTS");
    if (folder.isEmpty()) {
        QSKIP("POMELDA_SCREENSHOTS is not set");
    }
    Session s;
    s.write(QStringLiteral("Quarn.hst"), {"'DBG=ON", "Sample", "Mine"});
    s.start();
    QVERIFY(s.loaded);
    bool saved = false;
    ModalAnswer user([&](QDialog& d) {
        nameBox(d)->setText(QStringLiteral("山田花子"));
        QTest::qWait(300);
        saved = d.grab().save(folder + QStringLiteral("/frmInpStr.png"));
        d.reject();
    });
    QTest::mouseClick(s.find<QPushButton>(QStringLiteral("cmdFileWrite")), Qt::LeftButton);
    QVERIFY(saved);
}

QTEST_MAIN(TestFileCommands)
#include "test_file_commands.moc"
