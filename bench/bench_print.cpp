// Times a print run to PDF through the Qt printer surface, with the card as a refresh shows the
// model and the run going through the print commands' core (printRun, PrnEach, the rasteriser).
// The card is the sample layout's, with one more picture item of 1500 x 1500 twips (100 x 100
// screen pixels) showing a photo-like 200 x 200 PNG; the sheet holds 10 cards.
//
// 1. Against the floor: 1,000 sheets printed by us and by bench_floor, the least Qt program that
//    writes the same PDF (the same text and lines, one lossless image a card). The runs take
//    turns, each in a process of its own; the ratio of the medians is held to at most 1.1.
// 2. The ways of drawing a picture's squares, in turns (100 sheets; fillRect 10):
//      none       the pictures not drawn at all: what every way has in common;
//      ours       the squares as one lossless image, one image object for the whole file;
//      fillRect   one plain fillRect a square, the way one printer call a pixel goes;
//      drawImage  each card's picture as a new image, made as ours is made, drawn as Qt draws
//                 an image by default (JPEG in a PDF).
//    A way's own cost is its time less that of `none` over as many sheets, a picture: the
//    comparison is of those costs, since the text, the lines, the sampling and the file are the
//    same in every way and would otherwise make any two ways look alike.
//    Goals: at least 10 x smaller and 10 x cheaper than fillRect, no dearer than 2 x drawImage,
//    no JPEG image, and the first card's picture rendered by pdftoppm exactly as the fillRect
//    file renders it, away from the picture's border.
// 3. One sheet of a layout of 32,767 strings: its time against the floor drawing the same, and,
//    printed on a thread of its own as the window prints, the longest gap between two turns of
//    the event loop of the thread that started it (goal: under 100 ms).
// 4. Both faces: 1,000 sheets of a card whose back holds the front's items again, printed two-sided
//    (a document of two pages a sheet), against the one-sided run of the same sheets, in turns.
//    It draws twice the pages; goal: at most 2.2 x the one-sided run's time.
// 5. A merged run: 10,000 rows of a table (1,000 sheets) into the card with a {氏名} and a
//    {電話} string more, its table read in the run, against the same run with those strings'
//    text fixed, in turns. Shown, with the PDF's growth a sheet; no goal yet.
// Exits 1 when a goal is missed. Runs without a display (the offscreen platform unless
// QT_QPA_PLATFORM says otherwise); needs poppler-utils.
//
// Usage: bench_print [repetitions [folder]]   (default 3; medians are shown; the PDF files are
//        kept in the folder when one is named)
//        (bench_print --run WAY FOLDER OUT.pdf SHEETS, --list FOLDER LIST [strings] and
//        --strings FOLDER OUT.pdf are single runs, as the bench starts them)

#include "core/design/card.h"
#include "core/layout/layout_file.h"
#include "core/layout/sheet_panel.h"
#include "core/merge/table.h"
#include "core/print/composer.h"
#include "core/print/merge_print.h"
#include "core/print/model_view.h"
#include "core/print/print_run.h"
#include "core/print/recording_surface.h"
#include "gui/fonts/fonts.h"
#include "gui/pictures/picture_set.h"
#include "gui/pictures/shown_picture.h"
#include "gui/print/picture_pixels.h"
#include "gui/print/print_thread.h"
#include "gui/print/qt_surface.h"
#include "support/test_folder.h"
#include "timing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace pomelda;
using pomelda::bench::Clock;
using pomelda::bench::median;
using pomelda::bench::msSince;

constexpr int FloorSheets = 1000;
constexpr int WaySheets = 100;
constexpr int FewSheets = 10;
constexpr int Strings = 32767;
constexpr int MergeRows = 10000;
const char* const MergeTableFile = "staff.csv";
const char* const Photo = "photo.png";
constexpr TwipsRect PhotoBox{3650, 380, 1500, 1500};

// ---- The job ------------------------------------------------------------------------------

// A photo-like picture: smooth gradients with noise on top, so that no two neighbours match.
void writePhoto(const QString& path)
{
    QImage img(200, 200, QImage::Format_RGB32);
    QRandomGenerator rng(20240607);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            const double r = std::hypot(x - 70.0, y - 120.0);
            const int noise = static_cast<int>(rng.bounded(25)) - 12;
            img.setPixel(x, y,
                         qRgb(std::clamp(int(128 + 100 * std::sin(x / 31.0)) + noise, 0, 255),
                              std::clamp(int(40 + y) + noise, 0, 255), std::clamp(int(230 - r) + noise, 0, 255)));
        }
    }
    img.save(path, "png");
}

