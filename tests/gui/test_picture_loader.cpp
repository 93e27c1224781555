// Picture files as a picture item names them: every format we read, the two kinds of failure
// the preview tells apart, and metafiles that are damaged or hostile.

#include "gui/fonts/fonts.h"
#include "gui/pictures/picture_loader.h"
#include "gui/pictures/wmf.h"
#include "picture_fixtures.h"
#include "support/test_folder.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QtTest>

#include <cstdint>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using pomelda::kMaxSvgBytes;
using pomelda::LoadedPicture;
using pomelda::loadPicture;
using pomelda::PictureLoad;
using pomelda::renderWmf;
using pomelda::test::gzip;
using pomelda::test::gzipRepeated;
using pomelda::test::hugePngHeader;
using pomelda::test::put16;
using pomelda::test::put32;
using pomelda::test::Wmf;

// Builds picture files byte by byte or with Qt's writers, passes them to loadPicture or renderWmf,
// and checks the status, error code, size and a few chosen pixels of the result. Most tests come
// in pairs: Qt Test runs the function ending in _data to fill a table of named rows, then runs its
// partner once for each row, which fetches the columns by name. Files go into one folder shared by
// all the tests, so a name used twice is overwritten. PictureLoad travels through those tables
// inside a QVariant, which is why it is declared as a metatype, at global scope as the macro
// demands.
Q_DECLARE_METATYPE(pomelda::PictureLoad)

namespace {

// "ＭＳ ゴシック" and "日本語" as a Japanese Windows writes them (code page 932).
const QByteArray kMsGothic("\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e");
// Three characters of two bytes each, so six bytes in all. Tests that space text byte by byte rely
// on that: a character is whole only when both of its bytes have been joined.
const QByteArray kNihongo("\x93\xfa\x96\x7b\x8c\xea");
// The character set byte of a font record. Wmf::font shifts it into the high byte of its word, so
// it has to stay within 0 to 255.
constexpr int kShiftJisCharset = 128;

// The card logo: 2 x 1 inch, a red box in the top-left quarter, a thick blue rule near the
// bottom, and 日本語 in ＭＳ ゴシック at the top right.
Wmf logo(bool placeable)
{
    Wmf w;
    // The placeable header is what gives the picture a size of its own: 2880 units at 1440 to the
    // inch make 2 inches, or 192 pixels at 96 to the inch. Without it only the proportions of the
    // window are known.
    if (placeable) {
        w.placeable(0, 0, 2880, 1440, 1440);
    }
    // Objects are numbered in the order they are made, and select takes that number: null pen 0,
    // red brush 1, blue pen 2, font 3. Adding an object in the middle shifts the later numbers.
    // With 15 units to a pixel the red box covers 96 x 48 pixels, and the rule is 4 pixels thick
    // around y = 86.7.
    w.window(0, 0, 2880, 1440)
        .nullPen()
        .select(0)
        .brush(Qt::red)
        .select(1)
        .rectangle(0, 0, 1440, 720)
        .pen(60, Qt::blue)
        .select(2)
        .line(0, 1300, 2880, 1300)
        .font(360, kShiftJisCharset, kMsGothic)
        .select(3)
        .transparentText()
        .textOut(1600, 100, kNihongo)
        .eof();
    return w;
}

// Alpha is compared like the three colours, so a transparent pixel does not pass for a black one.
// The tolerance applies to each channel by itself: 0 asks for the exact colour, 40 lets 255 come
// back as 215 after lossy coding.
bool near(QRgb a, QColor b, int tolerance)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance && std::abs(qAlpha(a) - b.alpha()) <= tolerance;
}

// Used for the failure messages, since QVERIFY2 by itself would not show which colour was found.
QString describe(QRgb c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).arg(qAlpha(c));
}

// Pixels darker than mid-grey and mostly opaque: ink of black text.
int darkPixels(const QImage& img, const QRect& area)
{
    int n = 0;
    // The area is clipped to the image first, because pixel() must not be asked for a point
    // outside it. An area wholly outside gives an empty rectangle, the loops do not run, and the
    // count is 0.
    const QRect r = area & img.rect();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = img.pixel(x, y);
            // A fully transparent pixel can have colour values of 0 and would pass for black by
            // its grey value alone, so the alpha test is needed as well.
            if (qAlpha(c) > 128 && qGray(c) < 128) {
                ++n;
            }
        }
    }
    return n;
}

// The smallest rectangle around the mostly opaque pixels, whatever their colour. That is the ink
// of a text only when its background is transparent, so metafiles measured here have to ask for
// transparent text.
QRect inkBox(const QImage& img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (qAlpha(img.pixel(x, y)) > 128) {
                // Uniting with the null rectangle that box starts as gives the other rectangle, so
                // the first ink pixel sets the box and later ones widen it. With no ink the box
                // stays empty, which callers have to check for.
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// Red on the left half, blue on the right. In a 40-pixel width the border lies at x = 20, so
// probes at x = 5 and x = 35 are well clear of it, and a mirrored picture would fail.
QImage twoColourImage(QSize size, QImage::Format format = QImage::Format_RGB32)
{
    QImage img(size, format);
    img.fill(Qt::blue);
    QPainter p(&img);
    p.fillRect(QRect(0, 0, size.width() / 2, size.height()), Qt::red);
    return img;
}

// Ten pixels square, the size at which the SVG tests place it, so it is drawn without scaling and
// can be compared with a tolerance of 0.
QImage blueSquare()
{
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::blue);
    return img;
}

// Encodes in memory with the named Qt writer. A failure only leaves a warning and returns what was
// written so far, so the fault shows up in the test that uses the bytes.
QByteArray encoded(const QImage& img, const char* format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, format);
    if (!writer.write(img)) {
        qWarning() << "cannot write" << format << writer.errorString();
    }
    return bytes;
}

// A 2 x 2 GIF (red, green / blue, white) with LZW codes kept at three bits by clear codes:
// Qt has no GIF writer.
QByteArray tinyGif()
{
    QByteArray g("GIF89a");
    put16(g, 2);
    put16(g, 2);
    // The top bit of 0x81 announces a global palette, and its low three bits, here 1, give its
    // size as 2 to the power 1 + 1, so 4 entries. The twelve bytes of colour that follow must
    // match that count.
    g.append('\x81').append('\0').append('\0');
    g.append(QByteArray::fromHex("FF000000FF000000FFFFFFFF"));
    g.append('\x2C');
    put16(g, 0);
    put16(g, 0);
    put16(g, 2);
    put16(g, 2);
    g.append('\0');
    // A minimum code size of 2 makes 0 to 3 the palette indices, 4 the clear code and 5 the end
    // code, each written in 3 bits at first.
    g.append('\x02');
    QByteArray data;
    uint32_t acc = 0;
    int bits = 0;
    // The clear code in the middle empties the decoder's table before it grows enough to need
    // 4-bit codes. Seven codes of 3 bits are 21 bits, which pack into the three bytes 44 A8 15
    // (hexadecimal).
    for (int code : {4, 0, 1, 4, 2, 3, 5}) {
        acc |= uint32_t(code) << bits;
        bits += 3;
        // Codes are packed from the low bit up. After 4, 0, 1 the accumulator holds 68 in 9 bits:
        // the byte 0x44 goes out and one bit stays for the next code to join.
        while (bits >= 8) {
            data.append(static_cast<char>(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    }
    // The last 5 of the 21 bits do not fill a byte. Without this step the end code would be lost.
    if (bits > 0) {
        data.append(static_cast<char>(acc & 0xFF));
    }
    // The data form one block led by its length, here 3, and the zero after it says that no more
    // blocks follow. One length byte limits this way of writing to 255 bytes of data.
    g.append(static_cast<char>(data.size())).append(data).append('\0');
    g.append('\x3B');
    return g;
}

// Joins single-image icons into one icon file with several sizes.
QByteArray multiIcon(const QList<QImage>& images)
{
    QList<QByteArray> entries;
    QList<QByteArray> datas;
    for (const QImage& img : images) {
        // An icon file of one image is a 6-byte header, one 16-byte directory entry, then the
        // image data from byte 22 on. Splitting it there gives the two parts that the joined file
        // needs.
        const QByteArray one = encoded(img, "ico");
        entries << one.mid(6, 16);
        datas << one.mid(22);
    }
    QByteArray out;
    put16(out, 0);
    put16(out, 1);
    put16(out, static_cast<int>(images.size()));
    // The data start after the header and all the directory entries: for three images at 6 + 3 *
    // 16 = 54. From there each offset is the one before plus the length of the data before it.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (int i = 0; i < entries.size(); ++i) {
        // The first 12 bytes of an entry, its dimensions, depth and data length, hold in the
        // joined file too. The last 4 are the offset, which was right only for the single-image
        // file and is replaced.
        QByteArray e = entries[i].left(12);
        put32(e, offset);
        out.append(e);
        offset += static_cast<uint32_t>(datas[i].size());
    }
    for (const QByteArray& d : datas) {
        out.append(d);
    }
    return out;
}

// A 2 x 2 24-bit DIB: top row red, green; bottom row blue, white.
QByteArray tinyDib()
{
    QByteArray d;
    // The header is 40 bytes long, and a 24-bit bitmap has no palette, so the pixels begin at byte
    // 40. Tests that damage or shorten this bitmap count on these places: the width at byte 4, the
    // bits per pixel at byte 14.
    put32(d, 40);
    put32(d, 2);
    put32(d, 2);
    put16(d, 1);
    put16(d, 24);
    for (int i = 0; i < 6; ++i) {
        put32(d, 0);
    }
    // Bottom-up rows of BGR, padded to four bytes.
    d.append(QByteArray::fromHex("FF0000FFFFFF0000"));
    // The top row comes last in the file. Two pixels take 6 bytes, and the two zeros fill the row
    // up to 8, for 56 bytes in all.
    d.append(QByteArray::fromHex("0000FF00FF000000"));
    return d;
}

// The same picture run-length encoded (8 bits): a palette of red and green, bottom row green,
// top row red.
QByteArray tinyRleDib()
{
    QByteArray d;
    put32(d, 40);
    put32(d, 2);
    put32(d, 2);
    put16(d, 1);
    put16(d, 8);
    // Compression 1 marks 8-bit run-length data. The decoder then reads runs and escape codes in
    // place of plain rows.
    put32(d, 1);
    put32(d, 0);
    put32(d, 0);
    put32(d, 0);
    // Two colours used, so the palette is two entries of 4 bytes rather than the full 256. The
    // pixel data begin right after them, and a wrong count would shift where they are read.
    put32(d, 2);
    put32(d, 0);
    d.append(QByteArray::fromHex("0000FF0000FF0000"));
    // Pairs of a run length and a palette index: two pixels of index 1 (green), end of line, two
    // pixels of index 0 (red), end of bitmap. Rows run from the bottom up, so the green one is the
    // lower.
    d.append(QByteArray::fromHex("0201"
                                 "0000"
                                 "0200"
                                 "0001"));
    return d;
}

// Deterministic, so that a failure can be replayed.
class Random {
public:
    // A state of 0 would stay 0 through every shift and exclusive or, and next() would return
    // nothing else, so a seed of 0 becomes 1.
    explicit Random(uint32_t seed) : s_(seed ? seed : 1) {}
    // Advances the state by three shifts, each mixed in with exclusive or. Each step can be
    // undone, so a state other than 0 never turns into 0.
    uint32_t next()
    {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    // A number from 0 to n - 1; n has to be above 0, as the remainder of a division by 0 is
    // undefined. The remainder is taken unsigned, so the result cannot be negative.
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }

private:
    uint32_t s_;
};

}  // namespace

// Private slots are what Qt Test runs, in the order they are declared, with initTestCase before
// the rest. A check that fails returns from its function at once, so lines after it can rely on
// what it checked, but anything to be restored has to be restored before the first check.
class TestPictureLoader : public QObject {
    Q_OBJECT

private:
    // One folder for the whole run, and what one test writes stays there for the next. The name
    // gone.png must not be used for a real file: a dangling link points to it, and one SVG names
    // it as an image that does not exist.
    pomelda::test::TestFolder dir_;

    QString filePath(const QString& name) const { return QString::fromStdString(dir_.file(name.toStdString())); }

    // Writes a fixture and returns its full path. An existing file of that name is replaced, but a
    // missing folder is not created, so a name such as svgs/self.svg needs its folder made first.
    // A short or failed write ends the run, because later results would say nothing about the
    // loader.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            qFatal("cannot write fixture %s", qPrintable(path));
        }
        return path;
    }

    // A load with what it cost: its time, and how far the process's peak memory grew.
    struct MeasuredLoad {
        LoadedPicture pic;
        qint64 ms = 0;
        // The growth of a high-water mark, not the memory in use. It cannot be negative, and it
        // reads 0 when an earlier test already drove the peak higher than this load does.
        long grownMb = 0;
    };
    // Takes the process's usage just before and just after a single loadPicture. The fixture must
    // already be written, which holds because the caller passes its path, so building it adds
    // nothing to the time.
    static MeasuredLoad measuredLoad(const QString& path)
    {
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        QElapsedTimer clock;
        clock.start();
        MeasuredLoad m;
        m.pic = loadPicture(path);
        m.ms = clock.elapsed();
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        // The division drops the remainder, so growth below one megabyte counts as 0. The limits
        // it is compared with are tens or hundreds of megabytes.
        m.grownMb = (after.ru_maxrss - before.ru_maxrss) / 1024;  // ru_maxrss is in kilobytes
        return m;
    }

