#pragma once
// One start of the program under Qt Test, in a fresh folder with the shipped data files, a
// settings file naming the layout "Card" and the profile "Mine", both with known values.

#include "core/base/sjis.h"
#include "core/base/textfile.h"
#include "core/base/units.h"
#include "core/layout/model.h"
#include "support/fake_platform.h"
#include "support/test_folder.h"
#include "widgets/shell/frmMain.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStringList>
#include <QtTest>

#include <memory>
#include <optional>

namespace pomelda {

// How Qt Test shows lengths in twips when a comparison fails.
inline char* toString(const TwipsPoint& p)
{
    return QTest::toString(QStringLiteral("(%1, %2)").arg(p.x).arg(p.y));
}
inline char* toString(const TwipsRect& r)
{
    return QTest::toString(QStringLiteral("(%1, %2) %3 x %4").arg(r.left).arg(r.top).arg(r.width).arg(r.height));
}

}  // namespace pomelda

namespace pomelda::test {

// The sheet lines of a 91 x 55 mm card, then the given item lines.
// The child of `w` of that object name and type; null when there is none.
template <class T = QWidget>
T* child(QWidget* w, const char* name)
{
    return w->findChild<T*>(QString::fromUtf8(name));
}

inline QStringList card(const QStringList& items)
{
    return QStringList{"上余白=10", "左余白=12.5", "ラベル幅=91", "ラベル高さ=55", "列数=2", "行数=5"} + items;
}

// A string item's lines, in ＭＳ ゴシック 10 pt unless the fields say otherwise.
inline QStringList str(int n, const QString& caption, const QStringList& fields)
{
    QStringList out{QStringLiteral("文字列%1内容=%2").arg(n).arg(caption),
                    QStringLiteral("文字列%1文字サイズ=10").arg(n),
                    QStringLiteral("文字列%1フォント名=ＭＳ ゴシック").arg(n)};
    for (const QString& f : fields) {
        out << QStringLiteral("文字列%1").arg(n) + f;
    }
    return out;
}

// A picture item's lines: its box in twips and its file.
inline QStringList pic(int n, const TwipsRect& r, const char* file)
{
    const QString k = QStringLiteral("画像%1").arg(n);
    return {k + QStringLiteral("左余白=%1").arg(r.left), k + QStringLiteral("上余白=%1").arg(r.top),
            k + QStringLiteral("幅=%1").arg(r.width), k + QStringLiteral("高さ=%1").arg(r.height),
            k + QStringLiteral("ファイル名=") + QLatin1String(file)};
}

// A line item's lines: its ends in twips, its thickness and, when given, its colour.
inline QStringList lin(int n, TwipsPoint a, TwipsPoint b, int width = 1, std::optional<int> color = std::nullopt)
{
    const QString k = QStringLiteral("直線%1").arg(n);
    QStringList out{k + QStringLiteral("X1=%1").arg(a.x), k + QStringLiteral("Y1=%1").arg(a.y),
                    k + QStringLiteral("X2=%1").arg(b.x), k + QStringLiteral("Y2=%1").arg(b.y),
                    k + QStringLiteral("太さ=%1").arg(width)};
    if (color) {
        out << k + QStringLiteral("色=%1").arg(*color);
    }
    return out;
}

// The twips of the middle of pixel (px, py) at 15 twips a pixel: what the core is handed for a
// pointer on that pixel. Places chosen this way come out exact.
inline TwipsPoint mid(int px, int py)
{
    return {(px + 0.5f) * 15, (py + 0.5f) * 15};
}

// The lines of a 91 x 55 mm card crowded with items, as many as the 16-bit counts allow: strings
// of the texts a card holds in varied faces, sizes and alignments, pictures all naming
// Msgbox02.ico, and lines, all of them over the card.
inline QStringList crowdedLayout(int strings, int pictures, int lines)
{
    static const char* const captions[] = {"株式会社サンプル工房", "山田 花子",
                                           "企画開発部　主任",     "〒100-0001 東京都千代田区千代田1-2-3",
                                           "TEL 03-1234-5678",     "E-mail: hanako.yamada@sample-kobo.example",
                                           "ｻﾝﾌﾟﾙ ｺｳﾎﾞｳ"};
    static const char* const faces[] = {"ＭＳ ゴシック", "ＭＳ 明朝", "ＭＳ Ｐゴシック", ""};
    QStringList out{"上余白=10", "左余白=12.5", "ラベル幅=91", "ラベル高さ=55", "列数=2", "行数=5"};
    out.reserve(6 + strings * 10 + pictures * 5 + lines * 6);
    for (int i = 0; i < strings; ++i) {
        const QString k = QStringLiteral("文字列%1").arg(i + 1);
        out << k + QStringLiteral("内容=%1 %2").arg(QString::fromUtf8(captions[i % 7])).arg(i + 1)
            << k + QStringLiteral("上余白=%1").arg((i * 7) % 500 / 10.0)
            << k + QStringLiteral("左余白=%1").arg((i * 13) % 600 / 10.0)
            << k + QStringLiteral("文字サイズ=%1").arg(7 + i % 10)
            << k + QStringLiteral("フォント名=%1").arg(QString::fromUtf8(faces[i % 4]))
            << k + (i % 3 == 0 ? QStringLiteral("太字=ON") : QStringLiteral("太字=OFF"))
            << k + (i % 5 == 0 ? QStringLiteral("斜体=ON") : QStringLiteral("斜体=OFF"))
            << k + QStringLiteral("色=%1").arg((i * 7919) % 0x1000000)
            << k + QStringLiteral("位置揃え種別=%1").arg(i % 4)
            << k + QStringLiteral("基準位置からの距離=%1").arg(i % 4 == 3 ? 0 : 5);
    }
    for (int i = 0; i < pictures; ++i) {
        const QString k = QStringLiteral("画像%1").arg(i + 1);
        const int side = 300 + (i % 6) * 100;
        out << k + QStringLiteral("上余白=%1").arg(150 + (i * 11) % 2200)
            << k + QStringLiteral("左余白=%1").arg(150 + (i * 17) % 4300) << k + QStringLiteral("高さ=%1").arg(side)
            << k + QStringLiteral("幅=%1").arg(side) << k + QStringLiteral("ファイル名=Msgbox02.ico");
    }
    for (int i = 0; i < lines; ++i) {
        const QString k = QStringLiteral("直線%1").arg(i + 1);
        const int x = 200 + (i * 19) % 4000;
        const int y = 200 + (i * 23) % 2900;
        out << k + QStringLiteral("X1=%1").arg(x) << k + QStringLiteral("Y1=%1").arg(y)
            << k + QStringLiteral("X2=%1").arg(x + 200 + i % 900)
            << k + QStringLiteral("Y2=%1").arg(y + (i % 3 - 1) * 150) << k + QStringLiteral("太さ=%1").arg(1 + i % 3)
            << k + QStringLiteral("色=%1").arg((i * 9973) % 0x1000000);
    }
    return out;
}

class Session {
public:
    Session()
    {
        st.ui = &ui;
        for (const char* name : {"Sample.qrn", "BJC-35v.Prn", "Msgbox02.ico"}) {
            const QString from = QStringLiteral(POMELDA_DATA_DIR "/") + QLatin1String(name);
            if (QFile::exists(from)) {
                QFile::copy(from, file(QLatin1String(name)));
            }
        }
        // Until the shipped files exist, small stand-ins of our own.
        if (!exists("Sample.qrn")) {
            write("Sample.qrn", {"上余白=10", "左余白=10", "ラベル幅=91", "ラベル高さ=55", "列数=2", "行数=5"});
        }
        if (!exists("BJC-35v.Prn")) {
            write("BJC-35v.Prn", {"上余白=0", "左余白=0"});
        }
        // A fourth line, which WriteX never writes, tells whether the file was rewritten.
        write("Quarn.hst", {"'DBG=ON", "Card", "Mine", "untouched"});
        write("Card.qrn", {"上余白=10", "左余白=12.5", "ラベル幅=91", "ラベル高さ=55", "列数=2", "行数=5",
                           "横方向ﾗﾍﾞﾙ間余白=3", "縦方向ﾗﾍﾞﾙ間余白=0.5"});
        write("Mine.Prn", {"上余白=1.5", "左余白=-1"});
    }
    ~Session()
    {
        w.reset();
        QDir::setCurrent(oldCwd);
    }