// The sample layout with the photo item added.
bool loadCard(State& st, const QString& folder)
{
    st.folder = folder.toStdString();
    std::string bytes;
    if (!readFileBytes(st.path("Sample.qrn"), bytes)) {
        std::fprintf(stderr, "bench_print: no Sample.qrn\n");
        return false;
    }
    loadLayoutLines(st, bytes);
    fillPanel(st);
    ensureElement(st.DataPic, static_cast<size_t>(st.NumPic));
    PicItem& photo = st.DataPic[static_cast<size_t>(st.NumPic)];
    photo = PicItem{};
    photo.Left = PhotoBox.left;
    photo.Top = PhotoBox.top;
    photo.Width = PhotoBox.width;
    photo.Height = PhotoBox.height;
    photo.Name = Photo;
    ++st.NumPic;
    return true;
}

// The sample sheet with a card of 32,767 strings, each its own text, in two faces and sizes and
// every alignment, spread over the card; no lines, no pictures.
bool loadStrings(State& st, const QString& folder)
{
    if (!loadCard(st, folder)) {
        return false;
    }
    st.NumPic = 0;
    st.NumLin = 0;
    st.NumStr = 0;
    st.DataStr.clear();
    for (int i = 0; i < Strings; ++i) {
        ensureElement(st.DataStr, static_cast<size_t>(i));
        StrItem& s = st.DataStr[static_cast<size_t>(i)];
        s = StrItem{};
        s.Caption = "項目" + std::to_string(i) + " Item";
        s.FontName = i % 2 == 0 ? "ＭＳ ゴシック" : "ＭＳ 明朝";
        s.FontSize = i % 3 == 0 ? 8 : 10;
        s.Left = static_cast<float>(i % 60);
        s.Top = static_cast<float>((i / 60) % 50);
        s.AlignType = static_cast<int16_t>(i % 4);
        ++st.NumStr;
    }
    return true;
}

// The card with a name and a phone number more: fields of the table, or the first row's text.
void addMergeStrings(State& st, bool fields)
{
    const std::pair<const char*, const char*> texts[] = {{"{氏名}", "山田 太郎00000"}, {"{電話}", "03-0000-00000"}};
    float top = 30;
    for (const auto& [field, fixed] : texts) {
        ensureElement(st.DataStr, static_cast<size_t>(st.NumStr));
        StrItem& s = st.DataStr[static_cast<size_t>(st.NumStr++)];
        s = StrItem{};
        s.Caption = fields ? field : fixed;
        s.FontName = "ＭＳ ゴシック";
        s.FontSize = 10;
        s.Top = top;
        s.AlignType = 2;  // right-aligned: each card's own text measured
        s.AlignDistance = 5;
        top += 6;
    }
}

// The merge table of MergeRows rows: a name and a phone number each, every one its own.
void writeMergeTable(const QString& path)
{
    std::string t = "氏名,電話\n";
    for (int i = 0; i < MergeRows; ++i) {
        char row[64];
        std::snprintf(row, sizeof row, "山田 太郎%05d,03-0000-%05d\n", i, i);
        t += row;
    }
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(t.data(), static_cast<qint64>(t.size()));
    }
}

// The card of two faces: its back holds the front's items again, so that a back page draws as
// much as a front page.
void addTheFrontAsBack(State& st)
{
    Face& back = faceOf(st, Side::Back);
    const Face& front = faceOf(st, Side::Front);
    back.DataStr = front.DataStr;
    back.DataPic = front.DataPic;
    back.DataLin = front.DataLin;
    back.NumStr = front.NumStr;
    back.NumPic = front.NumPic;
    back.NumLin = front.NumLin;
}

// The card as a refresh shows the model, its pictures read by the card's rule; it remembers
// which file each grid it handed out shows, for the floor's list.
class BenchView : public CardView {
public:
    BenchView(const State& st, const QString& folder, Side side = Side::Front)
        : st_(st), folder_(folder),
          view_(
              st, ScreenScale{15, 15},
              [this](const PicItem& item, int32_t w, int32_t h) {
                  return pomelda::picturePixels(shownPicture(pictures_, folder_, item.Name).image, w, h);
              },
              side)
    {
    }
    TwipsRect card() const override { return view_.card(); }
    ScreenScale screen() const override { return view_.screen(); }
    std::string shownText(int i) const override { return view_.shownText(i); }
    bool pictureShown(int i) const override { return view_.pictureShown(i); }
    TwipsRect pictureBox(int i) const override { return view_.pictureBox(i); }
    std::shared_ptr<const PixelGrid> picturePixels(int i, int32_t w, int32_t h) override
    {
        std::shared_ptr<const PixelGrid> grid = view_.picturePixels(i, w, h);
        if (noteFiles) {
            files[grid.get()] = folder_ + "/" + QString::fromStdString(st_.DataPic[static_cast<size_t>(i)].Name);
        }
        return grid;
    }
    // Only the list notes the files: a timed run has nothing to note.
    bool noteFiles = false;
    std::map<const PixelGrid*, QString> files;

private:
    const State& st_;
    QString folder_;
    PictureSet pictures_;
    ModelCardView view_;
};

