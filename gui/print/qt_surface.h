#pragma once
// The printer surface on a paged paint device: a QPrinter (the system's printer through its print
// service, or a PDF file; made by the widgets layer, which owns Qt's print support) or a
// QPdfWriter (the batch output). Twips are converted to device units here (x × resolution /
// 1440), text is measured on the device, and a picture's squares go out as one lossless image,
// or its file at the device's resolution (file_picture.h).

#include "core/print/printer_surface.h"
#include "gui/fonts/vertical_text.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QRectF>
#include <QTransform>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

class QPagedPaintDevice;

namespace pomelda {

// What the sharp pictures of one run may write: the printed pixels of their bitmaps (each kept
// for the run, so that it is written once) and the vectors of every drawing (written again for
// every card), in bytes.
inline constexpr qint64 kSharpBytesPerRun = qint64(256) << 20;

// Why a print failed when memory ran out under the paint engine.
inline constexpr const char* PrintOutOfMemoryMessage = "メモリが足りないため印刷できませんでした。";

class QtPrinterSurface : public PrinterSurface {
public:
    struct Target {
        QPagedPaintDevice* device = nullptr;  // stays the caller's
        // A PDF file keeps every document of the run as a page of that one file, so that no
        // sheet overwrites the one before; for the system printer every document is a job.
        bool oneFile = false;
        bool monochrome = false;            // the printer prints in grey scale
        std::function<void()> highQuality;  // the device's own high print quality, if any
        // The PDF file the device writes, when it writes one: named in the message when the file
        // cannot be written. Empty for the system printer.
        std::string pdfFile;
        // Names the next job of the print service (a QPrinter's document name), if the device has
        // jobs; called with the surface's title (once one is set) before each document begins.
        std::function<void(const std::string&)> title = nullptr;
        // How the sheet stands upright on the page, which setPortrait() turns the page to: the
        // orientation of the layout's paper (landscape for a paper that lies across).
        QPageLayout::Orientation upright = QPageLayout::Portrait;
        // Asks the device for two-sided printing about the paper's long edge (true) or gives it
        // back what it had (false), for the documents begun from then on; none for a device
        // without sides (a PDF file).
        std::function<void(bool)> twoSided = nullptr;
    };
    explicit QtPrinterSurface(Target target);
    ~QtPrinterSurface() override;
    QtPrinterSurface(const QtPrinterSurface&) = delete;
    QtPrinterSurface& operator=(const QtPrinterSurface&) = delete;

    void setTitle(const std::string& title) override { title_ = title; }
    void setPortrait() override;
    void setHighQuality() override;
    void setScaleTwips() override;
    void setFont(const std::string& name, float size, bool bold, bool italic) override;
    void setTextColor(int32_t color) override;
    bool isMonochrome() const override;
    void setCurrentX(float x) override;
    void setCurrentY(float y) override;
    float currentX() const override;
    float currentY() const override;
    void print(const std::string& text) override;
    float textWidth(const std::string& text) override;
    // Shaped and drawn as the card preview draws it (gui/fonts/vertical_text.h), at the device's
    // resolution.
    void printVertical(const std::string& text, bool uprightNumbers) override;
    float verticalWidth(const std::string& text, bool uprightNumbers) override;
    void setPenWidth(int pixels) override;
    void line(TwipsPoint from, TwipsPoint to, int32_t color) override;
    void fillRect(const TwipsRect& r, int32_t color) override;
    void squares(const SquarePicture& picture) override;
    // The file's picture (a QtFilePicture) at the device's resolution: a bitmap as one image,
    // drawn again for every card that shows it (so the PDF engine writes it once), vectors as
    // vectors. Any other file falls back to the squares. Within the run's budget of sharp bytes
    // (kSharpBytesPerRun): a bitmap's printed pixels count once, vectors every time they are
    // drawn. A file that passes it, or whose pixels memory cannot hold, prints as its squares for
    // the rest of the run, and the call answers false.
    bool sharpPicture(const SharpPicture& picture) override;
    TwipsRect printableArea() override;
    // The turn becomes the painter's own transform, under the canvas's, so that every mark is
    // turned at one place: text stays text, a cosmetic line stays as many device pixels wide,
    // and a picture's pixels stay its own.
    void setPageTurn(const PageTurn& turn) override;
    void endDoc() override;
    // The next drawing opens the next page of the document under way.
    void newPage() override;
    void setTwoSided(bool on) override;

    // Paints on `canvas`, a picture of the page, instead of the device, which still gives the
    // page, the resolution and the measure of text, so that the picture shows the page as the
    // device prints it (the print preview). Each time the painter begins on the canvas, `begun`
    // sets it up: its transform from device units to the canvas's pixels, and its clip. A line
    // shows as wide as it prints, and at least a pixel wide; a bold that the face lacks is made
    // as Qt's PDF output makes it. Called before anything is drawn; the canvas stays the
    // caller's.
    void setCanvas(QPaintDevice* canvas, std::function<void(QPainter&)> begun);

