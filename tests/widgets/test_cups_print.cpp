// Printing end to end through the system's print service: a QPrinter on a CUPS queue whose
// printer is cups-pdf, which writes each job as a PDF file under the user's ~/PDF. The pages are
// rendered and the marks looked for where the composer put them, relative to the printable
// area, whose corner is the drawing origin. scripts/cups starts such a service and names the
// queue in POMELDA_CUPS_QUEUE, and a second one whose printer cannot print a border of the
// paper in POMELDA_CUPS_MARGINS_QUEUE, on which the origin is away from the paper's corner;
// without them the test is skipped. Where a print service has been started for it (CI sets
// POMELDA_REQUIRE_PRINT=1), a test that cannot print there fails instead: it never skips.

#include "core/design/card.h"
#include "core/layout/layout_file.h"
#include "core/layout/sheet_panel.h"
#include "core/print/calibration_mark.h"
#include "core/print/composer.h"
#include "core/print/model_view.h"
#include "core/print/outline.h"
#include "core/print/print_run.h"
#include "core/printer/profile.h"
#include "gui/print/qt_surface.h"
#include "support/fake_platform.h"
#include "support/test_folder.h"
#include "widgets/print/print_session.h"
#include "widgets/print_marks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <pwd.h>
#include <set>
#include <unistd.h>

using namespace pomelda;
using namespace pomelda::test;

namespace {

// cups-pdf writes into the ~/PDF of the job's user, as the user database has the home.
QString pdfFolderOfThisUser()
{
    const passwd* pw = ::getpwuid(::getuid());
    return QString::fromLocal8Bit(pw ? pw->pw_dir : qgetenv("HOME").constData()) + "/PDF";
}

}  // namespace

class CupsPrint : public QObject {
    Q_OBJECT

    QStringList queues_;
    QString duplexQueue_;  // a queue whose printer prints both sides, when the service has one
    bool required_ = false;
    QString outDir_;
    bool outDirExisted_ = false;
    QStringList made_;  // the PDF files our jobs made, removed after each test
    int jobs_ = 0;

    // A printer on the queue, A4 portrait, its margins the printer's own minimum: the painter's
    // origin is then the corner of what the printer can print.
    // The job is named `job` with a tag of its own, which cups-pdf keeps in the file's name:
    // the file is found by it, and no job's file overwrites another's. Returns the tag.
    QString setUp(QPrinter& printer, const QString& queue, const QString& job)
    {
        const QString tag = QString("%1-%2-%3").arg(job).arg(QCoreApplication::applicationPid()).arg(++jobs_);
        printer.setPrinterName(queue);
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        const QPageLayout layout = printer.pageLayout();
        printer.setPageMargins(layout.minimumMargins(), layout.units());
        printer.setDocName(tag);
        return tag;
    }

    // The printable area's corner on the paper, in twips.
    static TwipsPoint originOf(const QPrinter& printer)
    {
        const QRectF paint = printer.pageLayout().paintRect(QPageLayout::Point);
        return {static_cast<float>(paint.left() * 20), static_cast<float>(paint.top() * 20)};
    }