// Passes every call on; the ways of drawing a picture override squares().
class Forwarding : public PrinterSurface {
public:
    explicit Forwarding(PrinterSurface& to) : to_(to) {}
    void setPortrait() override { to_.setPortrait(); }
    void setHighQuality() override { to_.setHighQuality(); }
    void setScaleTwips() override { to_.setScaleTwips(); }
    void setFont(const std::string& n, float s, bool b, bool i) override { to_.setFont(n, s, b, i); }
    void setTextColor(int32_t c) override { to_.setTextColor(c); }
    bool isMonochrome() const override { return to_.isMonochrome(); }
    void setCurrentX(float x) override { to_.setCurrentX(x); }
    void setCurrentY(float y) override { to_.setCurrentY(y); }
    float currentX() const override { return to_.currentX(); }
    float currentY() const override { return to_.currentY(); }
    void print(const std::string& t) override { to_.print(t); }
    float textWidth(const std::string& t) override { return to_.textWidth(t); }
    void setPenWidth(int p) override { to_.setPenWidth(p); }
    void line(TwipsPoint a, TwipsPoint b, int32_t c) override { to_.line(a, b, c); }
    void fillRect(const TwipsRect& r, int32_t c) override { to_.fillRect(r, c); }
    void squares(const SquarePicture& p) override
    {
        notePicture(p);
        to_.squares(p);
    }
    TwipsRect printableArea() override { return to_.printableArea(); }
    void endDoc() override { to_.endDoc(); }

    // The box of the largest picture of the first page, for the render comparison.
    TwipsRect firstPhoto{};
    int pictures = 0;

protected:
    void notePicture(const SquarePicture& p)
    {
        ++pictures;
        if (firstPhoto.width == 0 && p.width * p.squareWidth >= 1000) {
            firstPhoto = {p.origin.x, p.origin.y, float(p.width * p.squareWidth), float(p.height * p.squareHeight)};
        }
    }
    PrinterSurface& to_;
};

// The pictures left out: what the other ways have in common.
class NoPictures : public Forwarding {
public:
    using Forwarding::Forwarding;
    void squares(const SquarePicture& p) override { notePicture(p); }
};

// One printer call a square.
class FillRectEach : public Forwarding {
public:
    using Forwarding::Forwarding;
    void squares(const SquarePicture& p) override
    {
        notePicture(p);
        for (int32_t r = 0; r < p.height; ++r) {
            for (int32_t c = 0; c < p.width; ++c) {
                if (p.drawnAt(c, r)) {
                    to_.fillRect(p.square(c, r), p.colorAt(c, r));
                }
            }
        }
    }
};

// Each card's picture a new image, made line by line as the surface makes its own, and drawn as
// Qt draws an image by default.
class PlainImage : public Forwarding {
public:
    PlainImage(QtPrinterSurface& qt) : Forwarding(qt), qt_(qt) {}
    void squares(const SquarePicture& p) override
    {
        notePicture(p);
        QPainter* painter = qt_.painter();
        if (painter == nullptr) {
            return;
        }
        QImage img(p.width, p.height, QImage::Format_ARGB32);
        for (int32_t r = 0; r < p.height; ++r) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(r));
            for (int32_t c = 0; c < p.width; ++c) {
                const int32_t v = p.colorAt(c, r);
                line[c] = p.drawnAt(c, r) ? qRgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF) : 0;
            }
        }
        painter->drawImage(qt_.toDevice(TwipsRect{p.origin.x, p.origin.y, float(p.width * p.squareWidth),
                                                  float(p.height * p.squareHeight)}),
                           img);
    }

private:
    QtPrinterSurface& qt_;
};

// The processor time the process has used so far, in milliseconds: steadier than the clock on
// a machine that others share.
double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

long peakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

QPdfWriter* newWriter(const QString& out)
{
    auto* writer = new QPdfWriter(out);
    writer->setPageSize(QPageSize(QPageSize::A4));
    writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    return writer;
}

