// Merge printing in the batch output, run as the real executable: a table of twelve rows into a
// layout of ten slots prints two sheets with every name once, in slot order, whatever the
// table's encoding; --rows, --copies-each and --start-slot put the rows where the run says; the
// layout's remembered table prints without --merge; and a table that cannot print ends in one
// message, exit status 1 and no PDF (an old one kept as it was).
#include "core/base/sjis.h"
#include "support/headless_run.h"
#include "support/test_folder.h"
#include "widgets/print_marks.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <sys/stat.h>

using namespace pomelda;
using namespace pomelda::test;

namespace {

struct Run {
    int exitCode = -1;
    QString err;
};

// Where a word lies: its sheet slot (2 columns of 5 rows) and its text.
struct Placed {
    int slot = 0;
    QString text;
    double right = 0;  // mm from the paper's left edge
    friend bool operator==(const Placed&, const Placed&) = default;
};

const QStringList Names{"山田太郎", "佐藤花子", "鈴木一郎", "高橋美咲", "田中健太", "伊藤さくら",
                        "渡辺翔",   "中村優子", "小林大輔", "加藤葵",   "吉田拓也", "山本結衣"};

// The table: a name and a phone number a row, the first row naming the columns; one name holds
// a comma, in quotes.
std::string tableText()
{
    std::string t = "氏名,電話\r\n";
    for (int i = 0; i < Names.size(); ++i) {
        t += Names[i].toStdString() + ",03-0000-" + std::to_string(100 + i) + "\r\n";
    }
    return t;
}

// Ten slots of 91 x 55 mm, two across and five down, from 11 mm down and 14 mm in; the string
// 2 mm down and 5 mm in on each card.
std::vector<std::string> layoutLines(const std::string& text, const std::string& table = {})
{
    std::vector<std::string> lines{"上余白=11", "左余白=14", "ラベル幅=91",        "ラベル高さ=55",
                                   "列数=2",    "行数=5",    "横方向ﾗﾍﾞﾙ間余白=0", "縦方向ﾗﾍﾞﾙ間余白=0"};
    if (!table.empty()) {
        lines.push_back("差し込みファイル=" + table);
    }
    for (const std::string& l :
         {std::string("文字列1上余白=2"), std::string("文字列1左余白=5"), std::string("文字列1文字サイズ=9"),
          std::string("文字列1フォント名=IPAGothic"), "文字列1内容=" + text}) {
        lines.push_back(l);
    }
    return lines;
}

// The words of each page of `pdf` in slot order, as pdftotext finds them, each with its slot:
// from its place on the paper, the sheet's origin being the margins less the default profile's
// offsets (3 mm down, 3.4 mm across).
QList<QList<Placed>> wordsBySlot(const QString& pdf, int pages)
{
    QList<QList<Placed>> out;
    static const QRegularExpression word(
        R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)"[^>]*>([^<]*)</word>)re");
    for (int page = 1; page <= pages; ++page) {
        QProcess p;
        p.start("pdftotext", {"-bbox", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            return {};
        }
        QList<Placed> words;
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        for (auto m = word.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch w = m.next();
            const double xmm = w.captured(1).toDouble() * 25.4 / 72;
            const double ymm = w.captured(2).toDouble() * 25.4 / 72;
            const int column = static_cast<int>(std::floor((xmm - (14 - 3.4)) / 91));
            const int row = static_cast<int>(std::floor((ymm - (11 - 3)) / 55));
            words.append({row * 2 + column, w.captured(4), w.captured(3).toDouble() * 25.4 / 72});
        }
        std::stable_sort(words.begin(), words.end(), [](const Placed& a, const Placed& b) { return a.slot < b.slot; });
        out.append(words);
    }
    return out;
}

QList<Placed> placed(std::initializer_list<std::pair<int, int>> slotAndRow)
{
    QList<Placed> out;
    for (const auto& [slot, row] : slotAndRow) {
        out.append({slot, Names[row - 1], 0});
    }
    return out;
}

// The words without their places across, for a comparison of slots and texts.
QList<Placed> slotsAndTexts(QList<Placed> words)
{
    for (Placed& w : words) {
        w.right = 0;
    }
    return words;
}

}  // namespace