    // Waits for the PDF file of the job tagged `tag`, and for it to be whole. Empty after the
    // time-out.
    QString waitForPdf(const QString& tag)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000) {
            for (const QString& name : QDir(outDir_).entryList({"*" + tag + "*.pdf"}, QDir::Files)) {
                const QString path = outDir_ + "/" + name;
                if (!made_.contains(path)) {
                    made_ << path;
                }
                if (pdfPageCount(path) >= 1) {
                    return path;
                }
            }
            QTest::qWait(100);
        }
        return {};
    }

    // The marks layout on the profile Near, read as the program reads them and refreshed as a
    // print refreshes the sheet.
    static bool loadMarks(TestFolder& dir, FakePlatform& ui, State& st)
    {
        dir.writeSjis("Marks.qrn", marksLayoutLines());
        dir.writeSjis("Near.Prn", marksProfileLines());
        st.folder = dir.path();
        st.ui = &ui;
        st.XNamePrn = "Near";
        st.XNameQrn = "Marks";
        if (!loadProfile(st) || !ReadXX(st)) {
            return false;
        }
        fillPanel(st);
        refreshSheetFromPanel(st);
        return true;
    }

    // The `sides` each job of `queue` whose name holds `tag` was sent with, as the print
    // service keeps them (ipptool asks it over its socket).
    QStringList jobSides(const QString& queue, const QString& tag)
    {
        QTemporaryDir work;
        const QString test = work.filePath("jobs.test");
        QFile f(test);
        if (!f.open(QIODevice::WriteOnly)) {
            return {"(no test file)"};
        }
        f.write("{\n OPERATION Get-Jobs\n GROUP operation-attributes-tag\n"
                " ATTR charset attributes-charset utf-8\n ATTR language attributes-natural-language en\n"
                " ATTR uri printer-uri $uri\n ATTR name requesting-user-name $user\n"
                " ATTR keyword which-jobs all\n"
                " ATTR keyword requested-attributes job-name,sides\n STATUS successful-ok\n}\n");
        f.close();
        const QString server = QString::fromLocal8Bit(qgetenv("CUPS_SERVER"));
        const QString uri = "ipp://" + QString::fromLatin1(QUrl::toPercentEncoding(server)) + "/printers/" + queue;
        QStringList sides;
        // A job is listed once the service has it, which it has by the time its file is written.
        QProcess p;
        p.start("ipptool", {"-tv", uri, test});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            return {"(ipptool failed: " + QString::fromLocal8Bit(p.readAllStandardError()) + ")"};
        }
        // Each job's attributes come in the order asked: its name, then its sides.
        bool ours = false;
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
            const QString l = line.trimmed();
            if (l.startsWith("job-name ")) {
                ours = l.contains(tag);
            } else if (l.startsWith("sides ") && ours) {
                sides << l.section(" = ", 1).trimmed();
                ours = false;
            }
        }
        return sides;
    }

    void queueRows()
    {
        QTest::addColumn<QString>("queue");
        for (const QString& q : queues_) {
            QTest::newRow(qPrintable(q)) << q;
        }
    }