// One run of one way: prints "ms kb pictures pages box" on standard output.
int runOnce(char** argv)
{
    const std::string way = argv[2];
    const QString folder = QString::fromLocal8Bit(argv[3]);
    const QString out = QString::fromLocal8Bit(argv[4]);
    const int sheets = std::atoi(argv[5]);

    State st;
    if (!loadCard(st, folder)) {
        return 2;
    }
    const bool both = way == "both";
    if (both) {
        addTheFrontAsBack(st);
    }
    const bool merged = way == "merged";
    if (merged || way == "fixed") {
        addMergeStrings(st, merged);
    }
    QuietProgress progress;
    const RunHooks hooks{[](const std::string&) {}, [](const std::string&) {}};

    const auto t0 = Clock::now();
    const double cpu0 = cpuMs();
    BenchView view(st, folder);
    BenchView back(st, folder, Side::Back);
    std::unique_ptr<QPdfWriter> writer(newWriter(out));
    QtPrinterSurface qt({writer.get(), true, false, {}, out.toStdString()});
    Forwarding ours(qt);
    NoPictures none(qt);
    FillRectEach each(qt);
    PlainImage plain(qt);
    Forwarding& surface = way == "fillRect"    ? static_cast<Forwarding&>(each)
                          : way == "drawImage" ? static_cast<Forwarding&>(plain)
                          : way == "none"      ? static_cast<Forwarding&>(none)
                                               : ours;
    if (merged) {
        // The table is read as a print reads it, in the run's time.
        TableRead read = openTable(folder.toStdString() + "/" + MergeTableFile, folder.toStdString());
        if (!read.ok()) {
            std::fprintf(stderr, "bench_print: %s\n", read.error.c_str());
            return 2;
        }
        MergePrint merge{std::make_shared<const MergeTable>(std::move(read.table)), {}};
        merge.run.lastRow = merge.table->rowCount();
        if (const std::string problem = mergePrintProblem(st, *merge.table, merge.run); !problem.empty()) {
            std::fprintf(stderr, "bench_print: %s\n", problem.c_str());
            return 2;
        }
        printMergeRun(st, surface, CardFaces{view, view}, progress, merge, PrintSides::Front, hooks);
    } else if (both) {
        printRun(st, surface, CardFaces{view, back}, progress, sheets, PrintSides::Both, hooks);
    } else {
        printRun(st, surface, view, progress, sheets, hooks);
    }
    const bool ok = qt.finish();
    writer.reset();
    const double ms = msSince(t0);
    if (!ok) {
        std::fprintf(stderr, "bench_print: %s\n", qt.error().c_str());
        return 2;
    }
    const double cpu = cpuMs() - cpu0;
    const TwipsRect& b = surface.firstPhoto;
    std::printf("%.1f %ld %d %d %.2f %.2f %.2f %.2f %.1f\n", ms, peakKb(), surface.pictures, qt.documents(), b.left,
                b.top, b.width, b.height, cpu);
    return 0;
}

// What one sheet draws, as the floor's list: the faces as installed, the text in them at its
// top-left corner, the lines, and each picture by its file and sampled size. A blank alone
// draws nothing and is left out.
int writeList(char** argv)
{
    const QString folder = QString::fromLocal8Bit(argv[2]);
    QFile file(QString::fromLocal8Bit(argv[3]));
    const bool strings = argv[4] != nullptr && std::string(argv[4]) == "strings";
    State st;
    if (!(strings ? loadStrings(st, folder) : loadCard(st, folder)) ||
        !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return 2;
    }
    BenchView view(st, folder);
    view.noteFiles = true;
    RecordingSurface rec;
    // Widths as the PDF measures them, so that aligned strings stand where ours print them.
    QPdfWriter measure(folder + "/measure.pdf");
    QtPrinterSurface qt({&measure, true, false, {}, {}});
    rec.widthRule = [&qt](const std::string& text, const RecordedFont& f) {
        qt.setFont(f.name, f.size, f.bold, f.italic);
        return qt.textWidth(text);
    };
    QuietProgress progress;
    printRun(st, rec, view, progress, 1, RunHooks{[](const std::string&) {}, [](const std::string&) {}});

    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    RecordedFont font{"-", 0, false, false};
    int32_t color = -1;
    int pen = -1;
    for (const RecordedCall& c : rec.calls) {
        if (c.kind == RecordedCall::Kind::Print && c.text.find_first_not_of(' ') != std::string::npos) {
            if (!(c.font == font)) {
                font = c.font;
                QFont f(QString::fromStdString(font.name));
                out << "font\t" << QFontInfo(f).family() << '\t' << font.size << '\t' << int(font.bold) << '\t'
                    << int(font.italic) << '\n';
            }
            if (c.color != color) {
                color = c.color;
                out << "color\t" << color << '\n';
            }
            out << "text\t" << c.at.x << '\t' << c.at.y << '\t' << QString::fromStdString(c.text) << '\n';
        } else if (c.kind == RecordedCall::Kind::Line) {
            if (c.pen != pen) {
                pen = c.pen;
                out << "pen\t" << pen << '\n';
            }
            out << "line\t" << c.from.x << '\t' << c.from.y << '\t' << c.to.x << '\t' << c.to.y << '\t' << c.color
                << '\n';
        } else if (c.kind == RecordedCall::Kind::Squares) {
            const SquarePicture& p = c.picture;
            out << "image\t" << view.files[p.pixels.get()] << '\t' << p.width << '\t' << p.height << '\t' << p.origin.x
                << '\t' << p.origin.y << '\t' << p.width * p.squareWidth << '\t' << p.height * p.squareHeight << '\n';
        }
    }
    out.flush();
    return file.error() == QFile::NoError ? 0 : 2;
}

