// Strings written top to bottom on paper: the Japanese faces the program installs have vertical
// forms, and a layout printed by the batch output stacks its vertical string's glyphs downwards,
// ー as the tall, narrow stroke of its vertical form (where the same ー across is a wide, flat
// one), its glyphs still text in the PDF.
#include "gui/fonts/fonts.h"
#include "gui/fonts/vertical_text.h"
#include "support/test_folder.h"
#include "widgets/print_marks.h"

#include <QFontDatabase>
#include <QProcess>
#include <QRawFont>
#include <QtTest>

using namespace pomelda;
using namespace pomelda::test;

namespace {

// The sheet's origin on the page: its margins of 20 mm less the default profile's offsets
// (3 mm down, 3.4 mm across), and the composer's fixed 0.5 mm and 1.5 mm.
constexpr double OriginX = (20 - 3.4 + 1.5) * 56.7;
constexpr double OriginY = (20 - 3 + 0.5) * 56.7;

// The pixels of the page where a string at `left`, `top` mm may print, `width` by `height` mm.
QRect areaOf(double left, double top, double width, double height)
{
    return around(OriginX + (left - 1) * 56.7, OriginY + (top - 1) * 56.7, OriginX + (left + width) * 56.7,
                  OriginY + (top + height) * 56.7, 0);
}

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        return QStringLiteral("failed: ") + QString::fromUtf8(p.readAllStandardError());
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

class TestVerticalPdf : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installJapaneseFonts(); }

    // Each face of scripts/deps has vert or vrt2, and ー, 「 and 。 take another glyph in a column.
    void theFacesHaveVerticalForms_data()
    {
        QTest::addColumn<QString>("face");
        for (const char* face : {"IPAGothic", "IPAPGothic", "IPAMincho", "IPAPMincho", "ＭＳ ゴシック", "ＭＳ 明朝"}) {
            QTest::newRow(face) << QString::fromUtf8(face);
        }
    }
    void theFacesHaveVerticalForms()
    {
        QFETCH(QString, face);
        const QFont font(face, 12);
        QVERIFY2(QFontDatabase::families().contains(withInstalledFace(font).family()), "scripts/deps run");
        QVERIFY(hasVerticalForms(font));
        const QRawFont raw = QRawFont::fromFont(withInstalledFace(font), QFontDatabase::Japanese);
        for (const QString& c : {QStringLiteral("ー"), QStringLiteral("「"), QStringLiteral("。")}) {
            const VerticalText down = layOutVertical(c, font, 96, false);
            QCOMPARE(down.runs.size(), 1);
            QCOMPARE(down.runs[0].glyphs.glyphIndexes().size(), 1);
            QVERIFY2(down.runs[0].glyphs.glyphIndexes()[0] != raw.glyphIndexesForString(c).value(0), qPrintable(c));
        }
        // A column one character wide (12 pt at 96 dpi is an em of 16 pixels; the column is as wide as
        // the face's line is high), four characters long.
        const VerticalText column = layOutVertical(QStringLiteral("山田太郎"), font, 96, false);
        QVERIFY2(column.size.width() >= 16 && column.size.width() < 16 * 1.15,
                 qPrintable(QString::number(column.size.width())));
        QVERIFY2(std::abs(column.size.height() - 64) < 0.5, qPrintable(QString::number(column.size.height())));
    }

    void theBatchPrintsAColumn()
    {
        QVERIFY2(havePopplerTools(), "pdfinfo and pdftoppm are missing: scripts/deps test");
        TestFolder home;
        TestFolder work;
        work.writeSjis(
            "Tate.qrn",
            {"上余白=20",        "左余白=20",          "ラベル幅=91",     "ラベル高さ=55",    "列数=1",
             "行数=1",           "文字列1内容=山田国", "文字列1上余白=5", "文字列1左余白=10", "文字列1文字サイズ=36",
             "文字列1縦書き=ON", "文字列2内容=ー",     "文字列2上余白=5", "文字列2左余白=40", "文字列2文字サイズ=36",
             "文字列2縦書き=ON", "文字列3内容=ー",     "文字列3上余白=5", "文字列3左余白=60", "文字列3文字サイズ=36"});
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_DATA_HOME"}) {
            env.remove(name);
        }
        env.insert("HOME", QString::fromStdString(home.path()));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(QString::fromStdString(work.path()));
        p.start(POMELDA_EXE, {"--pdf", "tate.pdf", "./Tate.qrn"});
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        const QString pdf = QString::fromStdString(work.file("tate.pdf"));
        const QImage page = renderPdfPage(pdf);
        QVERIFY(!page.isNull());

        // 山田国: three glyphs one below the other, a column about 36 pt (12.7 mm) wide.
        const QRect column = marksWithin(page, areaOf(10, 5, 20, 45));
        QVERIFY(!column.isEmpty());
        QVERIFY2(column.height() > 2.4 * column.width(),
                 qPrintable(QStringLiteral("%1 x %2").arg(column.width()).arg(column.height())));
        // Three bands of ink with blank rows between them, from the top down.
        int bands = 0;
        bool inked = false;
        for (int y = column.top(); y <= column.bottom(); ++y) {
            bool any = false;
            for (int x = column.left(); x <= column.right() && !any; ++x) {
                any = page.pixelColor(x, y).lightness() < 160;
            }
            bands += any && !inked ? 1 : 0;
            inked = any;
        }
        QCOMPARE(bands, 3);

        // ー written top to bottom is a tall, narrow stroke; the same ー across is wide and flat.
        const QRect down = marksWithin(page, areaOf(40, 5, 15, 15));
        const QRect across = marksWithin(page, areaOf(60, 5, 15, 15));
        QVERIFY(!down.isEmpty() && !across.isEmpty());
        QVERIFY2(down.height() > 4 * down.width(),
                 qPrintable(QStringLiteral("%1 x %2").arg(down.width()).arg(down.height())));
        QVERIFY2(across.width() > 4 * across.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(across.width()).arg(across.height())));
        QVERIFY(std::abs(down.height() - across.width()) <= across.width() / 5);

        // The glyphs are text, not pictures of it.
        const QString text = run("pdftotext", {pdf, "-"});
        for (const QString& c : {QStringLiteral("山"), QStringLiteral("田"), QStringLiteral("国")}) {
            QVERIFY2(text.contains(c), qPrintable(text));
        }
        const QString images = run("pdfimages", {"-list", pdf});
        QVERIFY2(!images.startsWith(QLatin1String("failed")), qPrintable(images));
        QCOMPARE(images.trimmed().split(u'\n').size(), 2);  // the heading and its rule alone
    }
};

QTEST_MAIN(TestVerticalPdf)
#include "test_vertical_pdf.moc"
