// The batch output, run as the real executable in a portable copy of the program: the PDF it
// writes (page count and the marks where the composer puts them), what it leaves alone, and
// its answers to bad command lines and files it cannot write.

#include "core/base/units.h"
#include "support/test_folder.h"
#include "widgets/print_marks.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <map>
#include <vector>

using namespace pomelda;

namespace {

namespace fs = std::filesystem;
using namespace pomelda::test;

struct Run {
    bool finished = false;
    int exitCode = -1;
    QString err;
};

}  // namespace

class BatchPdf : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolder> prog_;    // the portable copy: the executable and its files
    std::unique_ptr<TestFolder> caller_;  // where the caller stands
    std::unique_ptr<TestFolder> home_;
    std::unique_ptr<QTemporaryDir> runtime_;

    QString inCaller(const QString& name) const { return QString::fromStdString(caller_->file(name.toStdString())); }

    // The program's folder's entries with their bytes (the executable by its size).
    std::map<std::string, std::string> snapshot() const
    {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(prog_->path())) {
            const std::string name = e.path().filename().string();
            files[name] = name == "pomelda" ? std::to_string(fs::file_size(e.path())) : prog_->readBytes(name);
        }
        return files;
    }

    std::vector<std::string> callerEntries() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(caller_->path())) {
            names.push_back(fs::relative(e.path(), caller_->path()).string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    Run run(const QStringList& args) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // No display at all: the batch output chooses the offscreen platform itself.
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_DATA_HOME"}) {
            env.remove(name);
        }
        env.insert("HOME", QString::fromStdString(home_->path()));
        env.insert("XDG_RUNTIME_DIR", runtime_->path());
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(QString::fromStdString(caller_->path()));
        p.start(QString::fromStdString(prog_->file("pomelda")), args);
        Run r;
        r.finished = p.waitForFinished(120000);
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(POMELDA_EXE).isExecutable(), POMELDA_EXE);
        QVERIFY2(havePopplerTools(), "pdfinfo and pdftoppm are missing: scripts/deps test");
    }

    void init()
    {
        prog_ = std::make_unique<TestFolder>();
        caller_ = std::make_unique<TestFolder>();
        home_ = std::make_unique<TestFolder>();
        runtime_ = std::make_unique<QTemporaryDir>();
        // The executable's folder decides which folder is the program's: a copy of it beside
        // Sample.qrn is a portable copy.
        std::error_code ec;
        fs::create_hard_link(POMELDA_EXE, prog_->file("pomelda"), ec);
        if (ec) {
            QVERIFY(fs::copy_file(POMELDA_EXE, prog_->file("pomelda")));
        }
        for (const char* name : {"Sample.qrn", "BJC-35v.Prn", "Msgbox02.ico"}) {
            QVERIFY(fs::copy_file(fs::path(POMELDA_DATA_DIR) / name, prog_->file(name)));
        }
        // A returning user with the debug log on, whose last layout and profile are these.
        prog_->writeSjis("Quarn.hst", {"DBG=ON", "Marks", "Near"});
        prog_->writeSjis("Near.Prn", marksProfileLines());
        prog_->writeSjis("Marks.qrn", marksLayoutLines());
        // The temporary file of an interrupted save, old enough for a window start to sweep away.
        prog_->writeBytes("Marks.qrn.tmp-a1b2c3", "half");
        fs::last_write_time(prog_->file("Marks.qrn.tmp-a1b2c3"),
                            fs::file_time_type::clock::now() - std::chrono::hours(2));
    }

    void writesOnePdfAndNothingElse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("pages");
        QTest::newRow("one sheet by default") << QStringList{} << 1;
        QTest::newRow("three sheets") << QStringList{"--sheets", "3"} << 3;
        QTest::newRow("two sheets, value after =") << QStringList{"--sheets=2"} << 2;
        QTest::newRow("the test print of a slot") << QStringList{"--slot", "3"} << 1;
        QTest::newRow("a layout named") << QStringList{"Sample", "--sheets", "2"} << 2;
    }
    void writesOnePdfAndNothingElse()
    {
        QFETCH(QStringList, args);
        QFETCH(int, pages);
        QVERIFY(fs::create_directory(caller_->file("out")));
        const auto before = snapshot();
        // FILE is relative to the caller's folder, not to the program's.
        const Run r = run(QStringList{"--pdf", "out/cards.pdf"} + args);
        QVERIFY(r.finished);
        QVERIFY2(snapshot() == before,
                 "the program's folder changed: Quarn.hst, a layout, Debug.txt or a temporary file");
        QVERIFY(!prog_->exists("cards.pdf") && !prog_->exists("out"));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QCOMPARE(callerEntries(), (std::vector<std::string>{"out", "out/cards.pdf"}));
        QCOMPARE(pdfPageCount(inCaller("out/cards.pdf")), pages);
    }

    void marksWhereTheComposerPutsThem_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("page");
        QTest::addColumn<QList<int>>("cardSlots");
        QTest::newRow("the test print of slot 3") << QStringList{"--slot", "3"} << 1 << QList<int>{3};
        QTest::newRow("every slot of the second sheet") << QStringList{"--sheets", "2"} << 2 << QList<int>{0, 1, 2, 3};
    }
    void marksWhereTheComposerPutsThem()
    {
        QFETCH(QStringList, args);
        QFETCH(int, page);
        QFETCH(QList<int>, cardSlots);
        const Run r = run(QStringList{"--pdf", "cards.pdf"} + args);
        QVERIFY2(r.finished && r.exitCode == 0, qPrintable(r.err));
        const QImage rendered = renderPdfPage(inCaller("cards.pdf"), page);
        QVERIFY(!rendered.isNull());
        // The PDF page is the whole sheet; its corner is the drawing origin.
        QVERIFY2(std::abs(rendered.width() - 1190.6) < 1.5 && std::abs(rendered.height() - 1683.8) < 1.5,
                 "the page is not A4");
        QVERIFY2(!marksOf(rendered).isEmpty(), "the printed page is blank");
        checkMarks(rendered, cardSlots);
    }

    void badArgumentsExit2_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no file") << QStringList{"--pdf"};
        QTest::newRow("no sheets") << QStringList{"--pdf", "x.pdf", "--sheets", "0"};
        QTest::newRow("sheets not a number") << QStringList{"--pdf", "x.pdf", "--sheets", "two"};
        QTest::newRow("sheets and slot") << QStringList{"--pdf", "x.pdf", "--sheets", "2", "--slot", "1"};
        QTest::newRow("a slot beyond the sheet") << QStringList{"--pdf", "x.pdf", "--slot", "4"};
        QTest::newRow("a layout in another folder") << QStringList{"--pdf", "x.pdf", "../Marks"};
        QTest::newRow("an unknown option") << QStringList{"--pdf", "x.pdf", "--copies", "2"};
        QTest::newRow("sheets without a file") << QStringList{"--sheets", "2"};
    }
    void badArgumentsExit2()
    {
        QFETCH(QStringList, args);
        const auto before = snapshot();
        const Run r = run(args);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains("使い方: pomelda --pdf FILE"), qPrintable(r.err));
        QVERIFY(callerEntries().empty());
        QVERIFY(snapshot() == before);
    }

    void failureLeavesNoPdf_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("a folder that does not exist") << QStringList{"--pdf", "no/such/folder/x.pdf"};
        QTest::newRow("FILE is a folder") << QStringList{"--pdf", "old"};
        QTest::newRow("a layout that is not there") << QStringList{"--pdf", "old.pdf", "Gone"};
    }
    void failureLeavesNoPdf()
    {
        QFETCH(QStringList, args);
        QVERIFY(fs::create_directory(caller_->file("old")));
        caller_->writeBytes("old.pdf", "the old file");
        const Run r = run(args);
        QVERIFY(r.finished);
        QVERIFY2(r.exitCode != 0 && r.exitCode != -1, qPrintable(r.err));
        QVERIFY(r.err.startsWith("pomelda: "));
        QCOMPARE(callerEntries(), (std::vector<std::string>{"old", "old.pdf"}));
        QCOMPARE(caller_->readBytes("old.pdf"), std::string("the old file"));
    }
};

QTEST_MAIN(BatchPdf)
#include "test_batch_pdf.moc"