// The turns of this thread's event loop while a print runs beside it, as the window's thread
// turns while the window prints: a timer of no interval fires at every turn.
class LoopTurns {
public:
    LoopTurns()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { note(); });
        timer_.start(0);
    }
    void note()
    {
        const auto now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        ++turns;
    }
    Clock::time_point last = Clock::now();
    double longest = 0;
    int turns = 0;

private:
    QTimer timer_;
};

// One sheet of 32,767 strings, each its own text, in two faces and sizes, spread over the card,
// printed on a thread of its own as the window prints: prints "ms gap turns end", the longest
// gap between two turns of this thread's event loop, and the time of the end of the document
// (Qt's PDF writer laying out the page and its fonts in one call) on the print's thread.
int runStrings(char** argv)
{
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString out = QString::fromLocal8Bit(argv[3]);
    State st;
    if (!loadStrings(st, folder)) {
        return 2;
    }
    BenchView view(st, folder);
    QuietProgress progress;
    const RunHooks hooks{[](const std::string&) {}, [](const std::string&) {}};

    const auto t0 = Clock::now();
    bool ok = false;
    double end = 0;
    std::string error;
    LoopTurns loop;
    loop.last = t0;
    const bool ran = runBeside([&] {
        std::unique_ptr<QPdfWriter> writer(newWriter(out));
        QtPrinterSurface qt({writer.get(), true, false, {}, out.toStdString()});
        printRun(st, qt, view, progress, 1, hooks);
        const auto ending = Clock::now();
        ok = qt.finish();
        end = msSince(ending);
        error = qt.error();
    });
    const double ms = msSince(t0);
    loop.note();
    if (!ran || !ok) {
        std::fprintf(stderr, "bench_print: %s\n", error.c_str());
        return 2;
    }
    std::printf("%.1f %.1f %d %.1f\n", ms, loop.longest, loop.turns - 1, end);
    return 0;
}

// ---- The comparison -----------------------------------------------------------------------

struct Figures {
    std::vector<double> times;
    std::vector<double> cpu;
    long kb = 0;
    qint64 bytes = 0;
    int pictures = 0;
    int pages = 0;
    TwipsRect photo;
    double ms() const { return median(times); }
};

QStringList output(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(1800000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "bench_print: %s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        std::exit(2);
    }
    return QString::fromUtf8(p.readAllStandardOutput()).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
}

void runWay(Figures& f, const QString& self, const QString& way, const QString& folder, const QString& pdf, int sheets)
{
    const QStringList v = output(self, {"--run", way, folder, pdf, QString::number(sheets)});
    if (v.size() < 9) {
        std::fprintf(stderr, "bench_print: the %s run gave no figures\n", qPrintable(way));
        std::exit(2);
    }
    f.times.push_back(v[0].toDouble());
    f.kb = std::max(f.kb, v[1].toLong());
    f.pictures = v[2].toInt();
    f.pages = v[3].toInt();
    f.photo = {v[4].toFloat(), v[5].toFloat(), v[6].toFloat(), v[7].toFloat()};
    f.cpu.push_back(v[8].toDouble());
    f.bytes = QFileInfo(pdf).size();
}

// The image encodings pdfimages lists, and the number of image objects.
struct Images {
    int jpeg = 0;
    int uses = 0;
    QSet<int> objects;
};

Images imagesOf(const QString& pdf)
{
    Images im;
    QProcess p;
    p.start("pdfimages", {"-list", pdf});
    p.waitForFinished(600000);
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(' ', Qt::SkipEmptyParts);
        if (f.size() > 10 && f[2] == "image") {
            ++im.uses;
            im.objects.insert(f[10].toInt());
            if (f[8] == "jpeg") {
                ++im.jpeg;
            }
        }
    }
    return im;
}

// The first card's photo on page 1 of both files, rendered at 480 dpi (5 pixels a square, so
// that pdftoppm draws the image unsmoothed), compared one square in from the picture's border.
// Where a square's edge falls inside a pixel, a filled rectangle and an image pixel may round
// that pixel to different sides; every pixel wholly inside a square must be equal.
struct RenderCompare {
    int compared = 0;  // pixels wholly inside their square
    int differ = 0;    // of those, the ones that differ
    int edges = 0;     // pixels on the squares' edges that differ
};

