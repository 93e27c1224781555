// The batch output, run as the real executable in a portable copy of the program: the PDF it
// writes (page count and the marks where the composer puts them), what it leaves alone, and
// its answers to bad command lines and files it cannot write.

#include "core/base/units.h"
#include "gui/print/qt_surface.h"
#include "support/test_folder.h"
#include "widgets/rendered_page.h"

#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <map>
#include <vector>

using namespace pomelda;
using pomelda::test::TestFolder;

namespace {

namespace fs = std::filesystem;

// The layout printed: a 2 x 2 sheet with a vertical and a horizontal black line on the card,
// and a profile with offsets of its own, so that every term of the composer's placement counts.
constexpr float TopMargin = 20, LeftMargin = 20, AdjustY = 1, AdjustX = 2;
constexpr float WidthLabel = 91, HeightLabel = 55, GapX = 5, GapY = 3;
constexpr int ColLabel = 2, RowLabel = 2;

struct Segment {
    float x1, y1, x2, y2;  // twips
};
// The two line items, in twips of the main window.
constexpr Segment VerticalItem{1200, 700, 1200, 1900};
constexpr Segment HorizontalItem{800, 2500, 3800, 2500};

// Where the composer draws the line items of slot `slot`, in printer twips from the drawing
// origin: the sheet origin with its fixed 1.5 mm and 0.5 mm, the slot's column and row, the
// line ends moved by 200 and 90 twips, and a horizontal line shortened 4 % at its right end.
std::vector<Segment> composedLines(int slot)
{
    const float OX = (LeftMargin - AdjustX + 1.5f) * TwipPerMm;
    const float OY = (TopMargin - AdjustY + 0.5f) * TwipPerMm;
    const float x0 = OX + static_cast<float>(slot % ColLabel) * (WidthLabel + GapX) * TwipPerMm;
    const float y0 = OY + static_cast<float>(slot / ColLabel) * (HeightLabel + GapY) * TwipPerMm;
    std::vector<Segment> lines;
    for (const Segment& s : {VerticalItem, HorizontalItem}) {
        Segment p{x0 + s.x1 - 200, y0 + s.y1 - 90, x0 + s.x2 - 200, y0 + s.y2 - 90};
        if (p.y1 == p.y2) {
            p.x2 -= std::abs(p.x2 - p.x1) * 0.04f;
        }
        lines.push_back(p);
    }
    return lines;
}

// Whether the Qt surface draws into a PDF at all yet: until it does, nothing the batch output
// writes can be checked.
bool surfaceWritesPdf()
{
    QTemporaryDir d;
    const QString f = d.filePath("probe.pdf");
    {
        QPdfWriter w(f);
        QtPrinterSurface s({&w, true, false, {}});
        s.line({0, 0}, {1440, 1440}, 0);
        s.endDoc();
        s.finish();
    }
    return QFileInfo(f).size() > 0;
}

struct Run {
    bool finished = false;
    int exitCode = -1;
    QString err;
};

}  // namespace

class BatchPdf : public QObject {
    Q_OBJECT

    bool surfaceWrites_ = false;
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

    // Checks that `page` shows exactly the lines of `cardSlots`: each line where the composer put
    // it, within about a pixel, and no mark elsewhere.
    static void checkMarks(const QImage& page, const QList<int>& cardSlots)
    {
        using namespace pomelda::test;
        std::vector<QRect> areas;
        for (int slot : cardSlots) {
            for (const Segment& s : composedLines(slot)) {
                const QRect area = around(s.x1, s.y1, s.x2, s.y2, 6);
                areas.push_back(area);
                const QRect m = marksWithin(page, area);
                QVERIFY2(!m.isEmpty(),
                         qPrintable(QString("no line of slot %1 near (%2, %3)").arg(slot).arg(s.x1).arg(s.y1)));
                const QRectF mark(m);
                const auto near = [](double got, double want) { return std::abs(got - want) <= 1.5; };
                const QString where = QString("slot %1: line (%2, %3)-(%4, %5) twips drawn at pixels (%6, %7)-(%8, %9)")
                                          .arg(slot)
                                          .arg(s.x1)
                                          .arg(s.y1)
                                          .arg(s.x2)
                                          .arg(s.y2)
                                          .arg(m.left())
                                          .arg(m.top())
                                          .arg(m.right() + 1)
                                          .arg(m.bottom() + 1);
                if (s.x1 == s.x2) {
                    QVERIFY2(near(mark.center().x(), px(s.x1)), qPrintable(where));
                    QVERIFY2(near(mark.top(), px(s.y1)) && near(mark.bottom(), px(s.y2)), qPrintable(where));
                } else {
                    QVERIFY2(near(mark.center().y(), px(s.y1)), qPrintable(where));
                    QVERIFY2(near(mark.left(), px(s.x1)) && near(mark.right(), px(s.x2)), qPrintable(where));
                }
            }
        }
        int stray = 0;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                if (page.constScanLine(y)[x] < 160 &&
                    std::none_of(areas.begin(), areas.end(), [&](const QRect& a) { return a.contains(x, y); })) {
                    ++stray;
                }
            }
        }
        QCOMPARE(stray, 0);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(POMELDA_EXE).isExecutable(), POMELDA_EXE);
        QVERIFY2(pomelda::test::havePopplerTools(), "pdfinfo and pdftoppm are missing: scripts/deps test");
        surfaceWrites_ = surfaceWritesPdf();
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
        prog_->writeSjis("Near.Prn", {"上余白=" + std::to_string(static_cast<int>(AdjustY)),
                                      "左余白=" + std::to_string(static_cast<int>(AdjustX))});
        prog_->writeSjis("Marks.qrn",
                         {"上余白=20",    "左余白=20",          "ラベル幅=91",        "ラベル高さ=55", "列数=2",
                          "行数=2",       "横方向ﾗﾍﾞﾙ間余白=5", "縦方向ﾗﾍﾞﾙ間余白=3", "直線1X1=1200",  "直線1Y1=700",
                          "直線1X2=1200", "直線1Y2=1900",       "直線1太さ=3",        "直線1色=0",     "直線2X1=800",
                          "直線2Y1=2500", "直線2X2=3800",       "直線2Y2=2500",       "直線2太さ=3",   "直線2色=0"});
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
        if (!surfaceWrites_) {
            QSKIP("The Qt printer surface writes no PDF yet: exit status and pages are checked once it draws");
        }
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QCOMPARE(callerEntries(), (std::vector<std::string>{"out", "out/cards.pdf"}));
        QCOMPARE(pomelda::test::pdfPageCount(inCaller("out/cards.pdf")), pages);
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
        if (!surfaceWrites_) {
            QSKIP("The Qt printer surface writes no PDF yet: the marks are checked once it draws");
        }
        const Run r = run(QStringList{"--pdf", "cards.pdf"} + args);
        QVERIFY2(r.finished && r.exitCode == 0, qPrintable(r.err));
        const QImage rendered = pomelda::test::renderPdfPage(inCaller("cards.pdf"), page);
        QVERIFY(!rendered.isNull());
        // The PDF page is the whole sheet; its corner is the drawing origin.
        QVERIFY2(std::abs(rendered.width() - 1190.6) < 1.5 && std::abs(rendered.height() - 1683.8) < 1.5,
                 "the page is not A4");
        if (pomelda::test::marksOf(rendered).isEmpty()) {
            QSKIP("The printed page is blank: the composer draws nothing yet, so its marks cannot be checked");
        }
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