    QString file(const QString& name) const { return dir.filePath(name); }
    bool exists(const char* name) const { return QFile::exists(file(QLatin1String(name))); }
    void remove(const QString& name) { QFile::remove(file(name)); }

    // Writes UTF-8 lines as a Shift_JIS file with CR LF line ends.
    void write(const QString& name, const QStringList& lines)
    {
        std::string bytes;
        for (const QString& l : lines) {
            pomelda::utf8ToCp932(l.toStdString(), bytes);
            bytes += "\r\n";
        }
        QFile f(file(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    QStringList read(const QString& name) const
    {
        std::vector<std::string> lines;
        pomelda::readTextLines(file(name).toStdString(), lines);
        QStringList out;
        for (const auto& l : lines) {
            out << QString::fromStdString(l);
        }
        return out;
    }
    QByteArray bytes(const QString& name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    frmMain& start()
    {
        w = std::make_unique<frmMain>(st);
        loaded = w->load(dir.path());
        return *w;
    }

    template <class T = QWidget>
    T* find(const QString& name) const
    {
        return w->findChild<T*>(name);
    }
    QLineEdit* box(const char* name) const { return find<QLineEdit>(QLatin1String(name)); }

    QString oldCwd = QDir::currentPath();
    TestFolder folder;
    QDir dir{QString::fromStdString(folder.path())};
    pomelda::test::FakePlatform ui;
    pomelda::State st;
    std::unique_ptr<frmMain> w;
    bool loaded = false;
};

}  // namespace pomelda::test