RenderCompare compareRenders(const QString& a, const QString& b, const TwipsRect& box, const QString& folder)
{
    constexpr int Dpi = 480;
    constexpr double Square = 15;  // twips
    const int x = int(std::floor(box.left * Dpi / 1440)) - 10;
    const int y = int(std::floor(box.top * Dpi / 1440)) - 10;
    const int w = int(std::ceil(box.width * Dpi / 1440)) + 20;
    const int h = int(std::ceil(box.height * Dpi / 1440)) + 20;
    QImage img[2];
    const QString files[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        const QString prefix = folder + "/render-" + QFileInfo(files[i]).baseName();
        output("pdftoppm",
               {"-r", QString::number(Dpi), "-png", "-f", "1", "-l", "1", "-singlefile", "-x", QString::number(x), "-y",
                QString::number(y), "-W", QString::number(w), "-H", QString::number(h), files[i], prefix});
        img[i] = QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
    }
    RenderCompare rc;
    if (img[0].isNull() || img[0].size() != img[1].size()) {
        rc.differ = -1;
        return rc;
    }
    // Each pixel once, from one square inside the picture's border: a pixel wholly inside its
    // square must be equal, one that an edge passes through may not be.
    const double side = Square * Dpi / 1440;
    const double left0 = box.left * Dpi / 1440 - x;
    const double top0 = box.top * Dpi / 1440 - y;
    const auto within = [side](int p, double origin) {
        const double from = origin + std::floor((p + 0.5 - origin) / side) * side;
        return p >= from && p + 1 <= from + side;
    };
    for (int py = int(std::ceil(top0 + side)); py + 1 <= top0 + box.height * Dpi / 1440 - side; ++py) {
        for (int px = int(std::ceil(left0 + side)); px + 1 <= left0 + box.width * Dpi / 1440 - side; ++px) {
            const bool same = img[0].pixel(px, py) == img[1].pixel(px, py);
            if (within(px, left0) && within(py, top0)) {
                ++rc.compared;
                rc.differ += same ? 0 : 1;
            } else if (!same) {
                ++rc.edges;
            }
        }
    }
    return rc;
}

}  // namespace

