// The batch output, run as the real executable with no display: in a portable copy of the
// program, the PDF it writes (page count and the marks where the composer puts them), what it
// leaves alone, and its answers to bad command lines and files it cannot write; in an installed
// copy, a first run in a fresh home; and --help, --version and the window without a display.

#include "core/base/units.h"
#include "support/headless_run.h"
#include "support/portable_copy.h"
#include "support/small_disk.h"
#include "support/test_folder.h"
#include "widgets/print_marks.h"

#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

using namespace pomelda;

namespace {

namespace fs = std::filesystem;
using namespace pomelda::test;

using Run = HeadlessRun;

// A picture of one colour, as a PNG file.
void writePng(const std::string& path, QColor colour)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(QString::fromStdString(path), "PNG"));
}

// The first page of `pdf` rendered in grey at `dpi`, its top-left `width` x `height` pixels.
QImage renderTopLeft(const QString& pdf, int dpi, int width, int height)
{
    QTemporaryDir out;
    const QString prefix = out.filePath("page");
    QProcess p;
    p.start("pdftoppm", {"-r", QString::number(dpi), "-gray", "-f", "1", "-l", "1", "-x", "0", "-y", "0", "-W",
                         QString::number(width), "-H", QString::number(height), "-singlefile", pdf, prefix});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        return {};
    }
    return QImage(prefix + ".pgm").convertToFormat(QImage::Format_Grayscale8);
}