private slots:
    void initTestCase()
    {
        const QString require = qEnvironmentVariable("POMELDA_REQUIRE_PRINT");
        const bool required = !require.isEmpty() && require != QLatin1String("0");
        required_ = required;
        const char* const names[] = {"POMELDA_CUPS_QUEUE", "POMELDA_CUPS_MARGINS_QUEUE"};
        // Without one of the queues, half of the cases would go untried.
        for (const char* name : names) {
            if (required && qEnvironmentVariable(name).isEmpty()) {
                QFAIL(qPrintable(
                    QString("POMELDA_REQUIRE_PRINT is set, but %1 names no queue to print through").arg(name)));
            }
        }
        for (const char* name : names) {
            const QString queue = qEnvironmentVariable(name);
            if (!queue.isEmpty()) {
                QVERIFY2(QPrinterInfo::printerInfo(queue).printerName() == queue,
                         qPrintable("the print service has no queue " + queue));
                queues_ << queue;
            }
        }
        duplexQueue_ = qEnvironmentVariable("POMELDA_CUPS_DUPLEX_QUEUE");
        if (queues_.isEmpty()) {
            QSKIP("POMELDA_CUPS_QUEUE is not set: no print service to print through (scripts/cups starts one)");
        }
        QVERIFY2(havePopplerTools(), "pdfinfo and pdftoppm are missing: scripts/deps test");
        outDir_ = pdfFolderOfThisUser();
        outDirExisted_ = QFileInfo(outDir_).isDir();
    }

    void cleanup()
    {
        for (const QString& f : made_) {
            QFile::remove(f);
        }
        made_.clear();
    }

    void cleanupTestCase()
    {
        if (!outDirExisted_ && !outDir_.isEmpty()) {
            QDir().rmdir(outDir_);  // only when it is empty: cups-pdf made it for our jobs
        }
    }

    // The harness itself: a line drawn with a plain painter lands where it was drawn, from
    // the printable area's corner.
    void painterLineLandsFromThePrintableCorner_data() { queueRows(); }
    void painterLineLandsFromThePrintableCorner()
    {
        QFETCH(QString, queue);
        QPrinter printer(QPrinter::HighResolution);
        const QString tag = setUp(printer, queue, "pomelda-cups-harness");
        QVERIFY(printer.isValid());
        const TwipsPoint origin = originOf(printer);
        const double perTwip = printer.resolution() / 1440.0;
        const std::vector<Segment> lines = {{1440, 1440, 5760, 1440}, {2880, 2160, 2880, 7200}};

        QPainter p;
        QVERIFY(p.begin(&printer));
        QPen pen(Qt::black);
        pen.setCosmetic(true);
        pen.setWidth(qMax(2, printer.resolution() / 150));
        p.setPen(pen);
        for (const Segment& s : lines) {
            p.drawLine(QPointF(s.x1 * perTwip, s.y1 * perTwip), QPointF(s.x2 * perTwip, s.y2 * perTwip));
        }
        QVERIFY(p.end());

        const QString pdf = waitForPdf(tag);
        QVERIFY2(!pdf.isEmpty(), qPrintable("no PDF appeared in " + outDir_ + " within 30 s"));
        QCOMPARE(pdfPageCount(pdf), 1);
        const QImage page = renderPdfPage(pdf);
        QVERIFY(!page.isNull());
        checkLines(page, lines, origin);
    }

    // A test card through the composer and the Qt surface: the test print of slot 1.
    void testCardMarksWhereTheComposerPutsThem_data() { queueRows(); }
    void testCardMarksWhereTheComposerPutsThem()
    {
        QFETCH(QString, queue);
        TestFolder dir;
        FakePlatform ui;
        State st;
        QVERIFY(loadMarks(dir, ui, st));

        QPrinter printer(QPrinter::HighResolution);
        const QString tag = setUp(printer, queue, "pomelda-cups-test-card");
        QVERIFY(printer.isValid());
        const TwipsPoint origin = originOf(printer);

        QtPrinterSurface surface({&printer, false, printer.colorMode() == QPrinter::GrayScale, {}, {}});
        // The marks layout has strings and lines only.
        ModelCardView view(st);
        QuietProgress progress;
        st.flgTest = 1;
        st.StartPos = 1;
        surface.setHighQuality();
        surface.setPortrait();
        PrnEach(st, surface, view, progress);  // ends the document: the job goes to the queue
        QVERIFY2(surface.finish(), surface.error().c_str());
        QVERIFY(ui.messages.empty());

        const QString pdf = waitForPdf(tag);
        QVERIFY2(!pdf.isEmpty(), qPrintable("no PDF appeared in " + outDir_ + " within 30 s"));
        QCOMPARE(pdfPageCount(pdf), 1);
        const QImage page = renderPdfPage(pdf);
        QVERIFY(!page.isNull());
        QVERIFY2(!marksOf(page).isEmpty(), "the printed page is blank");
        checkMarks(page, {1}, origin);
    }

    // The outline of the marks layout's slots through the Qt surface, measured at the printer's
    // resolution from the printable area's corner.
    void outlineSidesLand_data() { queueRows(); }
    void outlineSidesLand()
    {
        QFETCH(QString, queue);
        TestFolder dir;
        FakePlatform ui;
        State st;
        QVERIFY(loadMarks(dir, ui, st));

        QPrinter printer(QPrinter::HighResolution);
        const QString tag = setUp(printer, queue, "pomelda-cups-outline");
        QVERIFY(printer.isValid());
        const TwipsPoint origin = originOf(printer);
        const QRectF paint = printer.pageLayout().paintRect(QPageLayout::Point);
        QtPrinterSurface surface({&printer, false, printer.colorMode() == QPrinter::GrayScale, {}, {}});
        QCOMPARE(printOutline(st, surface), MarksColumns * MarksRows);
        QVERIFY2(surface.finish(), surface.error().c_str());
        QVERIFY(ui.messages.empty());

        const QString pdf = waitForPdf(tag);
        QVERIFY2(!pdf.isEmpty(), qPrintable("no PDF appeared in " + outDir_ + " within 30 s"));
        QCOMPARE(pdfPageCount(pdf), 1);
        // What lies beyond the printable area (the right-hand slots' far side, on a printer that
        // cannot print a border) is not looked for.
        checkOutline(
            pdf, marksSlots(), printer.resolution(), origin,
            {origin.x, origin.y, static_cast<float>(paint.width() * 20), static_cast<float>(paint.height() * 20)});
    }

    // A sheet of upright cards held across A4 (five 55 x 91 mm slots by two), through the print
    // service: the page goes out upright and the outline of every slot lands where the sheet,
    // turned a quarter clockwise onto it, puts it, less the profile's offsets, which belong to the
    // upright page.
    void uprightOutlineLands_data() { queueRows(); }
    void uprightOutlineLands()
    {
        QFETCH(QString, queue);
        TestFolder dir;
        FakePlatform ui;
        State st;
        QVERIFY(loadMarks(dir, ui, st));
        dir.writeSjis("Tate.qrn", {"上余白=14", "左余白=11", "ラベル幅=55", "ラベル高さ=91", "列数=5", "行数=2",
                                   "横方向ﾗﾍﾞﾙ間余白=0", "縦方向ﾗﾍﾞﾙ間余白=0", "用紙=A4横", "用紙の向き=横"});
        st.XNameQrn = "Tate";
        QVERIFY(ReadXX(st));
        fillPanel(st);
        refreshSheetFromPanel(st);
        QVERIFY(st.Landscape);

        QPrinter printer(QPrinter::HighResolution);
        const QString tag = setUp(printer, queue, "pomelda-cups-upright");
        QVERIFY(printer.isValid());
        const TwipsPoint origin = originOf(printer);
        const QRectF paint = printer.pageLayout().paintRect(QPageLayout::Point);
        QtPrinterSurface surface({&printer, false, printer.colorMode() == QPrinter::GrayScale, {}, {}});
        QCOMPARE(printOutline(st, surface), 10);
        QVERIFY2(surface.finish(), surface.error().c_str());

        const QString pdf = waitForPdf(tag);
        QVERIFY2(!pdf.isEmpty(), qPrintable("no PDF appeared in " + outDir_ + " within 30 s"));
        const QList<QSizeF> sizes = pdfPageSizes(pdf);
        QCOMPARE(sizes.size(), 1);
        QVERIFY2(sizes[0].width() < sizes[0].height(), "the page is not upright");
        std::vector<TwipsRect> rects;
        for (int n = 0; n < 10; ++n) {
            const float left = 11 + static_cast<float>(n % 5) * 55, top = 14 + static_cast<float>(n / 5) * 91;
            rects.push_back({(210 - top - 91 - MarksAdjustX) * TwipPerMm, (left - MarksAdjustY) * TwipPerMm,
                             91 * TwipPerMm, 55 * TwipPerMm});
        }
        checkOutline(
            pdf, rects, printer.resolution(), origin,
            {origin.x, origin.y, static_cast<float>(paint.width() * 20), static_cast<float>(paint.height() * 20)});
    }

    // A run of three sheets through the program's print output: each sheet is a job of its own,
    // titled after the layout and the sheet's number, so that cups-pdf keeps a file a sheet
    // rather than each job's file replacing the one before.
    void everySheetIsAFileOfItsOwn()
    {
        TestFolder dir;
        FakePlatform ui;
        State st;
        QVERIFY(loadMarks(dir, ui, st));
        QPrinter printer(QPrinter::HighResolution);
        const QString tag = setUp(printer, queues_.front(), "pomelda-cups-sheets");
        QVERIFY(printer.isValid());
        st.XNameQrn = tag.toStdString();  // the layout's name: the file's name is found by it

        QtPrintOutput output;
        QCOMPARE(output.unavailable(printer), std::string());
        const std::unique_ptr<RunSurface> run = output.begin(printer);
        ModelCardView view(st);
        QuietProgress progress;
        QVERIFY(printRun(st, run->surface(), view, progress, 3, RunHooks{}));
        std::string error;
        QVERIFY2(run->finish(error), error.c_str());

        QStringList files;
        QElapsedTimer t;
        t.start();
        while (files.size() < 3 && t.elapsed() < 60000) {
            QTest::qWait(200);
            files.clear();
            for (const QString& name : QDir(outDir_).entryList({"*" + tag + "*.pdf"}, QDir::Files)) {
                const QString path = outDir_ + "/" + name;
                if (!made_.contains(path)) {
                    made_ << path;
                }
                if (pdfPageCount(path) >= 1) {
                    files << path;
                }
            }
        }
        QVERIFY2(
            files.size() == 3,
            qPrintable(
                QString("%1 files of the three sheets in %2: %3").arg(files.size()).arg(outDir_, files.join(", "))));
        for (const QString& name : {QString("_1_3"), QString("_2_3"), QString("_3_3")}) {
            QVERIFY2(std::any_of(files.begin(), files.end(), [&](const QString& f) { return f.contains(name); }),
                     qPrintable("no file of sheet " + name + " among " + files.join(", ")));
        }
        for (const QString& f : files) {
            QCOMPARE(pdfPageCount(f), 1);
            checkMarks(renderPdfPage(f), {0, 1, 2, 3}, originOf(printer));
        }
    }

    // Both faces of a sheet through the program's print output: one job of two pages, the
    // front's cards and then the back's in the mirrored slots, which reaches the queue asking
    // for two-sided printing about the long edge; the printer's own sides come back after it,
    // and a print of the front alone asks nothing of them.
    void bothFacesAreOneTwoSidedJob()
    {
        // Qt asks for two-sided printing only of a printer that offers it.
        if (duplexQueue_.isEmpty()) {
            if (required_) {
                QFAIL("POMELDA_REQUIRE_PRINT is set, but POMELDA_CUPS_DUPLEX_QUEUE names no queue to print through");
            }
            QSKIP("POMELDA_CUPS_DUPLEX_QUEUE is not set: no printer of two sides (scripts/cups adds one)");
        }
        QVERIFY2(QPrinterInfo::printerInfo(duplexQueue_).printerName() == duplexQueue_,
                 qPrintable("the print service has no queue " + duplexQueue_));
        TestFolder dir;
        FakePlatform ui;
        State st;
        QVERIFY(loadMarks(dir, ui, st));
        // The back shows the front's lines.
        st.otherFace.DataLin = st.DataLin;
        st.otherFace.NumLin = st.NumLin;
        QVERIFY(hasBack(st));
        const QString queue = duplexQueue_;
        QPrinter printer(QPrinter::HighResolution);
        const QString tag = setUp(printer, queue, "pomelda-cups-both");
        QVERIFY(printer.isValid());
        st.XNameQrn = tag.toStdString();
        const QPrinter::DuplexMode own = printer.duplex();

        QtPrintOutput output;
        const std::unique_ptr<RunSurface> run = output.begin(printer);
        ModelCardView front(st);
        ModelCardView back(st, {}, {}, Side::Back);
        QuietProgress progress;
        QVERIFY(printRun(st, run->surface(), CardFaces{front, back}, progress, 1, PrintSides::Both, RunHooks{}));
        std::string error;
        QVERIFY2(run->finish(error), error.c_str());
        QCOMPARE(printer.duplex(), own);

        const QString pdf = waitForPdf(tag);
        QVERIFY2(!pdf.isEmpty(), qPrintable("no PDF appeared in " + outDir_ + " within 30 s"));
        QCOMPARE(pdfPageCount(pdf), 2);
        const TwipsPoint origin = originOf(printer);
        checkMarks(renderPdfPage(pdf, 1), {0, 1, 2, 3}, origin);
        // Each back slot's lines where the composer puts that slot's card on the back page.
        std::vector<Segment> backLines;
        for (int slot = 0; slot < MarksColumns * MarksRows; ++slot) {
            const float dx = backSlotOnPrinter(st, slot).left - slotOnPrinter(st, slot).left;
            for (Segment l : composedLines(slot)) {
                backLines.push_back({l.x1 + dx, l.y1, l.x2 + dx, l.y2});
            }
        }
        checkLines(renderPdfPage(pdf, 2), backLines, origin);
        QCOMPARE(jobSides(queue, tag), QStringList{"two-sided-long-edge"});

        // The front alone is the print it always was: no two-sided request.
        const QString alone = setUp(printer, queue, "pomelda-cups-front");
        st.XNameQrn = alone.toStdString();
        const std::unique_ptr<RunSurface> fronts = output.begin(printer);
        QVERIFY(printRun(st, fronts->surface(), CardFaces{front, back}, progress, 1, PrintSides::Front, RunHooks{}));
        QVERIFY2(fronts->finish(error), error.c_str());
        QVERIFY(!waitForPdf(alone).isEmpty());
        const QStringList sides = jobSides(queue, alone);
        QCOMPARE(sides.size(), 1);
        QVERIFY2(sides.front() != "two-sided-long-edge", qPrintable(sides.join(", ")));
    }

    // The calibration mark through the Qt surface: the near L's corner at the printable area's
    // corner, the far L's 10 mm inside the area's far corner and moved by the profile's scales.
    void calibrationMarkCornersLand_data() { queueRows(); }
    void calibrationMarkCornersLand()
    {
        QFETCH(QString, queue);
        QPrinter printer(QPrinter::HighResolution);
        const QString tag = setUp(printer, queue, "pomelda-cups-calibration");
        QVERIFY(printer.isValid());
        const TwipsPoint origin = originOf(printer);
        const QRectF paint = printer.pageLayout().paintRect(QPageLayout::Point);
        const TwipsRect printable{0, 0, static_cast<float>(paint.width() * 20),
                                  static_cast<float>(paint.height() * 20)};

        PrinterOffsets profile;
        profile.ScaleX = 1.005f;
        profile.ScaleY = 0.99f;
        QtPrinterSurface surface({&printer, false, printer.colorMode() == QPrinter::GrayScale, {}, {}});
        QCOMPARE(surface.printableArea(), printable);
        printCalibrationMark(profile, surface);
        QVERIFY2(surface.finish(), surface.error().c_str());

        const QString pdf = waitForPdf(tag);
        QVERIFY2(!pdf.isEmpty(), qPrintable("no PDF appeared in " + outDir_ + " within 30 s"));
        QCOMPARE(pdfPageCount(pdf), 1);
        const QImage page = renderPdfPage(pdf);
        QVERIFY(!page.isNull());
        checkCalibrationMark(page, printable, profile.ScaleX, profile.ScaleY, origin);
    }
};

QTEST_MAIN(CupsPrint)
#include "test_cups_print.moc"
