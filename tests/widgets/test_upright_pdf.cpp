// A sheet of upright cards (A4 held across, five 55 x 91 mm cards by two) printed by the batch
// output, run as the real executable with no display: the page is A4 upright, the sheet turned a
// quarter onto it (its top edge down the page's right edge), every card's ink inside its slot
// of the turned sheet, the strings still text, the lines one printer pixel sharp, and the
// outline of the inSlots where the cards land.

#include "core/base/units.h"
#include "support/headless_run.h"
#include "support/portable_copy.h"
#include "support/test_folder.h"
#include "widgets/print_marks.h"

#include <QImage>
#include <QProcess>
#include <QtTest>

#include <filesystem>
#include <vector>

using namespace pomelda;
using namespace pomelda::test;

namespace {

namespace fs = std::filesystem;

// The sheet as it is held, in mm, and the printer's offsets of the remembered profile.
constexpr float Top = 14, Left = 11, Width = 55, Height = 91, Held = 210;
constexpr int Columns = 5, Rows = 2;
constexpr float AdjustY = 1, AdjustX = 2;

// Slot `slot` on the page, in twips from the drawing origin: the slot of the sheet held across,
// turned a quarter clockwise onto the upright page (a point (x, y) of the sheet lands at
// (210 - y, x)), less the printer's offsets, which belong to the page.
TwipsRect slotOnPage(int slot)
{
    const float left = Left + static_cast<float>(slot % Columns) * Width;
    const float top = Top + static_cast<float>(slot / Columns) * Height;
    return {(Held - top - Height - AdjustX) * TwipPerMm, (left - AdjustY) * TwipPerMm, Height * TwipPerMm,
            Width * TwipPerMm};
}

QRect pixelsOf(const TwipsRect& r, int margin)
{
    return QRect(
        QPoint(static_cast<int>(std::floor(px(r.left))) - margin, static_cast<int>(std::floor(px(r.top))) - margin),
        QPoint(static_cast<int>(std::ceil(px(r.right()))) + margin,
               static_cast<int>(std::ceil(px(r.bottom()))) + margin));
}

}  // namespace

class UprightPdf : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolder> prog_;
    std::unique_ptr<TestFolder> home_;

    // Runs the portable copy with no display at all, in the program's folder.
    int run(const QStringList& args, QString* err = nullptr) const
    {
        const HeadlessRun h = runHeadless(QString::fromStdString(prog_->file("pomelda")), args,
                                          QString::fromStdString(home_->path()), QString::fromStdString(prog_->path()));
        if (err && h.exitCode >= 0) {
            *err = h.err;
        }
        return h.exitCode;
    }
    QString pdf(const char* name) const { return QString::fromStdString(prog_->file(name)); }