// The bounding box of what is not white.
QRect inkOf(const QImage& page)
{
    QRect box;
    for (int y = 0; y < page.height(); ++y) {
        const uchar* line = page.constScanLine(y);
        for (int x = 0; x < page.width(); ++x) {
            if (line[x] < 250) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// The times row `y` turns from getting lighter to getting darker or back, from `left` to
// `right`: a light and a dark column in turn count one each, however the renderer smooths them.
int alternations(const QImage& page, int y, int left, int right)
{
    const uchar* line = page.constScanLine(y);
    int turns = 0;
    int slope = 0;
    for (int x = left; x < right; ++x) {
        const int step = line[x + 1] - line[x];
        if (step == 0) {
            continue;
        }
        const int now = step > 0 ? 1 : -1;
        turns += slope != 0 && now != slope ? 1 : 0;
        slope = now;
    }
    return turns;
}

// A word of a page's text and its box's top-left corner, in points from the paper's corner.
struct Word {
    QString text;
    double x = 0;
    double y = 0;
};

// The words of page `page` (from 1) of `pdf`, as pdftotext finds them; empty when it cannot
// read the page.
QList<Word> wordsOf(const QString& pdf, int page)
{
    QProcess p;
    p.start("pdftotext", {"-bbox", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        return {};
    }
    static const QRegularExpression word(R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)"[^>]*>([^<]*)</word>)re");
    QList<Word> out;
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (auto m = word.globalMatch(text); m.hasNext();) {
        const QRegularExpressionMatch w = m.next();
        out.append({w.captured(3), w.captured(1).toDouble(), w.captured(2).toDouble()});
    }
    return out;
}

// The layout of two faces the back's tests print: three columns of 60 mm cards 2 mm apart from
// 8 mm in, which leaves 18 mm on the right of A4, in two rows 45 mm apart from 10 mm down; the
// front's string OMOTE and the back's URA, each 5 mm in and 2 mm down on its card.
std::vector<std::string> twoFacedLayout()
{
    return {"上余白=10",
            "左余白=8",
            "ラベル幅=60",
            "ラベル高さ=40",
            "列数=3",
            "行数=2",
            "横方向ﾗﾍﾞﾙ間余白=2",
            "縦方向ﾗﾍﾞﾙ間余白=5",
            "文字列1上余白=2",
            "文字列1左余白=5",
            "文字列1文字サイズ=9",
            "文字列1フォント名=IPAGothic",
            "文字列1内容=OMOTE",
            "裏文字列1上余白=2",
            "裏文字列1左余白=5",
            "裏文字列1文字サイズ=9",
            "裏文字列1フォント名=IPAGothic",
            "裏文字列1内容=URA"};
}

// Where the string of slot `slot` of the two-faced layout starts across, in points from the
// paper's left edge, on the profile Near (2 mm across): 1.5 mm and its 5 mm in from the card.
// A front card of column c stands at 8 + 62c mm on the paper; the back page's column c' at the
// paper's 210 mm less the right edge of the front's column (2 - c'): 18 + 62c' mm.
double twoFacedX(int slot, bool back)
{
    const double card = (back ? 18 : 8) + 62 * (slot % 3);
    return (card - 2 + 1.5 + 5) * 72 / 25.4;
}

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

    // Runs `exe` (by default the portable copy) with no display at all. `fileSizeLimit` above 0
    // caps the size of every file the run writes, as a full disk would.
    Run run(const QStringList& args, const QString& exe = {}, rlim_t fileSizeLimit = 0) const
    {
        std::function<void()> limit;
        if (fileSizeLimit > 0) {
            limit = [fileSizeLimit] {
                const rlimit l{fileSizeLimit, fileSizeLimit};
                ::setrlimit(RLIMIT_FSIZE, &l);
                std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
            };
        }
        return runHeadless(exe.isEmpty() ? QString::fromStdString(prog_->file("pomelda")) : exe, args,
                           QString::fromStdString(home_->path()), QString::fromStdString(caller_->path()),
                           runtime_->path(), limit);
    }

    // An installed copy, as `cmake --install` lays it out under a prefix: bin/pomelda and the
    // shipped files in share/pomelda/shipped. Returns the executable.
    QString install(const TestFolder& prefix) const
    {
        fs::create_directories(prefix.file("bin"));
        fs::create_directories(prefix.file("share/pomelda/shipped"));
        std::error_code ec;
        fs::create_hard_link(POMELDA_EXE, prefix.file("bin/pomelda"), ec);
        if (ec) {
            fs::copy_file(POMELDA_EXE, prefix.file("bin/pomelda"));
        }
        for (const char* name : {"Sample.qrn", "BJC-35v.Prn", "Msgbox02.ico"}) {
            fs::copy_file(fs::path(POMELDA_DATA_DIR) / name, prefix.file(std::string("share/pomelda/shipped/") + name));
        }
        return QString::fromStdString(prefix.file("bin/pomelda"));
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
        QVERIFY(pomelda::test::makePortableCopy(*prog_, POMELDA_EXE, POMELDA_DATA_DIR));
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

    // A layout with a back prints each sheet as its front page and then its back page (both, by
    // default), or the backs alone, or the fronts alone; the back page's cards stand in the
    // mirrored slots, for a turn about the long edge, and each page shows its own face's text.
    // A test print puts the back behind its slot. The rows stay where the front has them.
    void aBackPrintsBehindItsFront_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("pages");  // the face of each page: F front, B back
        QTest::addColumn<QList<int>>("frontSlots");
        QTest::addColumn<QList<int>>("backSlots");  // counted on the back page
        const QList<int> all{0, 1, 2, 3, 4, 5};
        QTest::newRow("both by default, two sheets") << QStringList{"--sheets", "2"} << "FBFB" << all << all;
        QTest::newRow("both") << QStringList{"--side", "both"} << "FB" << all << all;
        QTest::newRow("the backs alone") << QStringList{"--side", "back"} << "B" << QList<int>{} << all;
        QTest::newRow("the backs alone, two sheets")
            << QStringList{"--side=back", "--sheets", "2"} << "BB" << QList<int>{} << all;
        QTest::newRow("the fronts alone") << QStringList{"--side", "front"} << "F" << all << QList<int>{};
        // Slot 3 is column 0 of row 1: its back is column 2 of the back page's row 1.
        QTest::newRow("the test print of slot 3")
            << QStringList{"--slot", "3"} << "FB" << QList<int>{3} << QList<int>{5};
        QTest::newRow("the back of slot 4 alone")
            << QStringList{"--slot", "4", "--side", "back"} << "B" << QList<int>{} << QList<int>{4};
    }
    void aBackPrintsBehindItsFront()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, pages);
        QFETCH(QList<int>, frontSlots);
        QFETCH(QList<int>, backSlots);
        prog_->writeSjis("Duo.qrn", twoFacedLayout());
        const Run r = run(QStringList{"--pdf", "duo.pdf", "Duo"} + args);
        QVERIFY2(r.finished && r.exitCode == 0 && r.err.isEmpty(), qPrintable(r.err));
        const QString pdf = inCaller("duo.pdf");
        QCOMPARE(pdfPageCount(pdf), static_cast<int>(pages.size()));
        const double mm = 72 / 25.4;
        for (qsizetype page = 0; page < pages.size(); ++page) {
            const bool back = pages[page] == 'B';
            const QList<Word> words = wordsOf(pdf, static_cast<int>(page) + 1);
            const QList<int>& onPage = back ? backSlots : frontSlots;
            QCOMPARE(words.size(), onPage.size());
            for (const Word& w : words) {
                QCOMPARE(w.text, back ? QString("URA") : QString("OMOTE"));
            }
            // Row by row, left to right, as the slots are counted.
            QList<Word> sorted = words;
            std::sort(sorted.begin(), sorted.end(),
                      [](const Word& a, const Word& b) { return std::abs(a.y - b.y) > 1 ? a.y < b.y : a.x < b.x; });
            for (qsizetype k = 0; k < onPage.size(); ++k) {
                const int slot = onPage[k];
                const Word& w = sorted[k];
                QVERIFY2(std::abs(w.x - twoFacedX(slot, back)) < mm,
                         qPrintable(QString("page %1 slot %2 at %3 pt, not %4")
                                        .arg(page + 1)
                                        .arg(slot)
                                        .arg(w.x)
                                        .arg(twoFacedX(slot, back))));
                // Rows stay: the second row 45 mm below the first, the first 10 - 1 + 0.5 + 2 mm down
                // to the string's top, which the word's box starts just below.
                const double top = (11.5 + 45 * (slot / 3)) * mm;
                QVERIFY2(w.y >= top - 0.5 * mm && w.y < top + 2 * mm,
                         qPrintable(QString("page %1 slot %2 at %3 pt down").arg(page + 1).arg(slot).arg(w.y)));
            }
        }
    }

    // A missing picture of the back is named as a back item, when the backs print.
    void aMissingBackPictureIsNamed()
    {
        std::vector<std::string> layout = twoFacedLayout();
        for (const char* line : {"裏画像1上余白=1500", "裏画像1左余白=1500", "裏画像1幅=600", "裏画像1高さ=600",
                                 "裏画像1ファイル名=gone.png"}) {
            layout.push_back(line);
        }
        prog_->writeSjis("Duo.qrn", layout);
        const QString said = "pomelda: 裏画像1のファイルがみつかりません(gone.png)。その画像は印刷されません\n";
        const Run both = run({"--pdf", "duo.pdf", "Duo"});
        QVERIFY2(both.finished && both.exitCode == 0, qPrintable(both.err));
        QCOMPARE(both.err, said);
        const Run front = run({"--pdf", "front.pdf", "--side", "front", "Duo"});
        QVERIFY2(front.finished && front.exitCode == 0, qPrintable(front.err));
        QCOMPARE(front.err, QString());
    }

    // A layout without a back prints as it always has, whatever --side says but back, which
    // prints nothing of it and says so.
    void aLayoutWithoutABackPrintsAsBefore()
    {
        const Run plain = run({"--pdf", "plain.pdf", "--sheets", "2"});
        QVERIFY2(plain.finished && plain.exitCode == 0 && plain.err.isEmpty(), qPrintable(plain.err));
        const QString before = inCaller("plain.pdf");
        QCOMPARE(pdfPageCount(before), 2);
        for (const QString& side : {QString("both"), QString("front")}) {
            const QString name = side + ".pdf";
            const Run r = run({"--pdf", name, "--sheets", "2", "--side", side});
            QVERIFY2(r.finished && r.exitCode == 0 && r.err.isEmpty(), qPrintable(r.err));
            QCOMPARE(pdfPageCount(inCaller(name)), 2);
            for (int page = 1; page <= 2; ++page) {
                const QImage now = renderPdfPage(inCaller(name), page);
                QVERIFY(!now.isNull());
                QVERIFY2(now == renderPdfPage(before, page), qPrintable(side));
                checkMarks(now, {0, 1, 2, 3});
            }
        }
        // The sample's text, word for word in the same places.
        const Run sample = run({"--pdf", "sample.pdf", "Sample"});
        const Run both = run({"--pdf", "sample-both.pdf", "Sample", "--side", "both"});
        QVERIFY2(sample.exitCode == 0 && both.exitCode == 0, qPrintable(sample.err + both.err));
        const QList<Word> words = wordsOf(inCaller("sample.pdf"), 1);
        QVERIFY(!words.isEmpty());
        const QList<Word> again = wordsOf(inCaller("sample-both.pdf"), 1);
        QCOMPARE(again.size(), words.size());
        for (qsizetype k = 0; k < words.size(); ++k) {
            QCOMPARE(again[k].text, words[k].text);
            QCOMPARE(again[k].x, words[k].x);
            QCOMPARE(again[k].y, words[k].y);
        }

        caller_->writeBytes("old.pdf", "the old file");
        const Run r = run({"--pdf", "old.pdf", "--side", "back"});
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, QString("pomelda: レイアウト Marks には裏面がないので、何も印刷しません\n"));
        QCOMPARE(caller_->readBytes("old.pdf"), std::string("the old file"));
    }

    // The mark alone on one A4 page: the near L from the page's corner, the far L 10 mm inside
    // the far corner, both through the remembered profile's scales.
    void calibrationMarkOnItsOwnPage()
    {
        prog_->writeSjis("Near.Prn", {"上余白=1", "左余白=2", "横倍率=0.99", "縦倍率=1.005"});
        const auto before = snapshot();
        const Run r = run({"--pdf", "mark.pdf", "--calibration-mark"});
        QVERIFY2(r.finished && r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QVERIFY(snapshot() == before);
        QCOMPARE(pdfPageCount(inCaller("mark.pdf")), 1);
        const QImage page = renderPdfPage(inCaller("mark.pdf"));
        QVERIFY(!page.isNull());
        checkCalibrationMark(page, {0, 0, 595.2756f * 20, 841.8898f * 20}, 0.99f, 1.005f);
    }

    // --profile names the printer whose profile the run prints by, instead of the remembered one:
    // its scales move the mark's far L. A name with no profile prints nothing and exits 1.
    void aProfileChosenByName()
    {
        prog_->writeSjis("Scaled.Prn", {"上余白=1", "左余白=2", "横倍率=0.99", "縦倍率=1.005"});
        const auto before = snapshot();
        const Run r = run({"--pdf", "mark.pdf", "--calibration-mark", "--profile", "Scaled"});
        QVERIFY2(r.finished && r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QVERIFY(snapshot() == before);
        const QImage page = renderPdfPage(inCaller("mark.pdf"));
        QVERIFY(!page.isNull());
        checkCalibrationMark(page, {0, 0, 595.2756f * 20, 841.8898f * 20}, 0.99f, 1.005f);

        const Run gone = run({"--pdf", "cards.pdf", "--profile=Gone"});
        QVERIFY(gone.finished);
        QCOMPARE(gone.exitCode, 1);
        QCOMPARE(gone.err, QStringLiteral("pomelda: Gone.Prn がありません(2)\n"
                                          "pomelda: プリンタ設定 Gone を読めないので、何も印刷しません\n"));
        QVERIFY(!QFile::exists(inCaller("cards.pdf")));
        QVERIFY(snapshot() == before);
    }

    // The outline of the remembered layout's 2 x 2 sheet, with the profile's offsets and scales:
    // each slot's sides where the composer puts the pre-cut card, measured at the PDF's own 1200
    // dpi, one page, and nothing of the card.
    void outlineWhereTheComposerPutsTheSlots_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<float>("scaleX");
        QTest::addColumn<float>("scaleY");
        QTest::newRow("the offsets alone") << QStringList{"--outline"} << 1.0f << 1.0f;
        QTest::newRow("with scales") << QStringList{"--outline"} << 0.99f << 1.005f;
        QTest::newRow("a layout named") << QStringList{"Marks", "--outline"} << 1.0f << 1.0f;
    }
    void outlineWhereTheComposerPutsTheSlots()
    {
        QFETCH(QStringList, args);
        QFETCH(float, scaleX);
        QFETCH(float, scaleY);
        std::vector<std::string> profile = marksProfileLines();
        if (scaleX != 1 || scaleY != 1) {
            profile.push_back("横倍率=" + QString::number(scaleX).toStdString());
            profile.push_back("縦倍率=" + QString::number(scaleY).toStdString());
        }
        prog_->writeSjis("Near.Prn", profile);
        const auto before = snapshot();
        const Run r = run(QStringList{"--pdf", "outline.pdf"} + args);
        QVERIFY2(r.finished && r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QVERIFY(snapshot() == before);
        QCOMPARE(pdfPageCount(inCaller("outline.pdf")), 1);
        // The batch's PDF draws at 1200 dpi: one printer pixel is one pixel of that render.
        checkOutline(inCaller("outline.pdf"), marksSlots(scaleX, scaleY), 1200);
    }

    void badArgumentsExit2_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no file") << QStringList{"--pdf"};
        QTest::newRow("no sheets") << QStringList{"--pdf", "x.pdf", "--sheets", "0"};
        QTest::newRow("sheets not a number") << QStringList{"--pdf", "x.pdf", "--sheets", "two"};
        QTest::newRow("sheets and slot") << QStringList{"--pdf", "x.pdf", "--sheets", "2", "--slot", "1"};
        QTest::newRow("a slot beyond the sheet") << QStringList{"--pdf", "x.pdf", "--slot", "4"};
        QTest::newRow("a slot on a sheet of -2 x -17") << QStringList{"--pdf", "x.pdf", "--slot", "34", "Negative"};
        QTest::newRow("an unknown option") << QStringList{"--pdf", "x.pdf", "--copies", "2"};
        QTest::newRow("sheets without a file") << QStringList{"--sheets", "2"};
        QTest::newRow("the mark with a layout") << QStringList{"--pdf", "x.pdf", "--calibration-mark", "Sample"};
        QTest::newRow("the outline of sheets") << QStringList{"--pdf", "x.pdf", "--outline", "--sheets", "2"};
        QTest::newRow("a side of no name") << QStringList{"--pdf", "x.pdf", "--side", "reverse"};
    }
    void badArgumentsExit2()
    {
        QFETCH(QStringList, args);
        prog_->writeSjis("Negative.qrn", {"ラベル幅=91", "ラベル高さ=55", "列数=-2", "行数=-17"});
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
        QTest::newRow("a layout path that is not there") << QStringList{"--pdf", "old.pdf", "cards/gone.qrn"};
        QTest::newRow("a sheet of -2 x -17 has no slots") << QStringList{"--pdf", "old.pdf", "Negative"};
    }
    void failureLeavesNoPdf()
    {
        QFETCH(QStringList, args);
        prog_->writeSjis("Negative.qrn", {"ラベル幅=91", "ラベル高さ=55", "列数=-2", "行数=-17"});
        QVERIFY(fs::create_directory(caller_->file("old")));
        caller_->writeBytes("old.pdf", "the old file");
        const Run r = run(args);
        QVERIFY(r.finished);
        QVERIFY2(r.exitCode != 0 && r.exitCode != -1, qPrintable(r.err));
        QVERIFY(r.err.startsWith("pomelda: "));
        QCOMPARE(callerEntries(), (std::vector<std::string>{"old", "old.pdf"}));
        QCOMPARE(caller_->readBytes("old.pdf"), std::string("the old file"));
    }

    // Margins or a profile's offsets that put every card off the paper would print blank pages:
    // the run fails and says why, and the old file stays.
    void noCardOnThePaperFails_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("a left margin beyond the page")
            << QStringList{"上余白=10", "左余白=300"} << QStringList{"--sheets", "2"};
        QTest::newRow("a top margin beyond the page, test print")
            << QStringList{"上余白=400", "左余白=10"} << QStringList{"--slot", "1"};
        QTest::newRow("cards left of the page, outline")
            << QStringList{"上余白=10", "左余白=-500"} << QStringList{"--outline"};
    }
    void noCardOnThePaperFails()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, args);
        std::vector<std::string> layout = {"ラベル幅=91", "ラベル高さ=55", "列数=2",       "行数=2",
                                           "直線1X1=800", "直線1Y1=2500",  "直線1X2=3800", "直線1Y2=2500"};
        for (const QString& l : lines) {
            layout.push_back(l.toStdString());
        }
        prog_->writeSjis("Off.qrn", layout);
        caller_->writeBytes("old.pdf", "the old file");
        const Run r = run(QStringList{"--pdf", "old.pdf"} + args + QStringList{"Off"});
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err,
                 QString("pomelda: 用紙の上に印刷される名刺がありません。\n上余白・左余白とプリンタの基準位置を確認"
                         "してください。\n"));
        QCOMPARE(caller_->readBytes("old.pdf"), std::string("the old file"));
        QCOMPARE(callerEntries(), std::vector<std::string>{"old.pdf"});
    }

    // A layout chosen from a preset of another paper prints on that paper: every page of a run,
    // the test print and the outline; a layout that names no paper is on A4.
    void printsOnTheLayoutsPaper_data()
    {
        QTest::addColumn<QString>("paper");  // the layout's 用紙 line, empty for none
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QSizeF>("points");
        const QSizeF letter(612, 792), a4(595.276, 841.89);
        QTest::newRow("US Letter, two sheets") << "用紙=US Letter" << QStringList{"--sheets", "2"} << letter;
        QTest::newRow("US Letter, test print") << "用紙=US Letter" << QStringList{"--slot", "3"} << letter;
        QTest::newRow("US Letter, outline") << "用紙=US Letter" << QStringList{"--outline"} << letter;
        QTest::newRow("A4 across") << "用紙=A4横" << QStringList{"--sheets", "2"} << a4.transposed();
        QTest::newRow("no paper named") << "" << QStringList{"--sheets", "2"} << a4;
    }
    void printsOnTheLayoutsPaper()
    {
        QFETCH(QString, paper);
        QFETCH(QStringList, args);
        QFETCH(QSizeF, points);
        std::vector<std::string> layout = {"上余白=12.7", "左余白=19.05", "ラベル幅=88.9",    "ラベル高さ=50.8",
                                           "列数=2",      "行数=5",       "文字列1内容=山田", "文字列1上余白=5"};
        if (!paper.isEmpty()) {
            layout.push_back(paper.toStdString());
        }
        prog_->writeSjis("Letter.qrn", layout);
        const Run r = run(QStringList{"--pdf", "out.pdf"} + args + QStringList{"Letter"});
        QVERIFY(r.finished);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QList<QSizeF> pages = pdfPageSizes(inCaller("out.pdf"));
        QCOMPARE(pages.size(), args.first() == "--sheets" ? 2 : 1);
        for (const QSizeF& page : pages) {
            QVERIFY2(std::abs(page.width() - points.width()) < 1 && std::abs(page.height() - points.height()) < 1,
                     qPrintable(QString("%1 x %2 pt").arg(page.width()).arg(page.height())));
        }
    }

    // Only a regular file or a new name is written: a FIFO (or a device, or a folder) keeps its
    // place, and nothing waits for a reader.
    void aFifoIsRefused()
    {
        const std::string fifo = caller_->file("pipe");
        QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
        const Run r = run({"--pdf", "pipe"});
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith("pomelda: PDF ファイル " + QString::fromStdString(fifo)), qPrintable(r.err));
        struct stat st {};
        QVERIFY(::lstat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
        QCOMPARE(callerEntries(), std::vector<std::string>{"pipe"});
    }

    // A disk that fills up while the PDF is written: early in the file, and with only its last
    // bytes left over, where the PDF writer itself reports nothing.
    void aFullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("shortBy");  // how many bytes short of the whole PDF the disk is; 0 for 8 KiB
        QTest::newRow("room for the first 8 KiB") << 0;
        QTest::newRow("one byte short") << 1;
        QTest::newRow("a block short") << 4096;
    }
    void aFullDiskKeepsTheOldFile()
    {
        QFETCH(int, shortBy);
        const Run whole = run({"--pdf", "whole.pdf", "--sheets", "5", "Sample"});
        QVERIFY2(whole.finished && whole.exitCode == 0, qPrintable(whole.err));
        const auto size = static_cast<rlim_t>(fs::file_size(caller_->file("whole.pdf")));
        QVERIFY(size > 8192 + 4096);
        fs::remove(caller_->file("whole.pdf"));

        caller_->writeBytes("cards.pdf", "the old file");
        const Run r = run({"--pdf", "cards.pdf", "--sheets", "5", "Sample"}, {}, shortBy == 0 ? 8192 : size - shortBy);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith("pomelda: PDF ファイル ") && r.err.count('\n') == 1, qPrintable(r.err));
        QCOMPARE(caller_->readBytes("cards.pdf"), std::string("the old file"));
        QCOMPARE(callerEntries(), std::vector<std::string>{"cards.pdf"});  // no temporary file left
    }

    // A real file system that fills up: a photograph of noise 1000 pixels square (a PDF of about
    // 3 MB) printed onto a tmpfs of 2 MB, where a write goes in short and the next one fails.
    void aFullFileSystemKeepsTheOldFile()
    {
        const SmallDisk disk(2);
        if (!disk.ok()) {
            QSKIP(qPrintable(QString::fromStdString("no small file system to fill: " + disk.why())));
        }
        writeNoisePhoto(prog_->file("noise.png"));
        prog_->writeSjis("Photo.qrn", noisePhotoLayout());
        const std::string pdf = disk.file("cards.pdf");
        std::ofstream(pdf, std::ios::binary) << "the old file";
        const Run r = run({"--pdf", QString::fromStdString(pdf), "Photo"});
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 1);
        const QString said = "pomelda: PDF ファイル " + QString::fromStdString(pdf) + " を最後まで書けませんでした（";
        QVERIFY2(r.err.startsWith(said) && r.err.endsWith("）。元のファイルはそのままです\n") && r.err.count('\n') == 1,
                 qPrintable(r.err));
        std::string kept;
        QVERIFY(readFileBytes(pdf, kept));
        QCOMPARE(kept, std::string("the old file"));
        QCOMPARE(std::distance(fs::directory_iterator(disk.path()), fs::directory_iterator()),
                 1);  // nothing left beside it

        // The same run with room for it writes the whole PDF: the photograph is what filled the disk.
        const Run roomy = run({"--pdf", "photo.pdf", "Photo"});
        QVERIFY2(roomy.finished && roomy.exitCode == 0, qPrintable(roomy.err));
        QVERIFY2(fs::file_size(caller_->file("photo.pdf")) > 2u << 20, "the PDF would fit the small disk");
    }

    // A layout kept anywhere, by its path: its pictures beside it come before the program's
    // folder's, and a picture that is not there is named with its item while the rest prints.
    void aLayoutByItsPathWithItsPictures()
    {
        QVERIFY(fs::create_directory(caller_->file("cards")));
        caller_->writeSjis("cards/mine.qrn",
                           {"上余白=10", "左余白=10", "ラベル幅=91", "ラベル高さ=55", "列数=1", "行数=1",
                            "画像1上余白=300", "画像1左余白=300", "画像1幅=600", "画像1高さ=600",
                            "画像1ファイル名=logo.png", "画像2上余白=1000", "画像2左余白=300", "画像2幅=600",
                            "画像2高さ=600", "画像2ファイル名=gone.png"});
        writePng(caller_->file("cards/logo.png"), Qt::black);
        writePng(prog_->file("logo.png"), Qt::white);  // the program's folder's would print nothing
        const Run r = run({"--pdf", "cards.pdf", "cards/mine.qrn"});
        QVERIFY(r.finished);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(r.err, QString("pomelda: 画像2のファイルがみつかりません(gone.png)。その画像は印刷されません\n"));
        const QImage page = renderPdfPage(inCaller("cards.pdf"));
        QVERIFY(!page.isNull());
        const QRect marks = marksOf(page);
        QVERIFY2(!marks.isEmpty(), "the picture beside the layout was not printed");
        // 600 twips is 60 rendered pixels: the logo alone, not a frame for the missing picture.
        QVERIFY2(std::abs(marks.width() - 60) <= 2 && std::abs(marks.height() - 60) <= 2,
                 qPrintable(QString("marks %1 x %2").arg(marks.width()).arg(marks.height())));
    }

    // Nine copies of a photograph of 64 MB decoded, where eight fill what one run may give its
    // pictures: the ninth is named, and the PDF is still written.
    void aPictureBeyondTheRunsMemoryIsNamed()
    {
        QImage photo(4096, 4096, QImage::Format_RGB32);
        photo.fill(Qt::red);
        QVERIFY(photo.save(QString::fromStdString(caller_->file("copy.png")), "PNG"));
        std::vector<std::string> lines{"上余白=10", "左余白=10", "ラベル幅=91", "ラベル高さ=55", "列数=1", "行数=1"};
        for (int i = 1; i <= 9; ++i) {
            const std::string n = "画像" + std::to_string(i);
            fs::copy_file(caller_->file("copy.png"), caller_->file("copy" + std::to_string(i) + ".png"));
            for (const std::string& line : {n + "上余白=300", n + "左余白=300", n + "幅=300", n + "高さ=300",
                                            n + "ファイル名=copy" + std::to_string(i) + ".png"}) {
                lines.push_back(line);
            }
        }
        caller_->writeSjis("big.qrn", lines);
        const Run r = run({"--pdf", "cards.pdf", "./big.qrn"});
        QVERIFY(r.finished);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(r.err, QString("pomelda: メモリが足りないため画像を読み込めません(copy9.png)\n"));
        QVERIFY(QFileInfo(inCaller("cards.pdf")).size() > 0);
    }

    // Thirty items of one picture in a box too large to sample, on a sheet of two cards: one line
    // for the run, naming the items, and the PDF is written.
    void aPictureTooLargeIsToldOnceForAllItsItems()
    {
        writePng(caller_->file("red.png"), Qt::red);
        std::vector<std::string> lines{"上余白=10", "左余白=10", "ラベル幅=91", "ラベル高さ=55", "列数=2", "行数=1"};
        for (int i = 1; i <= 30; ++i) {
            const std::string n = "画像" + std::to_string(i);
            for (const std::string& line :
                 {n + "上余白=300", n + "左余白=300", n + "幅=300000", n + "高さ=300000", n + "ファイル名=red.png"}) {
                lines.push_back(line);
            }
        }
        caller_->writeSjis("wide.qrn", lines);
        const Run r = run({"--pdf", "cards.pdf", "./wide.qrn"});
        QVERIFY(r.finished);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(r.err,
                 QString("pomelda: 画像1,2,3,4,5,6,7,8,9,10 ほか 20 件（red.png）は大きすぎるので、左上の一部だけを印刷"
                         "します。\n"));
        QVERIFY(QFileInfo(inCaller("cards.pdf")).size() > 0);
    }

    // A checkerboard of 300 x 300 single pixels in a box of 25.4 mm: printed sharp and rendered
    // at 600 dpi, two rendered pixels to each of the file's, its 300 columns show; as the squares
    // of the screen's pixels, no more than the 96 squares of an inch, every edge on a square's.
    void sharpPicturesShowEveryPixelOfTheFile()
    {
        QImage board(300, 300, QImage::Format_RGB32);
        for (int y = 0; y < 300; ++y) {
            for (int x = 0; x < 300; ++x) {
                board.setPixel(x, y, (x + y) % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
            }
        }
        QVERIFY(board.save(QString::fromStdString(prog_->file("board.png")), "PNG"));
        prog_->writeSjis("Board.qrn", {"上余白=10", "左余白=10", "ラベル幅=91", "ラベル高さ=55", "列数=1", "行数=1",
                                       "画像1上余白=1500", "画像1左余白=1500", "画像1幅=1440", "画像1高さ=1440",
                                       "画像1ファイル名=board.png"});
        for (const bool sharp : {true, false}) {
            QStringList args{"--pdf", "board.pdf", "Board"};
            if (sharp) {
                args << "--sharp-pictures";
            }
            const Run r = run(args);
            QVERIFY2(r.finished && r.exitCode == 0 && r.err.isEmpty(), qPrintable(r.err));
            const QImage page = renderTopLeft(inCaller("board.pdf"), 600, 2400, 2000);
            QVERIFY(!page.isNull());
            const QRect box = inkOf(page);
            QVERIFY2(std::abs(box.width() - 600) <= 2 && std::abs(box.height() - 600) <= 2,
                     qPrintable(QString("%1 x %2").arg(box.width()).arg(box.height())));
            for (const int y : {box.top() + 10, box.center().y(), box.bottom() - 10}) {
                const int turns = alternations(page, y, box.left() + 1, box.right() - 1);
                if (sharp) {
                    QVERIFY2(turns >= 295 && turns <= 301, qPrintable(QString::number(turns)));
                    continue;
                }
                QVERIFY2(turns >= 70 && turns <= 96, qPrintable(QString::number(turns)));
                const uchar* line = page.constScanLine(y);
                for (int x = box.left() + 1; x < box.right() - 1; ++x) {
                    if (line[x] != line[x + 1]) {
                        const double edge = (x + 1 - box.left()) * 96.0 / box.width();
                        QVERIFY2(std::abs(edge - std::round(edge)) * 6.25 <= 1.5, qPrintable(QString::number(x)));
                    }
                }
            }
        }
    }

    // A photo in a box far larger than its pixels, on ten cards: the box of 999 screen pixels is
    // 12,487.5 of the PDF's, which each slot's place rounds its own way. One image object, drawn
    // on every card (pdfimages -list).
    void aPhotoOnTenCardsIsOneImage()
    {
        QImage noise(100, 100, QImage::Format_RGB32);
        QRandomGenerator rng(19);
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                noise.setPixel(x, y, rng.generate() | 0xFF000000u);
            }
        }
        QVERIFY(noise.save(QString::fromStdString(prog_->file("photo.png")), "PNG"));
        prog_->writeSjis("Photo.qrn", {"上余白=11", "左余白=14", "ラベル幅=91", "ラベル高さ=55", "列数=2", "行数=5",
                                       "画像1上余白=1500", "画像1左余白=1500", "画像1幅=14985", "画像1高さ=14985",
                                       "画像1ファイル名=photo.png"});
        const Run r = run({"--pdf", "photo.pdf", "--sharp-pictures", "Photo"});
        QVERIFY2(r.finished && r.exitCode == 0 && r.err.isEmpty(), qPrintable(r.err));
        QProcess list;
        list.start("pdfimages", {"-list", inCaller("photo.pdf")});
        QVERIFY(list.waitForFinished(60000) && list.exitCode() == 0);
        const QStringList lines = QString::fromUtf8(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        std::set<QString> objects;
        int drawn = 0;
        for (qsizetype i = 2; i < lines.size(); ++i) {
            const QStringList f = lines[i].split(' ', Qt::SkipEmptyParts);
            if (f.size() > 10 && f[2] == "image") {
                ++drawn;
                objects.insert(f[10]);
            }
        }
        QCOMPARE(drawn, 10);
        QCOMPARE(objects.size(), size_t(1));
    }

    // One picture is one image in the file, however many cards and sheets show it: ten sheets of
    // ten cards are larger than one by less than the picture's own file.
    void aSharpPictureIsWrittenOnce()
    {
        QImage noise(300, 300, QImage::Format_RGB32);
        QRandomGenerator rng(14);
        for (int y = 0; y < 300; ++y) {
            for (int x = 0; x < 300; ++x) {
                noise.setPixel(x, y, rng.generate() | 0xFF000000u);
            }
        }
        QVERIFY(noise.save(QString::fromStdString(prog_->file("noise.png")), "PNG"));
        const qint64 picture = QFileInfo(QString::fromStdString(prog_->file("noise.png"))).size();
        prog_->writeSjis("Noise.qrn",
                         {"上余白=11", "左余白=14", "ラベル幅=91", "ラベル高さ=55", "列数=2", "行数=5",
                          "文字列1上余白=5", "文字列1左余白=17", "文字列1内容=山田 花子", "画像1上余白=1500",
                          "画像1左余白=1500", "画像1幅=1440", "画像1高さ=1440", "画像1ファイル名=noise.png"});
        qint64 sizes[2] = {0, 0};
        for (const int sheets : {1, 10}) {
            const QString pdf = QString("noise%1.pdf").arg(sheets);
            const Run r = run({"--pdf", pdf, "--sharp-pictures", "--sheets", QString::number(sheets), "Noise"});
            QVERIFY2(r.finished && r.exitCode == 0, qPrintable(r.err));
            sizes[sheets == 1 ? 0 : 1] = QFileInfo(inCaller(pdf)).size();
        }
        QCOMPARE(pdfPageCount(inCaller("noise10.pdf")), 10);
        QVERIFY2(sizes[0] > picture * 9 / 10, "the picture is not in the file");
        QVERIFY2(sizes[1] - sizes[0] <= picture, qPrintable(QString("%1 -> %2").arg(sizes[0]).arg(sizes[1])));
    }

    // An installed copy in a home where the window never ran: the run prints the shipped
    // sample with the shipped profile, says nothing, and creates nothing in the home.
    void aFirstRunInAFreshHomeIsSilentAndWritesNothing()
    {
        const TestFolder prefix;
        const QString exe = install(prefix);
        const Run r = run({"--pdf", "cards.pdf", "--sheets", "2"}, exe);
        QVERIFY(r.finished);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out, QString());
        QCOMPARE(pdfPageCount(inCaller("cards.pdf")), 2);
        QVERIFY2(fs::is_empty(home_->path()), "the run made files in the home");
        QVERIFY(!fs::exists(prefix.file("share/pomelda/Sample.qrn")));
    }

    // What the program says without opening a window; the window itself needs a display.
    // In a home where the window never ran, a layout kept elsewhere that shows the placeholder
    // (as every new picture item does) prints it from the installed shipped files; only the
    // picture that is really missing is named.
    void thePlaceholderIsFoundAmongTheShippedFiles()
    {
        const TestFolder prefix;
        const QString exe = install(prefix);
        QVERIFY(fs::create_directory(caller_->file("cards")));
        caller_->writeSjis("cards/mine.qrn",
                           {"上余白=10", "左余白=10", "ラベル幅=91", "ラベル高さ=55", "列数=1", "行数=1",
                            "画像1上余白=300", "画像1左余白=300", "画像1幅=600", "画像1高さ=600",
                            "画像1ファイル名=Msgbox02.ico", "画像2上余白=1000", "画像2左余白=300", "画像2幅=600",
                            "画像2高さ=600", "画像2ファイル名=gone.png"});
        const Run r = run({"--pdf", "cards.pdf", "cards/mine.qrn"}, exe);
        QVERIFY(r.finished);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(r.err, QString("pomelda: 画像2のファイルがみつかりません(gone.png)。その画像は印刷されません\n"));
        const QImage page = renderPdfPage(inCaller("cards.pdf"));
        QVERIFY(!page.isNull());
        QVERIFY2(!marksOf(page).isEmpty(), "the placeholder was not printed");
        QVERIFY2(fs::is_empty(home_->path()), "the run made files in the home");
    }

    void withoutAWindow_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");  // what standard output starts with
        QTest::addColumn<QString>("err");  // what standard error starts with
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "使い方: pomelda\n"
                                << "";
        QTest::newRow("-h beside a batch command") << QStringList{"--pdf", "x.pdf", "-h"} << 0 << "使い方: pomelda\n"
                                                   << "";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "pomelda 0."
                                   << "";
        QTest::newRow("the window with no display") << QStringList{} << 1 << ""
                                                    << "pomelda: 画面がないので";
    }
    void withoutAWindow()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const Run r = run(args);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(out.isEmpty() ? r.out.isEmpty() : r.out.startsWith(out), qPrintable(r.out));
        QVERIFY2(err.isEmpty() ? r.err.isEmpty() : r.err.startsWith(err), qPrintable(r.err));
        if (!err.isEmpty()) {
            // One line, naming the variable and the way that needs no display.
            QCOMPARE(r.err.count('\n'), 1);
            QVERIFY(r.err.contains("DISPLAY") && r.err.contains("--pdf"));
        }
        QVERIFY(callerEntries().empty());
    }

    // Help that never reached its reader is no success.
    void helpThatCannotBeWrittenFails()
    {
        if (!QFileInfo::exists("/dev/full")) {
            QSKIP("no /dev/full here");
        }
        QProcess p;
        p.setStandardOutputFile("/dev/full");
        p.start(QString::fromStdString(prog_->file("pomelda")), {"--help"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
    }
};

QTEST_MAIN(BatchPdf)
#include "test_batch_pdf.moc"