class BatchMerge : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolder> home_;
    std::unique_ptr<TestFolder> work_;

    Run run(const QStringList& args) const
    {
        const HeadlessRun h = runHeadless(POMELDA_EXE, args, QString::fromStdString(home_->path()),
                                          QString::fromStdString(work_->path()));
        return {h.exitCode, h.err};
    }

    QString pdf() const { return QString::fromStdString(work_->file("cards.pdf")); }

private slots:
    void initTestCase() { QVERIFY2(havePopplerTools(), "pdfinfo and pdftoppm are missing: scripts/deps test"); }

    void init()
    {
        home_ = std::make_unique<TestFolder>();
        work_ = std::make_unique<TestFolder>();
        work_->writeBytes("staff.csv", tableText());
        std::string sjis;
        utf8ToCp932(tableText(), sjis);
        work_->writeBytes("staff-sjis.csv", sjis);
        work_->writeSjis("Names.qrn", layoutLines("{氏名}"));
    }

    // Twelve rows on ten slots: two sheets, every name once in slot order, in either encoding.
    void everyRowOnceInSlotOrder_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("UTF-8") << "staff.csv";
        QTest::newRow("Shift_JIS") << "staff-sjis.csv";
    }
    void everyRowOnceInSlotOrder()
    {
        QFETCH(QString, table);
        const Run r = run({"--pdf", "cards.pdf", "--merge", table, "./Names.qrn"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QCOMPARE(pdfPageCount(pdf()), 2);
        const QList<QList<Placed>> words = wordsBySlot(pdf(), 2);
        QCOMPARE(words.size(), 2);
        QCOMPARE(slotsAndTexts(words[0]),
                 placed({{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}}));
        QCOMPARE(slotsAndTexts(words[1]), placed({{0, 11}, {1, 12}}));
    }

    // Rows 3 to 5, two cards of each, from slot 7: three cards on the first sheet, three on the
    // second from its first slot.
    void rowsCopiesAndStartSlot()
    {
        const Run r = run({"--pdf", "cards.pdf", "--merge", "staff.csv", "--rows", "3-5", "--copies-each", "2",
                           "--start-slot", "7", "./Names.qrn"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(pdfPageCount(pdf()), 2);
        const QList<QList<Placed>> words = wordsBySlot(pdf(), 2);
        QCOMPARE(words.size(), 2);
        QCOMPARE(slotsAndTexts(words[0]), placed({{7, 3}, {8, 3}, {9, 4}}));
        QCOMPARE(slotsAndTexts(words[1]), placed({{0, 4}, {1, 5}, {2, 5}}));
    }

    // The table the layout remembers, relative to its folder, prints without --merge: a field
    // amid literal text, and a right-aligned field placed by its own text's width, so that its
    // right edge stands alike on every card of a column whatever the name's length.
    void theRememberedTableAndAlignedStrings()
    {
        std::vector<std::string> lines = layoutLines("社員{氏名}様", "staff.csv");
        for (const char* l :
             {"文字列2上余白=20", "文字列2左余白=5", "文字列2文字サイズ=9", "文字列2フォント名=IPAGothic",
              "文字列2内容={氏名}", "文字列2位置揃え種別=2", "文字列2基準位置からの距離=5"}) {
            lines.push_back(l);
        }
        work_->writeSjis("Remembered.qrn", lines);
        const Run r = run({"--pdf", "cards.pdf", "--rows", "1-6", "./Remembered.qrn"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(pdfPageCount(pdf()), 1);
        const QList<QList<Placed>> words = wordsBySlot(pdf(), 1);
        QCOMPARE(words.size(), 1);
        QStringList texts;
        for (const Placed& w : words[0]) {
            texts << w.text;
        }
        QCOMPARE(texts, (QStringList{"社員山田太郎様", "山田太郎", "社員佐藤花子様", "佐藤花子", "社員鈴木一郎様",
                                     "鈴木一郎", "社員高橋美咲様", "高橋美咲", "社員田中健太様", "田中健太",
                                     "社員伊藤さくら様", "伊藤さくら"}));
        // 佐藤花子 (slot 1) and 伊藤さくら (slot 5) end at the same place, a card's width apart
        // from 山田太郎's (slot 0).
        const double right1 = words[0][3].right;
        const double right5 = words[0][11].right;
        QVERIFY2(std::abs(right1 - right5) < 0.3, qPrintable(QStringLiteral("%1 %2").arg(right1).arg(right5)));
        QVERIFY2(std::abs(right1 - words[0][1].right - 91) < 0.3, qPrintable(QString::number(words[0][1].right)));
    }

    // A table that cannot print: one message, exit status 1, and the old PDF as it was.
    void aBadTableWritesNoPdf_data()
    {
        QTest::addColumn<QString>("layoutText");
        QTest::addColumn<QString>("tableBytes");  // empty: a FIFO
        QTest::addColumn<QString>("message");
        QTest::newRow("a field the table lacks") << "{部署} {氏名}" << QString::fromStdString(tableText())
                                                 << "「部署」という列が差し込みファイルにありません";
        QTest::newRow("a quote never closed") << "{氏名}"
                                              << "氏名\r\n山田太郎\r\n\"佐藤\r\n花子\r\n"
                                              << "差し込みファイルの3行目の「\"」に、閉じる「\"」がありません。";
        QTest::newRow("bytes neither UTF-8 nor Shift_JIS") << "{氏名}" << QString::fromLatin1("氏名\r\n\xff\xfe\r\n")
                                                           << "UTF-8 でも Shift_JIS でもない文字があります。";
        QTest::newRow("a FIFO") << "{氏名}" << QString()
                                << "はふつうのファイルではないので、差し込みファイルに使えません。";
    }
    void aBadTableWritesNoPdf()
    {
        QFETCH(QString, layoutText);
        QFETCH(QString, tableBytes);
        QFETCH(QString, message);
        work_->writeSjis("Bad.qrn", layoutLines(layoutText.toStdString()));
        if (tableBytes.isEmpty()) {
            QCOMPARE(::mkfifo(work_->file("bad.csv").c_str(), 0600), 0);
        } else if (tableBytes.contains(QChar(0xff))) {
            work_->writeBytes("bad.csv", std::string("\xE6\xB0\x8F\xE5\x90\x8D\r\n\xff\xfe\r\n"));
        } else {
            work_->writeBytes("bad.csv", tableBytes.toStdString());
        }
        work_->writeBytes("cards.pdf", "the old file");
        const Run r = run({"--pdf", "cards.pdf", "--merge", "bad.csv", "./Bad.qrn"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(r.err.count('\n'), 1);
        QCOMPARE(work_->readBytes("cards.pdf"), std::string("the old file"));
    }

    // The options of a merged run that the command line refuses.
    void badMergeOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("--sheets with --merge") << QStringList{"--merge", "staff.csv", "--sheets", "2"} << 2
                                               << "--merge、--rows、--copies-each、--start-slot は --sheets";
        QTest::newRow("a range backwards")
            << QStringList{"--merge", "staff.csv", "--rows", "5-3"} << 2 << "--rows は 1 から始まる行の範囲";
        QTest::newRow("a range past the table")
            << QStringList{"--merge", "staff.csv", "--rows", "11-13"} << 1
            << "印刷する行を1から12までの範囲で、始め・終わりの順に入力してください。";
        QTest::newRow("no table for --rows")
            << QStringList{"--rows", "1-2"} << 1
            << "--rows、--copies-each、--start-slot は差し込みファイルのある印刷にだけ使えます";
    }
    void badMergeOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        const Run r = run(QStringList{"--pdf", "cards.pdf"} + args + QStringList{"./Names.qrn"});
        QCOMPARE(r.exitCode, status);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(!work_->exists("cards.pdf"));
    }
};

QTEST_GUILESS_MAIN(BatchMerge)
#include "test_batch_merge.moc"