    // Ends what is still open (the PDF file of a run). Returns false when nothing could be
    // printed: no printer, a print service that refused the job, a file that could not be
    // written, or a run that drew nothing at all; error() then says why, in Japanese, for the
    // user.
    bool finish();
    bool failed() const { return !error_.empty(); }
    // What the sharp pictures of this run may still write, in bytes (kSharpBytesPerRun unless
    // set): a smaller budget lets a test show the bound without gigabytes.
    void setSharpBudget(qint64 bytes) { sharpLeft_ = bytes; }
    const std::string& error() const { return error_; }

    // The painter on the device's current page, begun (or the next page opened) if need be;
    // nullptr once the device has refused. Its coordinates are device units from the drawing
    // origin. For drawing the surface does not offer (comparisons in the benchmark).
    QPainter* painter();
    // Twips from the drawing origin in device units.
    QRectF toDevice(const TwipsRect& r) const;
    // The documents begun so far (pages of the file, or jobs).
    int documents() const { return documents_; }

private:
    bool begin();
    void applyPageLayout();
    double dpiX() const;
    double dpiY() const;
    QPointF toDevice(TwipsPoint p) const;
    // The drawing calls, without the guard against exceptions that the public ones put round them.
    void printLine(const std::string& text);
    float measure(const std::string& text);
    // The layout of a vertical text in the current face at the device's resolution, kept for the
    // run as the widths are.
    const VerticalText& verticalLayout(const std::string& text, bool uprightNumbers);
    void drawVerticalText(const std::string& text, bool uprightNumbers);
    void drawLine(TwipsPoint from, TwipsPoint to, int32_t color);
    void drawSquares(const SquarePicture& picture);
    bool drawSharp(const SharpPicture& picture);
    void drawPictureRows(const SquarePicture& picture, int32_t firstRow, int32_t rows);
    QImage pictureImage(const SquarePicture& picture, int32_t firstRow, int32_t rows);
    void fail(const std::string& message);
    // Runs `draw`, turning any exception from it (memory the paint engine could not have, say)
    // into a failed print, so that none leaves the surface.
    template <typename Draw>
    void guarded(Draw&& draw) noexcept;
    void failOnException() noexcept;
    // Ends the painter; false when the device refused or threw.
    bool endPainter() noexcept;
    // Prints `picture`'s squares in place of its file for the rest of the run.
    bool refuseSharp(const SharpPicture& picture);

    // Sets the painter's transform: the page's turn in device units, then what the canvas set up.
    void applyTurn();

    Target target_;
    PageTurn turn_;
    QTransform base_;  // the painter's transform as the canvas set it up (none on the device)
    QPaintDevice* canvas_ = nullptr;
    std::function<void(QPainter&)> canvasBegun_;
    std::string error_;
    std::string title_;
    std::unique_ptr<QPainter> painter_;
    bool newPagePending_ = false;  // a document of the file has ended; the next drawing opens a page
    int documents_ = 0;
    double dpiX_ = 0;  // of the device while the painter is active
    double dpiY_ = 0;

    // The faces of the run, each set up and measured once: a card sets the same few faces for
    // every string, and a run prints the same texts in every slot.
    struct Face {
        QFont font;
        std::optional<QFontMetricsF> metrics;           // on the device, made when first needed
        std::unordered_map<std::string, float> widths;  // twips
        // Vertical texts laid out, by their text and whether numbers stand side by side.
        std::map<std::pair<std::string, bool>, VerticalText> vertical;
        std::optional<bool> madeBold;  // bold asked of a face that has none
    };
    using FaceKey = std::tuple<std::string, double, bool, bool>;
    Face& face() { return faces_[face_]; }
    const QFontMetricsF& metrics();
    bool madeBold();

    std::vector<Face> faces_;
    std::map<FaceKey, size_t> faceOf_;
    size_t face_ = 0;
    std::pair<double, double> metricsDpi_{0, 0};  // of the metrics and widths kept
    // What the painter was last given, so that it is not set again string by string; reset
    // whenever the painter begins.
    size_t painterFace_ = SIZE_MAX;
    bool painterPenIsText_ = false;
    QColor textColor_ = Qt::black;
    int penWidth_ = 1;
    float currentX_ = 0;
    float currentY_ = 0;

    // The images made of the pictures drawn so far, by the grid they show (kept alive here, so
    // that its address names it alone) and the part of it: every card of a run that shows the
    // same grid draws the same image (one cacheKey), so the PDF engine writes it once.
    struct KeptImage {
        std::shared_ptr<const PixelGrid> grid;
        QImage image;
    };
    std::map<std::tuple<const PixelGrid*, int32_t, int32_t, int32_t>, KeptImage> images_;
    // The same for bitmaps from their files, by the file and the pixels sampled of it (the same
    // for every card, whichever device pixels its box covers); a null image where nothing of it
    // prints. Kept for the whole run within the sharp budget, so each is written once.
    struct KeptFileImage {
        std::shared_ptr<const FilePicture> file;
        QImage image;
    };
    std::map<std::tuple<const FilePicture*, int, int>, KeptFileImage> fileImages_;
    qint64 sharpLeft_ = kSharpBytesPerRun;
    // The files that print as their squares for the rest of the run.
    std::map<const FilePicture*, std::shared_ptr<const FilePicture>> refusedFiles_;
    qint64 imageBytes_ = 0;
    // Makes room for `bytes` more among the kept images; false when one image that large is not kept.
    bool keepImageBytes(qint64 bytes);
};

}  // namespace pomelda