private slots:
    void initTestCase() { QVERIFY2(havePopplerTools(), "pdfinfo and pdftoppm are missing: scripts/deps test"); }

    void init()
    {
        prog_ = std::make_unique<TestFolder>();
        home_ = std::make_unique<TestFolder>();
        QVERIFY(pomelda::test::makePortableCopy(*prog_, POMELDA_EXE, POMELDA_DATA_DIR));
        prog_->writeSjis("Quarn.hst", {"DBG=OFF", "Tate", "Near"});
        prog_->writeSjis("Near.Prn", {"上余白=1", "左余白=2"});
        QImage logo(16, 16, QImage::Format_RGB32);
        logo.fill(QColor(40, 40, 40));
        QVERIFY(logo.save(QString::fromStdString(prog_->file("logo.png")), "PNG"));
        // The preset's sheet, held across; on the card a name, a line down it and one across
        // it, and a picture.
        prog_->writeSjis("Tate.qrn", {"上余白=14",
                                      "左余白=11",
                                      "ラベル幅=55",
                                      "ラベル高さ=91",
                                      "列数=5",
                                      "行数=2",
                                      "横方向ﾗﾍﾞﾙ間余白=0",
                                      "縦方向ﾗﾍﾞﾙ間余白=0",
                                      "用紙=A4横",
                                      "用紙の向き=横",
                                      "文字列1上余白=10",
                                      "文字列1左余白=3",
                                      "文字列1文字サイズ=14",
                                      "文字列1フォント名=ＭＳ ゴシック",
                                      "文字列1内容=縦型名刺",
                                      "直線1X1=600",
                                      "直線1Y1=1000",
                                      "直線1X2=600",
                                      "直線1Y2=4500",
                                      "直線1太さ=1",
                                      "直線1色=0",
                                      "直線2X1=400",
                                      "直線2Y1=5000",
                                      "直線2X2=3000",
                                      "直線2Y2=5000",
                                      "直線2太さ=1",
                                      "直線2色=0",
                                      "画像1上余白=3000",
                                      "画像1左余白=2000",
                                      "画像1高さ=900",
                                      "画像1幅=900",
                                      "画像1ファイル名=logo.png"});
    }

    void everyCardInsideItsSlotOfTheTurnedSheet()
    {
        QString err;
        QCOMPARE(run({"--pdf", "tate.pdf", "Tate"}, &err), 0);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        // The printer takes the paper upright: one A4 page, portrait.
        const QList<QSizeF> sizes = pdfPageSizes(pdf("tate.pdf"));
        QCOMPARE(sizes.size(), 1);
        QVERIFY2(std::abs(sizes[0].width() - 595.28) < 0.5 && std::abs(sizes[0].height() - 841.89) < 0.5,
                 "the page is not A4 upright");

        const QImage page = renderPdfPage(pdf("tate.pdf"));
        QVERIFY(!page.isNull());
        // Each slot holds its card's ink, alike in every slot...
        QRect first;
        QRegion inSlots;
        for (int n = 0; n < Columns * Rows; ++n) {
            const QRect slot = pixelsOf(slotOnPage(n), 0);
            inSlots += slot;
            const QRect ink = marksWithin(page, slot);
            QVERIFY2(!ink.isEmpty(), qPrintable(QString("slot %1 is blank").arg(n)));
            const QRect at = ink.translated(-slot.topLeft());
            if (n == 0) {
                first = at;
            } else {
                QVERIFY2(std::abs(at.left() - first.left()) <= 1 && std::abs(at.top() - first.top()) <= 1 &&
                             std::abs(at.width() - first.width()) <= 1 && std::abs(at.height() - first.height()) <= 1,
                         qPrintable(QString("slot %1's card differs from slot 0's").arg(n)));
            }
        }
        // ...and none lies outside the inSlots.
        for (int y = 0; y < page.height(); ++y) {
            const uchar* line = page.constScanLine(y);
            for (int x = 0; x < page.width(); ++x) {
                if (line[x] < 160 && !inSlots.contains(QPoint(x, y))) {
                    QFAIL(qPrintable(QString("ink at (%1, %2), outside every slot").arg(x).arg(y)));
                }
            }
        }
        // The card is turned with the sheet: its line down the card (1000 to 4500 twips of the
        // window) runs across the page, 3500 twips long, at the card's own place turned:
        // slot 0's contents start at (11 - 2 + 1.5, 14 - 1 + 0.5) mm net, the line at 400 twips
        // right of that, so 995.35 twips + 1 mm on the page's y, one printer pixel sharp.
        const double lineY = 995.35 + TwipPerMm;
        const double lineLeft = Held * TwipPerMm - (13.5 * TwipPerMm + 4410) - 3 * TwipPerMm;
        const double dpi = 1200;
        const double perTwip = dpi / 1440;
        const QRect strip(static_cast<int>((lineLeft + 1750) * perTwip), static_cast<int>(lineY * perTwip) - 40, 4, 80);
        const QImage across = renderPdfArea(pdf("tate.pdf"), static_cast<int>(dpi), strip);
        QVERIFY(!across.isNull());
        const Crossing c = crossingOf(across, false);
        QVERIFY2(c.inked >= 3 && c.inked <= 4, qPrintable(QString("the line is %1 pixels thick").arg(c.inked)));
        QVERIFY2(std::abs(c.centre - (lineY * perTwip - strip.top())) < 2,
                 qPrintable(QString("the line crosses at %1").arg(c.centre)));

        // The strings stay text: one for each card.
        QProcess text;
        text.start("pdftotext", {pdf("tate.pdf"), "-"});
        QVERIFY(text.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(text.readAllStandardOutput()).count(QStringLiteral("縦型名刺")), 10);
    }

    // The outline of the inSlots lands where the cards do, its sides one printer pixel sharp.
    void theOutlineTurnsWithTheSheet()
    {
        QCOMPARE(run({"--pdf", "outline.pdf", "--outline", "Tate"}), 0);
        std::vector<TwipsRect> rects;
        for (int n = 0; n < Columns * Rows; ++n) {
            rects.push_back(slotOnPage(n));
        }
        checkOutline(pdf("outline.pdf"), rects, 1200);
    }
};

QTEST_GUILESS_MAIN(UprightPdf)
#include "test_upright_pdf.moc"