private slots:
    void initTestCase()
    {
        // Every fixture path is built on this folder, so the run stops here if there is none.
        QVERIFY(!dir_.path().empty());
        // What the program registers at start-up: the Windows face names point at IPA faces.
        pomelda::installJapaneseFonts();
    }

    // Each row gives a file name, its bytes, the size expected, and one pixel with its colour and
    // tolerance. The values in a row must follow the order and types of the columns. Lossless
    // formats use a tolerance of 0.
    void loadsEachFormat_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("probe");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("tolerance");

        const QImage photo = twoColourImage(QSize(40, 30));
        QTest::newRow("bmp") << "a.bmp" << encoded(photo, "bmp") << QSize(40, 30) << QPoint(5, 5) << QColor(Qt::red)
                             << 0;
        QTest::newRow("png") << "a.png" << encoded(photo, "png") << QSize(40, 30) << QPoint(35, 5) << QColor(Qt::blue)
                             << 0;
        // The name claims JPEG while the bytes are PNG, so the row passes only if the content
        // decides which decoder is used.
        QTest::newRow("png under a .jpg name")
            << "b.jpg" << encoded(photo, "png") << QSize(40, 30) << QPoint(35, 5) << QColor(Qt::blue) << 0;
        // The probe lies in the middle of the red half, away from the colour border at x = 20,
        // where JPEG blurs the most.
        QTest::newRow("jpeg") << "a.jpg" << encoded(photo, "jpeg") << QSize(40, 30) << QPoint(8, 15) << QColor(Qt::red)
                              << 40;
        QTest::newRow("gif") << "a.gif" << tinyGif() << QSize(2, 2) << QPoint(1, 0) << QColor(Qt::green) << 0;
        QTest::newRow("gif, last pixel") << "b.gif" << tinyGif() << QSize(2, 2) << QPoint(1, 1) << QColor(Qt::white)
                                         << 0;
        QTest::newRow("ico") << "a.ico" << encoded(twoColourImage(QSize(32, 32), QImage::Format_ARGB32), "ico")
                             << QSize(32, 32) << QPoint(4, 4) << QColor(Qt::red) << 0;
        // These formats come from optional Qt plugins. Where there is no writer for one, no bytes
        // could be made, so its row is left out instead of failing.
        for (const char* extra : {"tiff", "webp"}) {
            if (QImageWriter::supportedImageFormats().contains(extra)) {
                QTest::newRow(extra) << QStringLiteral("a.%1").arg(QLatin1String(extra)) << encoded(photo, extra)
                                     << QSize(40, 30) << QPoint(35, 5) << QColor(Qt::blue) << 40;
            }
        }
        const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='60'>"
                               "<rect x='0' y='0' width='60' height='60' fill='#ff0000'/></svg>";
        QTest::newRow("svg") << "a.svg" << svg << QSize(120, 60) << QPoint(30, 30) << QColor(Qt::red) << 0;
        QTest::newRow("svgz") << "a.svgz" << pomelda::test::gzip(svg) << QSize(120, 60) << QPoint(30, 30)
                              << QColor(Qt::red) << 0;
        // The red square ends at x = 60, so x = 90 has to be transparent: the drawing must not be
        // laid on a white ground.
        QTest::newRow("svg, outside its drawing")
            << "b.svg" << svg << QSize(120, 60) << QPoint(90, 30) << QColor(Qt::transparent) << 0;
        QTest::newRow("svg sized by its view box")
            << "c.svg"
            << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 50 25'>"
                          "<rect width='25' height='25' fill='#0000ff'/></svg>")
            << QSize(50, 25) << QPoint(10, 10) << QColor(Qt::blue) << 0;

        // 2 x 1 inch at 96 pixels an inch; the red box fills the top-left quarter.
        const QByteArray wmf = logo(true).bytes();
        // The box spans 1440 x 720 units, 96 x 48 pixels, so (40, 20) lies well inside it.
        QTest::newRow("wmf, placeable") << "a.wmf" << wmf << QSize(192, 96) << QPoint(40, 20) << QColor(Qt::red) << 0;
        // The rule's centre is at 1300 / 15 = 86.7 pixels and it is 4 pixels thick, about 84.7 to
        // 88.7. Row 86 is covered entirely, so no smoothing tints the blue.
        QTest::newRow("wmf, the rule") << "b.wmf" << wmf << QSize(192, 96) << QPoint(60, 86) << QColor(Qt::blue) << 0;
        // Row 60 is below the red box, which ends at 48, and above the rule, which starts near 85.
        QTest::newRow("wmf, nothing drawn")
            << "c.wmf" << wmf << QSize(192, 96) << QPoint(60, 60) << QColor(Qt::transparent) << 0;
        // The box ends at x = 96 and the text begins near x = 107, so x = 100 falls in the gap. A
        // box drawn too wide would show here.
        QTest::newRow("wmf, red box ends mid-width")
            << "d.wmf" << wmf << QSize(192, 96) << QPoint(100, 20) << QColor(Qt::transparent) << 0;
        // No size of its own: drawn with the window's proportions, large enough to stretch.
        QTest::newRow("wmf, plain") << "e.wmf" << logo(false).bytes() << QSize(256, 128) << QPoint(60, 30)
                                    << QColor(Qt::red) << 0;
        // Map mode 8 leaves the meaning of a unit open, so the window's 1440 units give no
        // physical size. The row expects a 1024-pixel square, four times as wide as the plain
        // logo, whose record stream sets no map mode. The red box fills the top-left 512 pixels.
        Wmf anisotropic;
        anisotropic.rec(0x0103, {8})
            .window(0, 0, 1440, 1440)
            .nullPen()
            .select(0)
            .brush(Qt::red)
            .select(1)
            .rectangle(0, 0, 720, 720)
            .eof();
        QTest::newRow("wmf, plain, in arbitrary units")
            << "g.wmf" << anisotropic.bytes() << QSize(1024, 1024) << QPoint(256, 256) << QColor(Qt::red) << 0;
        QTest::newRow("wmf under a .bmp name")
            << "f.bmp" << wmf << QSize(192, 96) << QPoint(40, 20) << QColor(Qt::red) << 0;
    }

    void loadsEachFormat()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QFETCH(QPoint, probe);
        QFETCH(QColor, colour);
        QFETCH(int, tolerance);

        const LoadedPicture pic = loadPicture(write(name, bytes));
        QCOMPARE(pic.status, PictureLoad::Ok);
        QCOMPARE(pic.errorCode, 0);
        // The size is checked before the pixel is read, which also guarantees that the probe lies
        // inside the image.
        QCOMPARE(pic.image.size(), size);
        const QRgb got = pic.image.pixel(probe);
        QVERIFY2(near(got, colour, tolerance), qPrintable(describe(got)));
    }

    void iconGivesItsLargestImage()
    {
        QImage green(48, 48, QImage::Format_ARGB32);
        green.fill(Qt::green);
        // The 48-pixel image stands between the smaller two, so neither taking the first nor
        // taking the last one would pass. It is also the only green one, so its content is checked
        // along with its size.
        const QByteArray withGreen = multiIcon({twoColourImage(QSize(16, 16), QImage::Format_ARGB32), green,
                                                twoColourImage(QSize(32, 32), QImage::Format_ARGB32)});
        const LoadedPicture pic = loadPicture(write("sizes.ico", withGreen));
        QCOMPARE(pic.status, PictureLoad::Ok);
        QCOMPARE(pic.image.size(), QSize(48, 48));
        QVERIFY(near(pic.image.pixel(24, 24), Qt::green, 0));
    }

    // The files are made here, once, before the rows run. The rows pair NotFound with code 53, for
    // paths where nothing can be reached, and Unreadable with 481, for something that exists but
    // gives no picture.
    void failures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<PictureLoad>("status");
        QTest::addColumn<int>("errorCode");

        const QByteArray png = encoded(twoColourImage(QSize(64, 64)), "png");
        write("text.bmp", "This is not a picture.\r\n");
        write("empty.png", QByteArray());
        // Half of a valid PNG: the signature and header are intact, so the damage shows only while
        // the pixels are decoded. A partly decoded picture must not count as a success.
        write("truncated.png", png.left(png.size() / 2));
        write("huge.png", hugePngHeader());
        // The six bytes are a believable start of a plain metafile header: type 1, a header of 9
        // words, version 0x0300. The format is recognised, and the refusal has to come from what
        // follows.
        write("not-a-wmf.wmf", QByteArray("\x01\x00\x09\x00\x00\x03", 6) + QByteArray(40, '\xff'));
        const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'/>";
        // A gzip file ends in 8 bytes of checksum and length. Dropping 12 removes those and the
        // last 4 bytes of the compressed data too.
        write("cut.svgz", gzip(svg).chopped(12));
        // The gzip header is 10 bytes long here, as no file name is stored, so byte 12 lies inside
        // the compressed data and the header still looks right.
        write("damaged.svgz", gzip(svg).replace(12, 4, "\xff\xff\xff\xff"));
        // The PNG inside is valid, and so is its compression. The row says that gzip is accepted
        // around SVG text, not around other pictures.
        write("png.gz", gzip(png));
        write("gzip-in-gzip.svgz", gzip(gzip(svg)));
        QDir(QString::fromStdString(dir_.path())).mkdir("folder.png");
        // Makes dangling.png a link to gone.png, which does not exist. The link itself is there,
        // so a loader has to follow it to find that the file is missing.
        QFile::link(filePath("gone.png"), filePath("dangling.png"));

        QTest::newRow("missing file") << "missing.png" << PictureLoad::NotFound << 53;
        QTest::newRow("missing folder") << "nowhere/logo.png" << PictureLoad::NotFound << 53;
        QTest::newRow("link to a missing file") << "dangling.png" << PictureLoad::NotFound << 53;
        QTest::newRow("folder") << "folder.png" << PictureLoad::Unreadable << 481;
        QTest::newRow("text named .bmp") << "text.bmp" << PictureLoad::Unreadable << 481;
        QTest::newRow("empty file") << "empty.png" << PictureLoad::Unreadable << 481;
        QTest::newRow("truncated png") << "truncated.png" << PictureLoad::Unreadable << 481;
        QTest::newRow("png header of 100000 x 100000") << "huge.png" << PictureLoad::Unreadable << 481;
        QTest::newRow("svgz cut short") << "cut.svgz" << PictureLoad::Unreadable << 481;
        QTest::newRow("svgz damaged") << "damaged.svgz" << PictureLoad::Unreadable << 481;
        QTest::newRow("gzip of a png") << "png.gz" << PictureLoad::Unreadable << 481;
        QTest::newRow("svgz compressed twice") << "gzip-in-gzip.svgz" << PictureLoad::Unreadable << 481;
        QTest::newRow("metafile header, garbage after") << "not-a-wmf.wmf" << PictureLoad::Unreadable << 481;
        QTest::newRow("device") << "/dev/null" << PictureLoad::Unreadable << 481;
    }

    void failures()
    {
        QFETCH(QString, name);
        QFETCH(PictureLoad, status);
        QFETCH(int, errorCode);

        // A name that starts with a slash is used as it is, so that a row can name a device
        // outside the test folder.
        const LoadedPicture pic = loadPicture(name.startsWith('/') ? name : filePath(name));
        QCOMPARE(pic.status, status);
        QCOMPARE(pic.errorCode, errorCode);
        QVERIFY(pic.image.isNull());
    }

    void fifoIsNeverOpened()
    {
        const QString path = filePath("pipe.bmp");
        // mkfifo fails if the path already exists, so the check also shows that the test is
        // working on a real FIFO and not on a leftover file.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        QElapsedTimer clock;
        clock.start();
        // Opening a FIFO for reading blocks until a writer comes: this would hang.
        const LoadedPicture pic = loadPicture(path);
        QCOMPARE(pic.status, PictureLoad::Unreadable);
        QCOMPARE(pic.errorCode, 481);
        QVERIFY(clock.elapsed() < 5000);
    }

    // SVG text is limited to kMaxSvgBytes, counted after inflating a compressed one.
    void svgTextLimit_data()
    {
        QTest::addColumn<bool>("compressed");
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<PictureLoad>("status");

        // Four rows: plain and compressed, each at the limit and one byte past it. Together they
        // fix the limit as inclusive, and as the same for both kinds.
        for (bool compressed : {false, true}) {
            const char* kind = compressed ? "svgz" : "svg";
            QTest::addRow("%s at the limit", kind) << compressed << kMaxSvgBytes << PictureLoad::Ok;
            QTest::addRow("%s one byte past it", kind) << compressed << kMaxSvgBytes + 1 << PictureLoad::Unreadable;
        }
    }

    void svgTextLimit()
    {
        QFETCH(bool, compressed);
        QFETCH(qsizetype, size);
        QFETCH(PictureLoad, status);

        // A green square, then a comment that pads the text to `size` bytes.
        QByteArray head = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                          "<rect width='10' height='10' fill='#00ff00'/><!--";
        const QByteArray tail = "--></svg>";
        const QByteArray body(1024 * 1024, ' ');
        // Worked out from the head before it is padded, so head, padding and tail add up to
        // exactly the size asked for. Padding the head first would make the text too long.
        const qsizetype pad = size - head.size() - tail.size();
        // What does not fill a whole megabyte goes into the head, and the rest is whole copies of
        // the body. Padding of 2.5 MB puts half a megabyte here and leaves two copies.
        head.append(QByteArray(pad % body.size(), ' '));
        const int repeats = static_cast<int>(pad / body.size());
        QByteArray bytes;
        if (compressed) {
            bytes = gzipRepeated(head, body, repeats, tail);
        } else {
            bytes = head;
            bytes.reserve(size);
            for (int i = 0; i < repeats; ++i) {
                bytes.append(body);
            }
            bytes.append(tail);
            QCOMPARE(bytes.size(), size);
        }
        const LoadedPicture pic = loadPicture(write(compressed ? "limit.svgz" : "limit.svg", bytes));
        QCOMPARE(pic.status, status);
        // A refused picture has a null image, so the pixel is read only when the load succeeded.
        if (status == PictureLoad::Ok) {
            QVERIFY(near(pic.image.pixel(5, 5), Qt::green, 0));
        }
    }

    // Qt draws an SVG without a way to stop it: more elements than any card picture has are
    // refused before drawing, so a small file of a million shapes cannot freeze the program.
    void svgElementLimit_data()
    {
        // The column type has to be the same as the type fetched in the test, so the limit plus
        // one is kept as qsizetype.
        QTest::addColumn<qsizetype>("elements");
        QTest::addColumn<PictureLoad>("status");
        QTest::newRow("at the limit") << pomelda::kMaxSvgElements << PictureLoad::Ok;
        QTest::newRow("one past it") << pomelda::kMaxSvgElements + 1 << PictureLoad::Unreadable;
    }

    void svgElementLimit()
    {
        QFETCH(qsizetype, elements);
        QFETCH(PictureLoad, status);
        // The <svg> element and green squares.
        const QByteArray head = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>";
        const QByteArray square = "<rect width='10' height='10' fill='#00ff00'/>";
        // The root element counts too, so there is one square fewer than the number of elements.
        // Compressing the repeated squares keeps the file small, and its size therefore gives no
        // hint of the count.
        const QByteArray bomb = gzipRepeated(head, square, static_cast<int>(elements - 1), "</svg>");
        // Started after the compressed file has been built, so that time is not held against the
        // loader.
        QElapsedTimer clock;
        clock.start();
        const LoadedPicture pic = loadPicture(write("many.svgz", bomb));
        QCOMPARE(pic.status, status);
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    }

    // 2 MB of gzip that inflate to 2 GB of SVG: inflating stops at the limit, so the refusal
    // takes a moment and little memory.
    void compressedSvgBombIsRefusedQuickly()
    {
        // 2048 copies of one megabyte of spaces. The text is well-formed SVG, so the amount of it
        // is the only ground for refusing it.
        const QByteArray bomb = gzipRepeated("<svg xmlns='http://www.w3.org/2000/svg' width='9' height='9'>",
                                             QByteArray(1024 * 1024, ' '), 2048, "</svg>");
        // Checks the fixture itself: if the repeated blocks stopped compressing well, the test
        // would no longer show a small file that asks for much.
        QVERIFY2(bomb.size() < 3 * 1024 * 1024, qPrintable(QString::number(bomb.size())));
        const QString path = write("bomb.svgz", bomb);

        const MeasuredLoad m = measuredLoad(path);
        QCOMPARE(m.pic.status, PictureLoad::Unreadable);
        QCOMPARE(m.pic.errorCode, 481);
        QVERIFY2(m.ms < 5000, qPrintable(QStringLiteral("%1 ms").arg(m.ms)));
        // The peak may only have grown by a few times the limit.
        QVERIFY2(m.grownMb < 4 * kMaxSvgBytes / (1024 * 1024), qPrintable(QStringLiteral("%1 MB more").arg(m.grownMb)));
    }

    // SVG that pulls in more work than its size shows: entities, <use> and embedded images.
    // Each is refused (or the part that reaches outside left out) before Qt's renderer, which
    // cannot be stopped once it draws, sees it; quickly and without the memory it asks for.
    void svgWorkIsBounded_data()
    {
        // The columns left and right give the colours expected in the two halves of the picture.
        // Rows that are refused put transparent there, and the test does not look at it.
        QTest::addColumn<QByteArray>("svg");
        QTest::addColumn<PictureLoad>("status");
        // The colour at (5, 5) of a 20 x 10 picture, and at (15, 5), when it is drawn.
        QTest::addColumn<QColor>("left");
        QTest::addColumn<QColor>("right");

        const QByteArray open = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
                                " width='20' height='10'>";
        const QByteArray red = "<rect width='10' height='10' fill='#ff0000'/>";
        const QColor none = Qt::transparent;
        // A red square on the left and the image under test on the right. If the image is left
        // out, the left half stays red and the right half transparent, which tells it apart from a
        // picture refused as a whole.
        auto image = [&](const QByteArray& href) {
            return open + red + "<image x='10' width='10' height='10' xlink:href='" + href + "'/></svg>";
        };

        QByteArray laughs = "<!DOCTYPE svg [<!ENTITY a0 'laugh'>";
        // Each entity names the one before it ten times, so a9 stands for a thousand million
        // copies of a five-letter word, about 5 GB, from a text of well under a kilobyte.
        for (int i = 1; i < 10; ++i) {
            laughs += "<!ENTITY a" + QByteArray::number(i) + " '" +
                      QByteArray("&a" + QByteArray::number(i - 1) + ";").repeated(10) + "'>";
        }
        laughs += "]>" + open + "<text>&a9;</text></svg>";
        QTest::newRow("entities nested nine deep") << laughs << PictureLoad::Unreadable << none << none;
        // No nesting here, so a limit on depth alone would not help: 20000 uses of 4000 characters
        // make 80 million characters from about 100 KB of text.
        QTest::newRow("one large entity, many times")
            << "<!DOCTYPE svg [<!ENTITY big '" + QByteArray(4000, 'x') + "'>]>" + open + "<text>" +
                   QByteArray("&big;").repeated(20000) + "</text></svg>"
            << PictureLoad::Unreadable << none << none;
        // The text stays modest but the shapes do not: 80 squares in the entity, named 700 times,
        // make 56000. The entity's value stands in double quotes because the squares' attributes
        // use single ones.
        QTest::newRow("an entity that holds shapes") << "<!DOCTYPE svg [<!ENTITY r \"" + red.repeated(80) + "\">]>" +
                                                            open + QByteArray("&r;").repeated(700) + "</svg>"
                                                     << PictureLoad::Unreadable << none << none;
        // Expanding this one would have no end, so the row passes only if the reference to itself
        // is caught.
        QTest::newRow("an entity that names itself")
            << "<!DOCTYPE svg [<!ENTITY a 'x&a;'>]>" + open + "<text>&a;</text></svg>" << PictureLoad::Unreadable
            << none << none;
        // As drawing programs write them: names of namespaces, used a few times.
        QTest::newRow("small entities are expanded")
            << "<!DOCTYPE svg [<!ENTITY fill 'fill=\"#ff0000\"'><!ENTITY c '#0000ff'>]>" + open +
                   "<rect width='10' height='10' fill='&c;'/><rect x='10' width='10' height='10' fill='&c;'/></svg>"
            << PictureLoad::Ok << QColor(Qt::blue) << QColor(Qt::blue);

        // The root's namespace is itself given by an entity. Left unexpanded, the root would not
        // be recognised as SVG, so the row also shows that attribute values are expanded.
        QTest::newRow("the SVG 1.1 document type, with the entities a drawing program writes")
            << "<?xml version='1.0'?><!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN' "
               "'http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd' [<!ENTITY ns_svg 'http://www.w3.org/2000/svg'>]>"
               "<svg xmlns='&ns_svg;' width='20' height='10'><!-- a note -->" +
                   red + "</svg>"
            << PictureLoad::Ok << QColor(Qt::red) << none;
        // Ten shapes, shown ten times by each of six levels of <use>: a million shapes.
        QByteArray uses = open + "<defs><g id='u0'>" + red.repeated(10) + "</g>";
        // Each group holds ten uses of the group before it, so u1 shows 100 squares, u2 1000 and
        // u6 ten million. The file grows by one short line of text a level while the drawing grows
        // tenfold.
        for (int i = 1; i <= 6; ++i) {
            uses += "<g id='u" + QByteArray::number(i) + "'>" +
                    QByteArray("<use xlink:href='#u" + QByteArray::number(i - 1) + "'/>").repeated(10) + "</g>";
        }
        QTest::newRow("use of use of use")
            << uses + "</defs><use xlink:href='#u6'/></svg>" << PictureLoad::Unreadable << none << none;
        // The group contains a use of itself, so following the references would go round for ever.
        // The whole picture is refused, not just the use.
        QTest::newRow("a use that shows its own group")
            << open + "<g id='loop'>" + red + "<use xlink:href='#loop'/></g></svg>" << PictureLoad::Unreadable << none
            << none;
        // A reference may come before its target. The blue square on the right shows that such a
        // use is drawn and not taken for a missing or circular one.
        QTest::newRow("a use shown before its shape is defined")
            << open + "<use x='10' xlink:href='#later'/><defs>" +
                   "<rect id='later' width='10' height='10' fill='#0000ff'/></defs>" + red + "</svg>"
            << PictureLoad::Ok << QColor(Qt::red) << QColor(Qt::blue);

        const QByteArray blue = encoded(blueSquare(), "png");
        QTest::newRow("an image inline") << image("data:image/png;base64," + blue.toBase64()) << PictureLoad::Ok
                                         << QColor(Qt::red) << QColor(Qt::blue);
        QByteArray lines = blue.toBase64();
        // The step is 61 because the line break just inserted takes a place too: breaks at 60,
        // 121, 182 and so on leave lines of 60 characters. The size is read anew in each round, as
        // the text grows.
        for (qsizetype at = 60; at < lines.size(); at += 61) {
            lines.insert(at, '\n');
        }
        QTest::newRow("an image inline, its data in lines")
            << image("data:image/png;base64,\n" + lines) << PictureLoad::Ok << QColor(Qt::red) << QColor(Qt::blue);
        // What a header claims is what decoding it would cost.
        QTest::newRow("an inline image of 9000 x 9000")
            << image("data:image/png;base64," + hugePngHeader(9000).toBase64()) << PictureLoad::Unreadable << none
            << none;
        // 20000 pixels is twice the 10000 that the tests below expect as the longest side of a
        // picture.
        QTest::newRow("an inline image wider than any picture")
            << image("data:image/png;base64," + hugePngHeader(20000).toBase64()) << PictureLoad::Unreadable << none
            << none;
        // Each of the three would decode to 5000 * 5000 * 4 bytes, 100 MB, which makes 300 MB
        // together. The row asks for the sum to be limited, not only the single image.
        QTest::newRow("inline images that fill the memory together")
            << open +
                   QByteArray("<image width='1' height='1' xlink:href='data:;base64," + hugePngHeader(5000).toBase64() +
                              "'/>")
                       .repeated(3) +
                   "</svg>"
            << PictureLoad::Unreadable << none << none;
        // The left-out image's name must not pass to the group after it, which would then seem
        // to show itself.
        QTest::newRow("a use of an image that is left out")
            << open + "<image id='gone' width='10' height='10' xlink:href='gone.png'/><g>" + red +
                   "<use xlink:href='#gone'/></g></svg>"
            << PictureLoad::Ok << QColor(Qt::red) << none;
        // The inner drawing would have put a red square on the right, so a transparent right half
        // shows that it was skipped while the outer picture was still drawn.
        QTest::newRow("an SVG inline in an SVG is left out")
            << image("data:image/svg+xml;base64," + (open + red + "</svg>").toBase64()) << PictureLoad::Ok
            << QColor(Qt::red) << none;
    }

    void svgWorkIsBounded()
    {
        QFETCH(QByteArray, svg);
        QFETCH(PictureLoad, status);
        QFETCH(QColor, left);
        QFETCH(QColor, right);

        const MeasuredLoad m = measuredLoad(write("work.svg", svg));
        const LoadedPicture& pic = m.pic;
        QCOMPARE(pic.status, status);
        // Both bounds apply to refused rows as well as drawn ones: a refusal that first expands
        // everything would return the right status and still fail here.
        QVERIFY2(m.ms < 10000, qPrintable(QStringLiteral("%1 ms").arg(m.ms)));
        QVERIFY2(m.grownMb < 300, qPrintable(QStringLiteral("%1 MB more").arg(m.grownMb)));
        if (status == PictureLoad::Ok) {
            QCOMPARE(pic.image.size(), QSize(20, 10));
            QVERIFY2(near(pic.image.pixel(5, 5), left, 0), qPrintable(describe(pic.image.pixel(5, 5))));
            QVERIFY2(near(pic.image.pixel(15, 5), right, 0), qPrintable(describe(pic.image.pixel(15, 5))));
        }
    }

    // A kilobyte that shows a thousand half-transparent squares as large as an 8000-pixel
    // picture through <use> would take Qt half a minute to draw at its own size: the more
    // elements an SVG has, the smaller it is drawn. One of few elements keeps its size.
    void manyLargeSvgShapesAreDrawnSmaller_data()
    {
        // The number of levels is the power of ten of the squares shown: one level gives 10, three
        // give 1000.
        QTest::addColumn<int>("levels");
        QTest::addColumn<bool>("fullSize");
        QTest::newRow("ten squares") << 1 << true;
        QTest::newRow("a thousand squares") << 3 << false;
    }

    void manyLargeSvgShapesAreDrawnSmaller()
    {
        QFETCH(int, levels);
        QFETCH(bool, fullSize);

        QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
                         " width='8000' height='8000'><defs><g id='u0'>"
                         "<rect width='8000' height='8000' fill='#ff0000' fill-opacity='0.5'/></g>";
        // The same nesting as above: each group uses the one before it ten times. The squares lie
        // exactly on top of each other, so each one costs a full picture of blending.
        for (int i = 1; i <= levels; ++i) {
            svg += "<g id='u" + QByteArray::number(i) + "'>" +
                   QByteArray("<use xlink:href='#u" + QByteArray::number(i - 1) + "'/>").repeated(10) + "</g>";
        }
        svg += "</defs><use xlink:href='#u" + QByteArray::number(levels) + "'/></svg>";
        // Confirms the point of the test: the text is under a kilobyte even at three levels, so
        // its length cannot be what makes the loader choose a smaller size.
        QVERIFY(svg.size() < 1024);

        QElapsedTimer clock;
        clock.start();
        const LoadedPicture pic = loadPicture(write("squares.svg", svg));
        const qint64 ms = clock.elapsed();
        QCOMPARE(pic.status, PictureLoad::Ok);
        // The size below is what tells; the time only catches a drawing at full size, which
        // takes half a minute here and several times that under the sanitizers, so its bound
        // leaves room for a loaded machine running the sanitizers' build.
        QVERIFY2(ms < 60000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
        // Works in both directions: the row of ten squares must keep its 8000 pixels, and the row
        // of a thousand must not.
        QCOMPARE(pic.image.width() == 8000, fullSize);
        QCOMPARE(pic.image.width(), pic.image.height());
        const QRgb centre = pic.image.pixel(pic.image.width() / 2, pic.image.height() / 2);
        // Half-transparent red over red keeps its hue while its alpha rises: ten layers leave
        // about a thousandth of the ground showing. A blank centre, as from a drawing given up
        // halfway, would fail.
        QVERIFY2(qRed(centre) == 255 && qAlpha(centre) > 128, qPrintable(describe(centre)));
    }

    // The files an SVG's <image> may name: a regular file in the SVG's own folder or below it.
    // Anything else is left out of the picture, and the rest of it is drawn.
    void svgImagesNameOnlyFilesBesideIt_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<bool>("drawn");

        const QString root = QString::fromStdString(dir_.path());
        const QByteArray blue = encoded(blueSquare(), "png");
        // The folders come first, as the helper that writes files does not create them.
        QDir(root).mkpath("svgs/art");
        QDir(root).mkpath("outside");
        // The same blue square lies inside and outside the allowed folder. A file reached by a
        // forbidden route would therefore show up as blue on the right, and could not be mistaken
        // for one left out.
        write("svgs/beside.png", blue);
        write("svgs/art/below.png", blue);
        write("outside/secret.png", blue);
        write("svgs/drawing.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>");
        // Two links that look alike by name and differ only in where they lead. The rows accept
        // the one whose target lies beside the SVG and refuse the other, so the resolved path has
        // to decide.
        QFile::link(root + "/outside/secret.png", root + "/svgs/link-out.png");
        QFile::link(root + "/svgs/beside.png", root + "/svgs/link-in.png");
        ::mkfifo(QFile::encodeName(root + "/svgs/pipe.png").constData(), 0600);

        QTest::newRow("a file beside it") << "beside.png" << true;
        QTest::newRow("a file in a folder below") << "art/below.png" << true;
        QTest::newRow("a link to a file beside it") << "link-in.png" << true;
        QTest::newRow("an absolute path") << root + "/outside/secret.png" << false;
        QTest::newRow("a file URL") << "file://" + root + "/outside/secret.png" << false;
        QTest::newRow("up and out") << "../outside/secret.png" << false;
        // The path starts in an allowed folder below and leaves it afterwards, so looking only at
        // its first part would not be enough.
        QTest::newRow("down, then up and out") << "art/../../outside/secret.png" << false;
        QTest::newRow("a link that leads out") << "link-out.png" << false;
        // Opened by the renderer, this would wait for a writer for ever.
        QTest::newRow("a FIFO") << "pipe.png" << false;
        QTest::newRow("a device") << "/dev/zero" << false;
        QTest::newRow("a missing file") << "gone.png" << false;
        QTest::newRow("an SVG, which could name itself") << "drawing.svg" << false;
        // self.svg is the name the test writes the SVG under, so here the drawing asks for itself
        // as an image.
        QTest::newRow("itself") << "self.svg" << false;
    }

    void svgImagesNameOnlyFilesBesideIt()
    {
        QFETCH(QString, href);
        QFETCH(bool, drawn);

        const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
                               " width='20' height='10'><rect width='10' height='10' fill='#ff0000'/>"
                               "<image x='10' width='10' height='10' xlink:href='" +
                               href.toUtf8() + "'/></svg>";
        // The program's folder is the current folder, and the layout's pictures lie in it.
        const QString was = QDir::currentPath();
        // Relative names now resolve to the same files whether they are taken from the current
        // folder or from the SVG's own, so a forbidden name cannot pass as left out merely because
        // it was looked up in the wrong place.
        QVERIFY(QDir::setCurrent(QString::fromStdString(dir_.file("svgs"))));
        QElapsedTimer clock;
        clock.start();
        const LoadedPicture pic = loadPicture(write("svgs/self.svg", svg));
        // Restored before any check on the result, because a failed check returns at once and
        // would leave the later tests in the wrong folder.
        QDir::setCurrent(was);
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(pic.status, PictureLoad::Ok);
        // The red half has to be there in every row: leaving out an image must not cost the rest
        // of the drawing.
        QVERIFY(near(pic.image.pixel(5, 5), Qt::red, 0));
        const QColor right = drawn ? QColor(Qt::blue) : QColor(Qt::transparent);
        QVERIFY2(near(pic.image.pixel(15, 5), right, 0), qPrintable(describe(pic.image.pixel(15, 5))));
    }

    void wmfJapaneseText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("texts");

        QTest::newRow("TextOut") << logo(true).bytes() << QStringList{QStringLiteral("日本語")};
        // Spacings make libwmf hand the string over a byte at a time; each character must
        // still arrive whole.
        Wmf spaced;
        // A spacing of 180 units is 12 pixels a byte. A character has two bytes, so it advances 24
        // pixels, just the height of the font, and the text covers the same place as in the first
        // row.
        spaced.placeable(0, 0, 2880, 1440, 1440)
            .window(0, 0, 2880, 1440)
            .font(360, kShiftJisCharset, kMsGothic)
            .select(0)
            .transparentText()
            .extTextOut(1600, 100, kNihongo, 180)
            .eof();
        QTest::newRow("ExtTextOut with spacings")
            << spaced.bytes() << QStringList{QStringLiteral("日"), QStringLiteral("本"), QStringLiteral("語")};
        // A Japanese face name alone tells the code page, whatever the character set says.
        Wmf byName;
        // The character set is 0 here and only the face name is Japanese. The text background is
        // not made transparent either, which is why the test counts dark pixels instead of
        // measuring everything opaque.
        byName.placeable(0, 0, 2880, 1440, 1440)
            .window(0, 0, 2880, 1440)
            .font(360, 0, kMsGothic)
            .select(0)
            .textOut(1600, 100, kNihongo)
            .eof();
        QTest::newRow("ANSI character set, Japanese face") << byName.bytes() << QStringList{QStringLiteral("日本語")};
    }

    void wmfJapaneseText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, texts);

        QString error;
        QStringList drawn;
        // The third argument collects the strings handed to the drawing. Comparing them catches a
        // wrong code page that the ink count would miss, since wrong characters leave ink too.
        const QImage img = renderWmf(bytes, &error, &drawn);
        QVERIFY2(!img.isNull(), qPrintable(error));
        QCOMPARE(drawn, texts);
        // 24-pixel characters from x = 107 at the top of the picture, and nothing below them.
        const int ink = darkPixels(img, QRect(100, 0, 92, 40));
        QVERIFY2(ink > 150, qPrintable(QString::number(ink)));
        // The text ends near y = 31 (100 + 360 units, at 15 to a pixel), so rows 45 to 74 have to
        // be free of it.
        QCOMPARE(darkPixels(img, QRect(100, 45, 92, 30)), 0);
    }

    void wmfTextAlignment_data()
    {
        QTest::addColumn<int>("align");
        // Words that the test looks for one by one, each switching on its own check, so a row
        // tests one horizontal and one vertical edge.
        QTest::addColumn<QString>("edge");

        // Text at the centre of a 384 x 192 picture, 64 pixels high.
        QTest::newRow("left, top") << 0 << "left,top";
        QTest::newRow("right, top") << 2 << "right,top";
        // The value for baseline, 24, contains the bit that alone means bottom, 8. Testing single
        // bits would confuse the two, and the baseline check below would notice.
        QTest::newRow("centre, baseline") << (6 | 24) << "centre,baseline";
        QTest::newRow("left, bottom") << 8 << "left,bottom";
    }

    void wmfTextAlignment()
    {
        QFETCH(int, align);
        QFETCH(QString, edge);

        Wmf w;
        // 5760 x 2880 units at 15 to a pixel make 384 x 192 pixels. The font's 960 units are 64
        // pixels, and the text is placed at (2880, 1440), which is pixel (192, 96).
        w.placeable(0, 0, 5760, 2880, 1440)
            .window(0, 0, 5760, 2880)
            .font(960, kShiftJisCharset, kMsGothic)
            .select(0)
            .transparentText()
            .textAlign(align)
            .textOut(2880, 1440, QByteArray("\x93\xfa\x96\x7b"))
            .eof();
        QString error;
        const QImage img = renderWmf(w.bytes(), &error);
        QVERIFY2(!img.isNull(), qPrintable(error));
        QCOMPARE(img.size(), QSize(384, 192));
        const QRect ink = inkBox(img);
        // An empty box would make the edge comparisons below meaningless, so missing ink is
        // reported first.
        QVERIFY(!ink.isEmpty());
        const QString where =
            QStringLiteral("ink %1,%2 %3x%4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height());
        // Two 64-pixel characters take 128 pixels; 日 sits well inside its cell (up to a
        // quarter of it on the left), 本 nearly fills its own.
        QVERIFY2(ink.width() > 100 && ink.width() <= 130, qPrintable(where));
        const int x = 192;
        const int y = 96;
        if (edge.contains("left")) {
            // The range is one-sided on purpose: hardly any ink may lie left of the anchor, while
            // up to 16 pixels of blank cell are allowed on the right of it.
            QVERIFY2(ink.left() >= x - 1 && ink.left() <= x + 16, qPrintable(where));
        }
        if (edge.contains("right")) {
            QVERIFY2(ink.right() <= x + 1 && ink.right() >= x - 8, qPrintable(where));
        }
        if (edge.contains("centre")) {
            QVERIFY2(std::abs(ink.center().x() - x) <= 6, qPrintable(where));
        }
        if (edge.contains("top")) {
            // The top of the cell is at y; ideographs start a few pixels below it.
            QVERIFY2(ink.top() >= y - 1 && ink.top() <= y + 7, qPrintable(where));
        }
        if (edge.contains("baseline")) {
            // Ideographs reach a little below the baseline.
            QVERIFY2(ink.bottom() >= y - 2 && ink.bottom() <= y + 10, qPrintable(where));
            // Most of the 64-pixel character must stand above the anchor. Text aligned by its top
            // would have its ink starting below y and fail.
            QVERIFY2(ink.top() < y - 40, qPrintable(where));
        }
        if (edge.contains("bottom")) {
            // The ink may stop up to 12 pixels above the anchor, because the cell has room below
            // the characters, but it must not reach more than a pixel under it.
            QVERIFY2(ink.bottom() <= y + 1 && ink.bottom() >= y - 12, qPrintable(where));
        }
    }

    void wmfShapes_data()
    {
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<QPoint>("inside");
        // A pixel that must stay transparent. Bitmap rows fill the whole picture and have no such
        // pixel, so they give (-1, -1) and the test skips the check.
        QTest::addColumn<QPoint>("outside");
        QTest::addColumn<QColor>("colour");

        // Drawn into a 96 x 96 picture whose units are 15 to a pixel.
        auto shape = [](const std::function<void(Wmf&)>& draw) {
            // The common opening of each row: no outline and a green filling, so that a pixel
            // inside a shape is green and one outside it transparent. A row adds only its own
            // records.
            Wmf w;
            w.placeable(0, 0, 1440, 1440, 1440).window(0, 0, 1440, 1440).nullPen().select(0).brush(Qt::green).select(1);
            draw(w);
            w.eof();
            return w.bytes();
        };
        QTest::newRow("ellipse") << shape([](Wmf& w) {
            // Metafile records list their parameters backwards: bottom, right, top, left. The
            // circle has a radius of 48 pixels, and (3, 3) is about 64 from its centre, so that
            // corner stays clear.
            w.rec(0x0418, {1440, 1440, 0, 0});
        }) << QPoint(48, 48) << QPoint(3, 3)
                                 << QColor(Qt::green);
        QTest::newRow("polygon") << shape([](Wmf& w) {
            // A count of 3, then the points as x, y pairs. The slanted edge joins (96, 0) and (0,
            // 96) in pixels, so (20, 20) is inside the triangle and (80, 80) beyond it.
            w.rec(0x0324, {3, 0, 0, 1440, 0, 0, 1440});
        }) << QPoint(20, 20) << QPoint(80, 80)
                                 << QColor(Qt::green);
        // A pie from the right (start) to the top (end): Windows runs anticlockwise, so the
        // top-right quarter.
        QTest::newRow("pie, top-right quarter") << shape([](Wmf& w) {
            w.rec(0x081A, {0, 720, 720, 1440, 1440, 1440, 0, 0});
        }) << QPoint(70, 26) << QPoint(26, 70) << QColor(Qt::green);
        QTest::newRow("pie, other three quarters") << shape([](Wmf& w) {
            // The same box with start and end exchanged, so the two probes change places as well.
            // Drawing clockwise would fail both pie rows.
            w.rec(0x081A, {720, 1440, 0, 720, 1440, 1440, 0, 0});
        }) << QPoint(26, 70) << QPoint(70, 26) << QColor(Qt::green);
        QTest::newRow("polypolygon with a hole") << shape([](Wmf& w) {
            // Two polygons of four points each, the inner one from 480 to 960 units, which is 32
            // to 64 pixels. Both run in the same direction, so the hole appears only when
            // overlapping areas are filled alternately; filling by winding would cover (48, 48).
            w.rec(0x0538, {2, 4, 4, 0, 0, 1440, 0, 1440, 1440, 0, 1440, 480, 480, 960, 480, 960, 960, 480, 960});
        }) << QPoint(10, 10) << QPoint(48, 48) << QColor(Qt::green);
        QTest::newRow("bitmap, top-left pixel red") << shape([](Wmf& w) {
            // The 2 x 2 bitmap is stretched over the whole picture, so each of its pixels becomes
            // a 48-pixel square. Red at (10, 10) shows that the rows are read from the bottom up
            // and the bytes as blue, green, red.
            w.rec(0x0F43, {0x20, 0xCC, 0, 2, 2, 0, 0, 1440, 1440, 0, 0}, tinyDib());
        }) << QPoint(10, 10) << QPoint(-1, -1) << QColor(Qt::red);
        QTest::newRow("bitmap, bottom-right pixel white") << shape([](Wmf& w) {
            w.rec(0x0F43, {0x20, 0xCC, 0, 2, 2, 0, 0, 1440, 1440, 0, 0}, tinyDib());
        }) << QPoint(80, 80) << QPoint(-1, -1) << QColor(Qt::white);
        QTest::newRow("run-length bitmap, top row") << shape([](Wmf& w) {
            w.rec(0x0F43, {0x20, 0xCC, 0, 2, 2, 0, 0, 1440, 1440, 0, 0}, tinyRleDib());
        }) << QPoint(80, 10) << QPoint(-1, -1) << QColor(Qt::red);
        QTest::newRow("run-length bitmap, bottom row") << shape([](Wmf& w) {
            w.rec(0x0F43, {0x20, 0xCC, 0, 2, 2, 0, 0, 1440, 1440, 0, 0}, tinyRleDib());
        }) << QPoint(10, 80) << QPoint(-1, -1) << QColor(Qt::green);
        // Pixel data cut short: the missing top row comes out black, the same every time.
        QTest::newRow("bitmap cut short") << shape([](Wmf& w) {
            // Keeps the 40-byte header and the 8 bytes of the first stored row. That is the bottom
            // row, so the top one is missing.
            w.rec(0x0F43, {0x20, 0xCC, 0, 2, 2, 0, 0, 1440, 1440, 0, 0}, tinyDib().left(40 + 8));
        }) << QPoint(10, 10) << QPoint(-1, -1)
                                          << QColor(Qt::black);
        // Viewport records fight the fitting of the picture to its box; they are left out.
        QTest::newRow("viewport records ignored") << shape([](Wmf& w) {
            // Obeying the viewport records would move the drawing by a whole picture's width. Left
            // out, the rectangle covers the top-left 48 pixels as usual.
            w.rec(0x0103, {8}).rec(0x020E, {1440, 1440}).rec(0x020D, {1440, 1440}).rectangle(0, 0, 720, 720);
        }) << QPoint(24, 24) << QPoint(72, 72) << QColor(Qt::green);
        // The origin is at y = 1440 and the height is negative, so y = 0 lies at the bottom edge.
        // The rectangle then fills the lower left quarter, and the upper left stays empty.
        QTest::newRow("window with y upwards")
            << shape([](Wmf& w) { w.window(0, 1440, 1440, -1440).rectangle(0, 0, 720, 720); }) << QPoint(24, 72)
            << QPoint(24, 24) << QColor(Qt::green);
    }

    void wmfShapes()
    {
        QFETCH(QByteArray, records);
        QFETCH(QPoint, inside);
        QFETCH(QPoint, outside);
        QFETCH(QColor, colour);

        QString error;
        const QImage img = renderWmf(records, &error);
        QVERIFY2(!img.isNull(), qPrintable(error));
        QCOMPARE(img.size(), QSize(96, 96));
        QVERIFY2(near(img.pixel(inside), colour, 2), qPrintable(describe(img.pixel(inside))));
        // The rows with no pixel to test outside carry a negative x, which pixel() could not take.
        if (outside.x() >= 0) {
            QCOMPARE(qAlpha(img.pixel(outside)), 0);
        }
    }

    // The play's time budget holds inside one record: a single polyline or polygon of many
    // overlapping edges is drawn without smoothing when smoothing would take minutes, and one
    // beyond what a record may cost stops the play at once. Small shapes are drawn as before.
    void wmfRecordWorkIsBounded_data()
    {
        QTest::addColumn<int>("function");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("pen");
        // False means that the play is given up: no image, and an error text.
        QTest::addColumn<bool>("drawn");

        constexpr int polyline = 0x0325;
        constexpr int polygon = 0x0324;
        constexpr int polyPolygon = 0x0538;
        QTest::newRow("polyline of 4 points") << polyline << 4 << 10 << true;
        QTest::newRow("polyline of 1000 points") << polyline << 1000 << 10 << true;
        QTest::newRow("polyline of 1000 points, a wide pen") << polyline << 1000 << 1000 << true;
        // 32767 is the largest count that fits a signed 16-bit word. Each edge spans 800
        // scanlines, so the record asks for about 26 million crossings, against 0.8 million for
        // 1000 points.
        QTest::newRow("polyline of 32767 points") << polyline << 32767 << 10 << false;
        QTest::newRow("polygon of 1000 points") << polygon << 1000 << 0 << true;
        QTest::newRow("polygon of 32767 points") << polygon << 32767 << 0 << false;
        QTest::newRow("polypolygon of 1000 points") << polyPolygon << 1000 << 0 << true;
        QTest::newRow("polypolygon of 32767 points") << polyPolygon << 32767 << 0 << false;
    }

    void wmfRecordWorkIsBounded()
    {
        QFETCH(int, function);
        QFETCH(int, points);
        QFETCH(int, pen);
        QFETCH(bool, drawn);

        QElapsedTimer clock;
        clock.start();
        QString error;
        const QImage img = renderWmf(pomelda::test::zigzagWmf(function, points, pen), &error);
        const qint64 ms = clock.elapsed();
        // The budget plus 5 seconds of room, because a check can only come between steps of the
        // work and the machine may be busy.
        QVERIFY2(ms < pomelda::kPlayBudgetMs + 5000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
        QCOMPARE(img.isNull(), !drawn);
        if (drawn) {
            QCOMPARE(img.size(), QSize(1024, 1024));
            // The first edge runs from (0, 100) to (37, 900), through (18.5, 500); a thin pen
            // draws nothing above the zigzag's top.
            QVERIFY2(qAlpha(img.pixel(18, 500)) > 0, qPrintable(describe(img.pixel(18, 500))));
            // A pen 1000 pixels wide covers the top of the picture too, so only thin pens can
            // leave (500, 20) clear.
            if (pen < 50) {
                QCOMPARE(qAlpha(img.pixel(500, 20)), 0);
            }
        } else {
            QVERIFY(!error.isEmpty());
        }
    }

    // A record that hands over its work in many drawing calls, as a string with spacings does
    // (a character at a time), is stopped within the play's budget rather than after the record.
    void wmfBudgetHoldsInsideOneRecord_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("drawn");

        // With a spacing, one call a character; without, the whole string as one outline.
        auto text = [](int characters, int height, std::optional<int> spacing) {
            Wmf w;
            w.placeable(0, 0, 1024, 1024, 96).window(0, 0, 1024, 1024).font(height, 0, "DejaVu Sans").select(0);
            const QByteArray s(characters, 'W');
            (spacing ? w.extTextOut(0, 0, s, *spacing) : w.textOut(0, 0, s)).eof();
            return w.bytes();
        };
        // Ten separate drawing calls, small enough to finish: the budget must not refuse ordinary
        // spaced text.
        QTest::newRow("ten characters") << text(10, 100, 60) << true;
        QTest::newRow("ten characters in one outline") << text(10, 100, std::nullopt) << true;
        // With a spacing of 0 all the characters fall on one spot and none leaves the picture, so
        // each of the 10000 calls has a large glyph to draw.
        QTest::newRow("ten thousand large characters, one on another") << text(10000, 1000, 0) << false;
        // The whole string is one outline, so there is one call where the row above makes
        // thousands, and the row expects it to be finished within the time allowed.
        QTest::newRow("a thousand large characters in one outline") << text(1000, 1000, std::nullopt) << true;
    }

    void wmfBudgetHoldsInsideOneRecord()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, drawn);

        // Shorter than the play's normal budget and handed in by the test itself, which keeps the
        // run short and shows that the limit comes from the object passed.
        constexpr int budgetMs = 1000;
        pomelda::PlayBudget budget(budgetMs);
        QElapsedTimer clock;
        clock.start();
        QString error;
        const QImage img = renderWmf(bytes, budget, &error);
        const qint64 ms = clock.elapsed();
        QVERIFY2(ms < budgetMs + 1500, qPrintable(QStringLiteral("%1 ms").arg(ms)));
        QCOMPARE(img.isNull(), !drawn);
    }

    void wmfTolerated_data()
    {
        QTest::addColumn<QByteArray>("bytes");

        const QByteArray good = logo(true).bytes();
        QByteArray badSum = good;
        // The placeable header is 22 bytes long and its checksum takes the last two, at 20 and 21.
        // The exclusive or with a value other than 0 is sure to change it.
        badSum[20] = static_cast<char>(badSum[20] ^ 0x5A);
        QTest::newRow("wrong placeable checksum") << badSum;
        // The end record is three words, so cutting 6 bytes removes exactly that and leaves the
        // record before it whole.
        QTest::newRow("no end record") << good.left(good.size() - 6);
        QTest::newRow("garbage after the end record") << good + QByteArray(33, '\x7f');
        // Past the placeable header's 22 bytes, the plain header holds the file size at 6 to 9,
        // the number of objects at 10 and the largest record at 12 to 15. The rows here overwrite
        // those fields, so none of them can be relied on for reading the records.
        QByteArray wrongSizes = good;
        // File size and largest record in the header both wrong.
        for (int i = 22 + 6; i < 22 + 10; ++i) {
            wrongSizes[i] = '\x01';
        }
        for (int i = 22 + 12; i < 22 + 16; ++i) {
            wrongSizes[i] = '\0';
        }
        QTest::newRow("header sizes wrong") << wrongSizes;
        QTest::newRow("selecting an object that was never made")
            << Wmf().placeable(0, 0, 1440, 1440, 1440).select(7).rectangle(0, 0, 100, 100).eof().bytes();
        // Scaling divides by the window's extent, so an extent of 0 has to be dealt with before
        // any coordinate is converted.
        QTest::newRow("zero window extent")
            << Wmf().placeable(0, 0, 1440, 1440, 1440).window(0, 0, 0, 0).rectangle(0, 0, 100, 100).eof().bytes();
        // The header's object count is set to 0 while the file makes two brushes and selects the
        // second. A table sized by the header alone would be too small.
        QTest::newRow("more objects than the header says") << Wmf()
                                                                  .placeable(0, 0, 1440, 1440, 1440)
                                                                  .brush(Qt::red)
                                                                  .brush(Qt::blue)
                                                                  .select(1)
                                                                  .rectangle(0, 0, 9, 9)
                                                                  .eof()
                                                                  .bytes()
                                                                  .replace(22 + 10, 2, QByteArray(2, '\0'));
        // A window one unit wide squeezes text a thousandfold across.
        QTest::newRow("text under a squeezing window")
            << Wmf().placeable(0, 0, 5760, 2880, 1440).window(0, 0, 1, 2880).textOut(0, 100, "AB").eof().bytes();
        // The record's length is right, so a reader can step over it without knowing its function.
        QTest::newRow("unknown record") << Wmf().placeable(0, 0, 1440, 1440, 1440).rec(0x7777, {1, 2, 3}).eof().bytes();
    }

    void wmfTolerated()
    {
        QFETCH(QByteArray, bytes);
        QString error;
        const QImage img = renderWmf(bytes, &error);
        // Only the existence of a picture is asked for. What these oddities should look like is
        // left open.
        QVERIFY2(!img.isNull(), qPrintable(error));
    }

    void wmfDamaged_data()
    {
        QTest::addColumn<QByteArray>("bytes");

        // Rows cut or patch one of these two files, or start from an empty placeable one and add a
        // single bad record. In contrast to the tolerated oddities, each of these has to be
        // refused as a whole.
        const QByteArray good = logo(true).bytes();
        const QByteArray plain = logo(false).bytes();
        auto placeable = []() { return Wmf().placeable(0, 0, 1440, 1440, 1440); };
        QTest::newRow("placeable header cut short") << good.left(30);
        QTest::newRow("plain header cut short") << plain.left(12);
        QTest::newRow("header size not 9") << QByteArray(plain).replace(2, 1, "\x08");
        // Byte 14 holds the units per inch, by which the box is divided to find the size.
        QTest::newRow("placeable, zero units an inch") << QByteArray(good).replace(14, 2, QByteArray(2, '\0'));
        // Byte 10 holds the right edge. Set to 0 it equals the left one, and the box has no width.
        QTest::newRow("placeable, empty box") << QByteArray(good).replace(10, 2, QByteArray(2, '\0'));
        // The records from the first select after the font to the end take 40 bytes, so removing
        // 43 cuts 3 bytes into the font record.
        QTest::newRow("cut in a record") << good.left(good.size() - 43);
        // A reader that steps on by the stated length would stand still on a record of length 0
        // for ever.
        QTest::newRow("record of size 0") << placeable().raw(QByteArray(6, '\0')).raw(QByteArray(64, 'x')).bytes();
        // The length field and the function number alone take three words, so a length of 2 cannot
        // be true.
        QTest::newRow("record of size 2") << placeable().raw(QByteArray::fromHex("020000001B04")).eof().bytes();
        QTest::newRow("record larger than the file")
            << placeable().raw(QByteArray::fromHex("FFFFFF0F1B04")).eof().bytes();
        QTest::newRow("rectangle without corners") << placeable().rec(0x041B, {1, 2}).eof().bytes();
        // Claims 1000 points and brings two, so reading by the count would run past the end of the
        // record.
        QTest::newRow("polygon count past the record") << placeable().rec(0x0324, {1000, 0, 0, 5, 5}).eof().bytes();
        QTest::newRow("polyline count past the record") << placeable().rec(0x0325, {0xFFFF, 0, 0}).eof().bytes();
        // The first count is true and the second is not, so the counts have to be added up before
        // any points are read.
        QTest::newRow("polypolygon counts past the record")
            << placeable().rec(0x0538, {2, 3, 0x7FFF, 0, 0, 1, 1, 2, 2}).eof().bytes();
        QTest::newRow("polypolygon count past the record") << placeable().rec(0x0538, {0xFFFF, 3}).eof().bytes();
        QTest::newRow("text longer than the record")
            << placeable().font(100, 0, "Arial").select(0).rec(0x0521, {200, 0x4141, 0x4141, 0, 0}).eof().bytes();
        QTest::newRow("ext text longer than the record")
            << placeable().font(100, 0, "Arial").select(0).rec(0x0A32, {0, 0, 500, 0, 0x4141}).eof().bytes();
        // Four characters need four spacings, and only one is there. The text itself is complete,
        // so checking the string alone would miss this.
        QTest::newRow("ext text spacings cut short")
            << placeable().font(100, 0, "Arial").select(0).rec(0x0A32, {0, 0, 4, 0, 0x4141, 0x4141, 9}).eof().bytes();
        QTest::newRow("font without a face") << placeable().rec(0x02FB, {100, 0, 0, 0, 400, 0, 0, 0, 0}).eof().bytes();
        QTest::newRow("palette past the record") << placeable().rec(0x00F7, {0x300, 5000, 0, 0}).eof().bytes();
        QTest::newRow("region scans past the record")
            << placeable().rec(0x06FF, {0, 6, 0, 0, 100, 3, 2, 0, 0, 10, 10, 40, 0, 5}).eof().bytes();
        QByteArray hugeDib = tinyDib();
        // Bytes 4 to 7 are the bitmap's width, low byte first: A0 86 01 00 is 100000. The pixel
        // data still hold only two pixels a row.
        hugeDib.replace(4, 4, QByteArray::fromHex("A0860100"));
        QTest::newRow("bitmap 100000 pixels wide")
            << placeable().rec(0x0F43, {0x20, 0xCC, 0, 2, 2, 0, 0, 100, 100, 0, 0}, hugeDib).eof().bytes();
        QByteArray oddDib = tinyDib();
        // Bytes 14 and 15 are the bits per pixel. Seven is not a depth that a bitmap can have.
        oddDib.replace(14, 2, QByteArray::fromHex("0700"));
        QTest::newRow("bitmap of 7 bits a pixel")
            << placeable().rec(0x0F43, {0x20, 0xCC, 0, 2, 2, 0, 0, 100, 100, 0, 0}, oddDib).eof().bytes();
        QTest::newRow("bitmap record without bitmap") << placeable().rec(0x0F43, {0x20, 0xCC, 0, 2}).eof().bytes();
    }

    void wmfDamaged()
    {
        QFETCH(QByteArray, bytes);
        QString error;
        const QImage img = renderWmf(bytes, &error);
        QVERIFY(img.isNull());
        QVERIFY(!error.isEmpty());
        // The same bytes once more by way of a file, to show that the renderer's refusal reaches
        // the caller as code 481.
        QCOMPARE(loadPicture(write("damaged.wmf", bytes)).errorCode, 481);
    }

    // Random damage to a good metafile, and random record soup: whatever comes out, the
    // loader answers without crashing, and any picture it gives stays within the limits.
    void wmfNeverCrashes()
    {
        const QByteArray good = logo(true).bytes();
        // The seed is fixed, and each random choice below uses up numbers from the same sequence.
        // Adding or moving a draw therefore changes all the cases after it.
        Random rnd(20240601);
        // Accepts two outcomes: no image together with an error text, or an image of at most 10000
        // pixels a side. A null image without a reason counts as a failure.
        auto check = [](const QByteArray& bytes) {
            QString error;
            const QImage img = renderWmf(bytes, &error);
            if (img.isNull()) {
                return !error.isEmpty();
            }
            return img.width() <= 10000 && img.height() <= 10000;
        };
        for (int round = 0; round < 400; ++round) {
            QByteArray bytes = good;
            const int changes = 1 + rnd.below(8);
            for (int i = 0; i < changes; ++i) {
                // One to eight bytes are replaced, anywhere in the file, headers included. The
                // same place can be hit twice, and a new value can equal the old, so a round may
                // change less than it seems.
                bytes[rnd.below(static_cast<int>(bytes.size()))] = static_cast<char>(rnd.next());
            }
            // One round in four is also cut short, at times to nothing at all. This comes after
            // the changes, which need a file that is not empty to choose a place in.
            if (rnd.below(4) == 0) {
                bytes.truncate(rnd.below(static_cast<int>(bytes.size())));
            }
            QVERIFY2(check(bytes), qPrintable(QStringLiteral("mutation round %1").arg(round)));
        }
        // Function numbers are picked from this list, because nearly all of the 65536 possible
        // ones would be unknown records and simply be stepped over.
        static const int functions[] = {0x0418, 0x041B, 0x061C, 0x0817, 0x081A, 0x0830, 0x0213, 0x0214, 0x0324,
                                        0x0325, 0x0538, 0x0521, 0x0A32, 0x02FA, 0x02FB, 0x02FC, 0x012D, 0x01F0,
                                        0x020B, 0x020C, 0x0103, 0x0102, 0x012E, 0x0106, 0x0416, 0x0415, 0x06FF,
                                        0x012C, 0x0228, 0x0429, 0x00F7, 0x0234, 0x0F43, 0x0940, 0x0B41, 0x0142,
                                        0x061D, 0x041F, 0x001E, 0x0127, 0x0410, 0x020F, 0x0419, 0x0548};
        for (int round = 0; round < 400; ++round) {
            Wmf w;
            if (rnd.below(2)) {
                // Left and top lie between -100 and 99, right and bottom between 1 and 3000, so
                // now and then a box comes out empty or reversed. The units per inch start at 1
                // and are never 0 here.
                w.placeable(rnd.below(200) - 100, rnd.below(200) - 100, 1 + rnd.below(3000), 1 + rnd.below(3000),
                            1 + rnd.below(2000));
            }
            const int records = 1 + rnd.below(30);
            for (int r = 0; r < records; ++r) {
                const int function = functions[rnd.below(std::size(functions))];
                QByteArray params;
                const int words = rnd.below(24);
                for (int i = 0; i < words; ++i) {
                    // Small numbers most of the time, so that counts and indices sometimes fit.
                    put16(params, rnd.below(3) ? rnd.below(40) : static_cast<int>(rnd.next() & 0xFFFF));
                }
                // The random words are passed as the tail, so rec writes a true length and the
                // records stay in step. What is tested is how each function treats wrong
                // parameters, not how the file is split up.
                w.rec(function, {}, params);
            }
            w.eof();
            QVERIFY2(check(w.bytes()), qPrintable(QStringLiteral("soup round %1").arg(round)));
        }
    }

    void vectorPicturesAreScaledDownToTheLimits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");

        // 50000 is five times the longest side allowed, so both sides are divided by 5 and the
        // proportions stay.
        QTest::newRow("svg 50000 wide") << "wide.svg"
                                        << QByteArray(
                                               "<svg xmlns='http://www.w3.org/2000/svg' width='50000' height='100'>"
                                               "<rect width='50000' height='100' fill='#00ff00'/></svg>")
                                        << QSize(10000, 20);
        // One unit is one pixel here, so the picture would be 32000 x 100. Divided by 3.2 it
        // becomes 10000 x 31.25, and the height is expected as 31.
        QTest::newRow("wmf 32000 wide") << "wide.wmf"
                                        << Wmf()
                                               .placeable(0, 0, 32000, 100, 96)
                                               .nullPen()
                                               .select(0)
                                               .brush(Qt::green)
                                               .select(1)
                                               .rectangle(0, 0, 32000, 100)
                                               .eof()
                                               .bytes()
                                        << QSize(10000, 31);
    }

    void vectorPicturesAreScaledDownToTheLimits()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);

        const LoadedPicture pic = loadPicture(write(name, bytes));
        QCOMPARE(pic.status, PictureLoad::Ok);
        QCOMPARE(pic.image.size(), size);
        // The green rectangle fills the whole picture at either size, so its centre must be green
        // however the scaling was done.
        QVERIFY(near(pic.image.pixel(size.width() / 2, size.height() / 2), Qt::green, 2));
    }
};

// Supplies main() and creates the Qt application object first, which fonts and text drawing need.
// The test class is defined in a source file, so its moc output has to be included below it.
QTEST_MAIN(TestPictureLoader)
#include "test_picture_loader.moc"