int main(int argc, char** argv)
{
    // No display is needed: the offscreen platform unless the caller chose one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--run" || mode == "--list" || mode == "--strings") {
        QGuiApplication app(argc, argv);
        installJapaneseFonts();
        if (mode == "--run" && argc == 6) {
            return runOnce(argv);
        }
        if (mode == "--list" && (argc == 4 || argc == 5)) {
            return writeList(argv);
        }
        if (mode == "--strings" && argc == 4) {
            return runStrings(argv);
        }
        return 2;
    }
    QCoreApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    // The files go to a temporary folder, or to the folder named, which keeps them.
    pomelda::test::TestFolder dir;
    const QString folder =
        argc > 2 ? QDir(QString::fromLocal8Bit(argv[2])).absolutePath() : QString::fromStdString(dir.path());
    QDir().mkpath(folder);
    for (const char* name : {"Sample.qrn", "Msgbox02.ico"}) {
        QFile::remove(folder + "/" + name);
        if (!QFile::copy(QStringLiteral(POMELDA_DATA_DIR "/") + name, folder + "/" + name)) {
            std::fprintf(stderr, "bench_print: cannot copy %s\n", name);
            return 2;
        }
    }
    writePhoto(folder + "/" + Photo);
    writeMergeTable(folder + "/" + MergeTableFile);
    const QString self = QCoreApplication::applicationFilePath();
    const QString floorProgram = QFileInfo(self).absolutePath() + "/bench_floor";
    const QString list = folder + "/sheet.list";
    output(self, {"--list", folder, list});

    bool ok = true;
    auto goal = [&](bool met, const char* what) {
        if (!met) {
            std::printf("MISSED: %s\n", what);
            ok = false;
        }
    };

    // 1. Against the floor, in turns.
    Figures ours1000;
    std::vector<double> floorTimes;
    std::vector<double> floorCpu;
    for (int i = 0; i < reps; ++i) {
        runWay(ours1000, self, "ours", folder, folder + "/ours-1000.pdf", FloorSheets);
        const QStringList v = output(floorProgram, {list, folder + "/floor-1000.pdf", QString::number(FloorSheets)});
        floorTimes.push_back(v.value(0).toDouble());
        floorCpu.push_back(v.value(1).toDouble());
    }
    const double floorMs = median(floorTimes);
    const double toFloor = ours1000.ms() / floorMs;
    std::printf("%d sheets of the sample card with a 100 x 100 pixel photo, %d runs each in turns (median)\n",
                FloorSheets, reps);
    std::printf("  ours  %9.1f ms  %7.3f ms a sheet  %9.1f ms of processor  %8.1f KB\n", ours1000.ms(),
                ours1000.ms() / FloorSheets, median(ours1000.cpu), ours1000.bytes / 1024.0);
    std::printf("  floor %9.1f ms  %7.3f ms a sheet  %9.1f ms of processor  %8.1f KB\n", floorMs, floorMs / FloorSheets,
                median(floorCpu), QFileInfo(folder + "/floor-1000.pdf").size() / 1024.0);
    std::printf("  ours / floor: %.2f x the time, %.2f x the processor time\n", toFloor,
                median(ours1000.cpu) / median(floorCpu));
    goal(toFloor <= 1.1, "within 1.1 x the floor at 1,000 sheets");
    goal(ours1000.pages == FloorSheets, "one page a sheet");

    // 2. The ways of drawing the squares, in turns. fillRect is slow enough to show its cost in
    // a few sheets; the others need more to rise above the runs' noise.
    struct Way {
        const char* name;
        int sheets;
        const char* pdf;
    };
    const Way ways[5] = {{"none", WaySheets, "none"},
                         {"ours", WaySheets, "ours"},
                         {"drawImage", WaySheets, "drawImage"},
                         {"none", FewSheets, "none-few"},
                         {"fillRect", FewSheets, "fillRect"}};
    Figures f[5];
    for (int r = 0; r < reps; ++r) {
        for (int i = 0; i < 5; ++i) {
            runWay(f[i], self, ways[i].name, folder, folder + "/" + ways[i].pdf + ".pdf", ways[i].sheets);
        }
    }
    const Images ourImages = imagesOf(folder + "/ours.pdf");
    const Images plainImages = imagesOf(folder + "/drawImage.pdf");
    const RenderCompare rc = compareRenders(folder + "/ours.pdf", folder + "/fillRect.pdf", f[1].photo, folder);
    // A way's own cost a picture, in microseconds: its run less the run without pictures of the
    // same sheets. Below a microsecond it is lost in the noise, and counted as one.
    const auto own = [&](int i) {
        const int none = ways[i].sheets == WaySheets ? 0 : 3;
        return std::max(1.0, (f[i].ms() - f[none].ms()) * 1000 / std::max(1, f[i].pictures));
    };
    const auto perPage = [&](int i) { return double(f[i].bytes) / std::max(1, f[i].pages); };

    std::printf("\nthe pictures drawn four ways, %d runs each in turns (%d sheets of %d pictures each; fillRect "
                "%d sheets)\n",
                reps, WaySheets, f[1].pictures / std::max(1, f[1].pages), FewSheets);
    std::printf("%-10s %8s %10s %16s %10s %14s\n", "", "sheets", "run ms", "us a picture", "peak MB", "KB a page");
    for (int i = 0; i < 5; ++i) {
        const bool none = std::string(ways[i].name) == "none";
        std::printf("%-10s %8d %10.1f %16s %10.1f %14.1f\n", ways[i].name, ways[i].sheets, f[i].ms(),
                    none ? "-" : qPrintable(QString::number(own(i), 'f', 1)), f[i].kb / 1024.0, perPage(i) / 1024.0);
    }
    const double cheaperA = own(4) / own(1);
    const double smallerA = perPage(4) / perPage(1);
    const double costB = own(1) / own(2);
    const double sizeB = perPage(1) / perPage(2);
    std::printf("a picture's own cost (its run less the run without pictures): fillRect / ours %.0f x, ours / "
                "drawImage %.3f x\n",
                cheaperA, costB);
    std::printf("whole runs of %d sheets: ours / drawImage %.2f x the time; a page: fillRect / ours %.1f x the size, "
                "ours / drawImage %.2f x\n",
                WaySheets, f[1].ms() / f[2].ms(), smallerA, sizeB);
    std::printf("images in ours: %d drawn, %lld object(s), %d JPEG; in drawImage: %d drawn, %d JPEG\n", ourImages.uses,
                static_cast<long long>(ourImages.objects.size()), ourImages.jpeg, plainImages.uses, plainImages.jpeg);
    std::printf("first photo rendered at 480 dpi, ours against fillRect: %d of %d pixels inside the squares "
                "differ; %d pixels cut by the squares' edges round to the other side\n",
                rc.differ, rc.compared, rc.edges);
    goal(cheaperA >= 10, "pictures 10 x cheaper than fillRect");
    goal(smallerA >= 10, "10 x smaller than fillRect");
    goal(costB <= 2, "pictures within 2 x of drawImage in cost");
    goal(sizeB <= 2, "within 2 x of drawImage in size");
    goal(ourImages.jpeg == 0 && ourImages.uses > 0, "no JPEG image in ours");
    goal(rc.differ == 0 && rc.compared > 0, "the same picture as fillRect, pixel for pixel inside the squares");
    goal(f[1].pages == WaySheets && f[2].pages == WaySheets && f[4].pages == FewSheets, "one page a sheet");

    // 3. A sheet of 32,767 strings, in turns with the floor drawing the same.
    const QString stringList = folder + "/strings.list";
    output(self, {"--list", folder, stringList, "strings"});
    std::vector<double> stringMs;
    std::vector<double> gaps;
    std::vector<double> ends;
    std::vector<double> stringFloor;
    int turns = 0;
    for (int r = 0; r < reps; ++r) {
        const QStringList v = output(self, {"--strings", folder, folder + "/strings.pdf"});
        stringMs.push_back(v.value(0).toDouble());
        gaps.push_back(v.value(1).toDouble());
        turns = v.value(2).toInt();
        ends.push_back(v.value(3).toDouble());
        stringFloor.push_back(
            output(floorProgram, {stringList, folder + "/strings-floor.pdf", "1"}).value(0).toDouble());
    }
    std::printf("\none sheet of %d strings a card (10 cards), %d runs each in turns (median)\n", Strings, reps);
    std::printf("  ours %.1f ms, floor %.1f ms: %.2f x the floor\n", median(stringMs), median(stringFloor),
                median(stringMs) / median(stringFloor));
    std::printf("  longest gap between two turns of the window's event loop: %.1f ms (%d turns)\n", median(gaps),
                turns);
    std::printf("  the end of the document, on the print's thread: %.1f ms\n", median(ends));
    goal(median(gaps) < 100, "the window's event loop turns within 100 ms all through the print");

    // 4. Both faces against the front alone, in turns.
    Figures oneSided;
    Figures twoSided;
    for (int r = 0; r < reps; ++r) {
        runWay(twoSided, self, "both", folder, folder + "/both-1000.pdf", FloorSheets);
        runWay(oneSided, self, "ours", folder, folder + "/one-1000.pdf", FloorSheets);
    }
    const double twoToOne = twoSided.ms() / oneSided.ms();
    std::printf("\n%d sheets printed two-sided (two pages a sheet) against one-sided, %d runs each in turns "
                "(median)\n",
                FloorSheets, reps);
    std::printf("  two-sided %9.1f ms  %9.1f ms of processor  %d pages  %8.1f KB\n", twoSided.ms(),
                median(twoSided.cpu), twoSided.pages, twoSided.bytes / 1024.0);
    std::printf("  one-sided %9.1f ms  %9.1f ms of processor  %d pages  %8.1f KB\n", oneSided.ms(),
                median(oneSided.cpu), oneSided.pages, oneSided.bytes / 1024.0);
    std::printf("  two-sided / one-sided: %.2f x the time, %.2f x the processor time\n", twoToOne,
                median(twoSided.cpu) / median(oneSided.cpu));
    goal(twoToOne <= 2.2, "two-sided within 2.2 x one-sided at 1,000 sheets");
    goal(twoSided.pages == 2 * FloorSheets && oneSided.pages == FloorSheets,
         "two pages a sheet two-sided, one one-sided");

    // 5. A merged run against the same card with its text fixed, in turns.
    Figures mergedRun;
    Figures fixedRun;
    for (int r = 0; r < reps; ++r) {
        runWay(mergedRun, self, "merged", folder, folder + "/merged-1000.pdf", FloorSheets);
        runWay(fixedRun, self, "fixed", folder, folder + "/fixed-1000.pdf", FloorSheets);
    }
    std::printf("\n%d rows merged into %d sheets (a name and a phone number a card, right-aligned) against the "
                "same card with that text fixed, %d runs each in turns (median)\n",
                MergeRows, FloorSheets, reps);
    std::printf("  merged %9.1f ms  %9.1f ms of processor  %d pages  %8.1f KB  %6.2f KB a sheet\n", mergedRun.ms(),
                median(mergedRun.cpu), mergedRun.pages, mergedRun.bytes / 1024.0,
                mergedRun.bytes / 1024.0 / std::max(1, mergedRun.pages));
    std::printf("  fixed  %9.1f ms  %9.1f ms of processor  %d pages  %8.1f KB  %6.2f KB a sheet\n", fixedRun.ms(),
                median(fixedRun.cpu), fixedRun.pages, fixedRun.bytes / 1024.0,
                fixedRun.bytes / 1024.0 / std::max(1, fixedRun.pages));
    std::printf("  merged / fixed: %.2f x the time, %.2f x the processor time, %.2f x the size\n",
                mergedRun.ms() / fixedRun.ms(), median(mergedRun.cpu) / median(fixedRun.cpu),
                double(mergedRun.bytes) / std::max<qint64>(1, fixedRun.bytes));
    goal(mergedRun.pages == FloorSheets && fixedRun.pages == FloorSheets, "one page a sheet, merged and fixed");
    return ok ? 0 : 1;
}
