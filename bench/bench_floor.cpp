// The floor of a print run to PDF: the least Qt program that writes the same PDF as the program's
// print of a sheet repeated over many pages, the same text in the same faces at the same places,
// the same lines, and one lossless image for each card's picture, one image object a picture.
// bench_print writes what one sheet draws into a plain list (in printer twips) and runs this
// program beside its own print, in turns.
//
// Usage: bench_floor LIST OUT.pdf SHEETS
//   prints "ms cpu" on standard output: the time from opening the PDF to the file written, the
//   pictures' reading and stretching included (the list is read beforehand), and the processor
//   time spent meanwhile, in milliseconds.
//
// The list, one drawing a line, fields separated by tabs:
//   font FAMILY POINTS BOLD ITALIC      the face as installed (substitution done by the writer)
//   color RGB                            the text colour, red + 256 x green + 65536 x blue
//   text X Y TEXT                        the text's top-left corner
//   pen PIXELS                           the pen width of the lines that follow
//   line X1 Y1 X2 Y2 RGB
//   image FILE WIDTH HEIGHT X Y W H      FILE stretched smoothly to WIDTH x HEIGHT pixels, drawn
//                                        unsmoothed into the box, transparent where it is

#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <vector>

namespace {

struct Step {
    enum Kind { Font, Color, Text, Pen, Line, Image } kind = Font;
    double v[7] = {};
    QString text;  // the text, the face or the picture file
    QString key;   // of a face or a picture: what the program makes once
};

QColor colorOf(double v)
{
    const int c = static_cast<int>(v);
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_floor LIST OUT.pdf SHEETS\n");
        return 2;
    }
    QFile listFile(QString::fromLocal8Bit(argv[1]));
    if (!listFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_floor: cannot read %s\n", argv[1]);
        return 2;
    }
    // The list is read before the clock starts: what is timed is the drawing.
    std::vector<Step> steps;
    QTextStream in(&listFile);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        QStringList f = in.readLine().split('\t');
        const QString k = f.takeFirst();
        Step s;
        s.kind = k == "font"    ? Step::Font
                 : k == "color" ? Step::Color
                 : k == "text"  ? Step::Text
                 : k == "pen"   ? Step::Pen
                 : k == "line"  ? Step::Line
                                : Step::Image;
        const int first = s.kind == Step::Font || s.kind == Step::Image ? 1 : 0;
        for (int i = first; i < f.size() && i - first < 7; ++i) {
            s.v[i - first] = f[i].toDouble();
        }
        if (s.kind == Step::Text) {
            s.text = f.value(2);
        } else if (first == 1) {
            s.text = f.value(0);
            s.key = f.mid(0, s.kind == Step::Font ? 4 : 3).join('\t');
        }
        steps.push_back(s);
    }
    const int sheets = std::atoi(argv[3]);

    QElapsedTimer timer;
    timer.start();
    rusage u0{};
    getrusage(RUSAGE_SELF, &u0);
    const double cpu0 =
        (u0.ru_utime.tv_sec + u0.ru_stime.tv_sec) * 1e3 + (u0.ru_utime.tv_usec + u0.ru_stime.tv_usec) / 1e3;
    QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&writer);
    const double sx = writer.logicalDpiX() / 1440.0;
    const double sy = writer.logicalDpiY() / 1440.0;

    // Each picture read and stretched once, each face set up once; every card draws that one
    // image in those faces.
    QHash<QString, QImage> images;
    QHash<QString, QFont> fonts;
    QHash<QString, double> ascents;
    for (const Step& s : steps) {
        if (s.kind == Step::Image && !images.contains(s.key)) {
            images.insert(s.key, QImage(s.text).scaled(int(s.v[0]), int(s.v[1]), Qt::IgnoreAspectRatio,
                                                       Qt::SmoothTransformation));
        } else if (s.kind == Step::Font && !fonts.contains(s.key)) {
            QFont font(s.text);
            font.setPointSizeF(s.v[0]);
            font.setBold(s.v[1] != 0);
            font.setItalic(s.v[2] != 0);
            fonts.insert(s.key, font);
            ascents.insert(s.key, QFontMetricsF(font, &writer).ascent());
        }
    }
    std::vector<const QFont*> fontOf(steps.size(), nullptr);
    std::vector<double> ascentOf(steps.size(), 0);
    std::vector<const QImage*> imageOf(steps.size(), nullptr);
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].kind == Step::Font) {
            fontOf[i] = &*fonts.constFind(steps[i].key);
            ascentOf[i] = ascents.value(steps[i].key);
        } else if (steps[i].kind == Step::Image) {
            imageOf[i] = &*images.constFind(steps[i].key);
        }
    }
    p.setRenderHint(QPainter::LosslessImageRendering, true);
    for (int sheet = 0; sheet < sheets; ++sheet) {
        if (sheet > 0) {
            writer.newPage();
        }
        double ascent = 0;
        QColor textColor = Qt::black;
        QPen pen;
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::FlatCap);
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step& s = steps[i];
            switch (s.kind) {
            case Step::Font:
                p.setFont(*fontOf[i]);
                ascent = ascentOf[i];
                break;
            case Step::Color: textColor = colorOf(s.v[0]); break;
            case Step::Text:
                p.setPen(textColor);
                p.drawText(QPointF(s.v[0] * sx, s.v[1] * sy + ascent), s.text);
                break;
            case Step::Pen: pen.setWidth(int(s.v[0])); break;
            case Step::Line:
                pen.setColor(colorOf(s.v[4]));
                p.setPen(pen);
                p.drawLine(QPointF(s.v[0] * sx, s.v[1] * sy), QPointF(s.v[2] * sx, s.v[3] * sy));
                break;
            case Step::Image:
                p.drawImage(QRectF(s.v[2] * sx, s.v[3] * sy, s.v[4] * sx, s.v[5] * sy), *imageOf[i]);
                break;
            }
        }
    }
    if (!p.end()) {
        std::fprintf(stderr, "bench_floor: the PDF could not be written\n");
        return 1;
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const double cpu = (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    std::printf("%.1f %.1f\n", double(timer.nsecsElapsed()) / 1e6, cpu - cpu0);
    return 0;
}
