#include "widgets/print/print_session.h"

#include "core/merge/table_path.h"
#include "core/print/calibration_mark.h"
#include "core/print/outline.h"
#include "gui/print/paper_page.h"
#include "gui/print/print_thread.h"
#include "gui/print/qt_surface.h"
#include "gui/print/whole_file.h"
#include "widgets/print/preview_card_view.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

namespace pomelda {
namespace {

QString absolutePdfPath(const QPrinter& p)
{
    return QFileInfo(p.outputFileName()).absoluteFilePath();
}

std::string pdfNotWritten(const QString& path)
{
    return "PDFファイルに書き込めません。(" + path.toStdString() + ")";
}

// A print to a PDF file: the pages go into a temporary file beside it, which replaces the file
// only when the whole of it has been written and flushed to the disk.
class FileRun : public RunSurface {
public:
    explicit FileRun(QPrinter& printer) : path_(absolutePdfPath(printer)), file_(path_)
    {
        opened_ = file_.openFile();
        if (opened_) {
            writer_ = std::make_unique<QPdfWriter>(&file_);
            writer_->setCreator(QStringLiteral("Pomelda"));
            writer_->setTitle(printer.docName());
            writer_->setResolution(printer.resolution());
            // The page as the set-up chose it, with no border: a PDF page can be drawn to its edge.
            QPageLayout layout = printer.pageLayout();
            layout.setMinimumMargins(QMarginsF());
            layout.setMargins(QMarginsF());
            writer_->setPageLayout(layout);
        }
        QtPrinterSurface::Target t;
        t.device = writer_.get();
        t.oneFile = true;
        t.upright = printer.pageLayout().orientation();
        t.monochrome = printer.colorMode() == QPrinter::GrayScale;
        surface_ = std::make_unique<QtPrinterSurface>(std::move(t));
    }

    PrinterSurface& surface() override { return *surface_; }

    bool finish(std::string& error) override
    {
        const bool drawn = surface_->finish();
        if (!opened_) {
            error = pdfNotWritten(path_);
            return false;
        }
        if (!drawn) {
            file_.cancel();
            error = surface_->error();
            return false;
        }
        // A write cut short by a full disk is not reported by the PDF writer: the file is only
        // taken when every write of it went through and it has reached the disk.
        if (file_.handedOver() == 0) {
            file_.cancel();
        }
        if (file_.handedOver() == 0 || !file_.commit()) {
            error = pdfNotWritten(path_);
            return false;
        }
        written_ = path_.toStdString();
        return true;
    }

    std::string writtenFile() const override { return written_; }

private:
    QString path_;
    WholeFile file_;
    bool opened_ = false;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QtPrinterSurface> surface_;
    std::string written_;
};

class QtRun : public RunSurface {
public:
    explicit QtRun(QtPrinterSurface::Target target) : surface_(std::move(target)) {}
    PrinterSurface& surface() override { return surface_; }
    bool finish(std::string& error) override
    {
        if (surface_.finish()) {
            return true;
        }
        error = surface_.error();
        return false;
    }

private:
    QtPrinterSurface surface_;
};

// The picture files missing of the faces that print: the front's, and the back's when there is
// one (its items named as the back counts them).
std::vector<MissingPicture> missingOnFaces(const State& st, const CardView& front, const CardView* back)
{
    std::vector<MissingPicture> missing = missingPictures(st, front);
    if (back != nullptr) {
        const std::vector<MissingPicture> more = missingPictures(st, *back, {}, Side::Back);
        missing.insert(missing.end(), more.begin(), more.end());
    }
    return missing;
}

// A print of the whole sheet that would put no card on the paper; a sheet without slots prints
// nothing anyway, and says so as it always did.
bool everyCardOffPaper(const State& st, PrinterSurface& surface)
{
    return slotsPerSheet(st) > 0 && !anyCardOnPaper(st, surface);
}

}  // namespace

void putOnPaper(QPrinter& printer, const Document& d)
{
    printer.setPageSize(pageSizeOf(d.paper));
    printer.setPageOrientation(orientationOf(d));
}

bool printsToFile(const QPrinter& p)
{
    return p.outputFormat() == QPrinter::PdfFormat && !p.outputFileName().isEmpty();
}

std::string QtPrintOutput::unavailable(QPrinter& printer)
{
    if (printsToFile(printer)) {
        // A folder, a device or a pipe of that name is never replaced by the print.
        const QFileInfo target(absolutePdfPath(printer));
        if (target.exists() && !target.isFile()) {
            return pdfNotWritten(target.absoluteFilePath()) + "\r\n" + NotAFileMessage;
        }
        return {};
    }
    if (!QPrinterInfo::availablePrinters().isEmpty()) {
        return {};
    }
    return NoPrinterMessage;
}

std::unique_ptr<RunSurface> QtPrintOutput::begin(QPrinter& printer)
{
    // The drawing origin is the corner of what the printer can print, not Qt's default margin
    // inside it: that is the origin the printer offsets are measured from.
    const QPageLayout layout = printer.pageLayout();
    printer.setPageMargins(layout.minimumMargins(), layout.units());
    if (printsToFile(printer)) {
        return std::make_unique<FileRun>(printer);
    }
    QtPrinterSurface::Target t;
    t.device = &printer;
    t.monochrome = printer.colorMode() == QPrinter::GrayScale;
    t.upright = printer.pageLayout().orientation();
    // Both faces of a sheet go in one job, asked two-sided about the long edge; the printer's own
    // choice comes back afterwards.
    t.twoSided = [&printer, own = printer.duplex()](bool on) {
        printer.setDuplex(on ? QPrinter::DuplexLongSide : own);
    };
    // Each sheet is a job of its own, named by its title, so that no job's file replaces another's.
    t.title = [&printer](const std::string& title) { printer.setDocName(QString::fromStdString(title)); };
    t.highQuality = [&printer] {
        // The finest resolution the printer offers, if it is finer than the high resolution the
        // printer already has (a PDF offers only 72 dpi); it can change only before the page
        // starts.
        const QList<int> r = printer.supportedResolutions();
        if (!printer.paintingActive() && !r.isEmpty()) {
            const int finest = *std::max_element(r.begin(), r.end());
            if (finest > printer.resolution()) {
                printer.setResolution(finest);
            }
        }
    };
    return std::make_unique<QtRun>(std::move(t));
}

std::optional<MarkPage> QtPrintOutput::portraitPage(QPrinter& printer)
{
    // As a print sets the page up: portrait, the printer's own minimum margins, none for a file.
    QPageLayout layout = printer.pageLayout();
    layout.setOrientation(QPageLayout::Portrait);
    if (printsToFile(printer)) {
        layout.setMinimumMargins(QMarginsF());
        layout.setMargins(QMarginsF());
    } else {
        layout.setMargins(layout.minimumMargins());
    }
    const QRectF points = layout.paintRect(QPageLayout::Point);
    const QRectF paper = layout.fullRect(QPageLayout::Millimeter);
    // A point is 20 twips.
    return MarkPage{{0, 0, static_cast<float>(points.width() * 20), static_cast<float>(points.height() * 20)},
                    static_cast<float>(paper.width()),
                    static_cast<float>(paper.height())};
}

PrintSession::PrintSession(State& st, CardPreview& preview, QLabel* lblCount, QObject* parent)
    : QObject(parent), st_(st), preview_(preview), lblCount_(lblCount), output_(std::make_unique<QtPrintOutput>())
{
    setUpDialog_ = [](QPrinter& p, QWidget* parent) {
        QPrintDialog d(&p, parent);
        return d.exec() == QDialog::Accepted;
    };
    tableChooser_ = [](QWidget* parent, const QString& folder) -> std::optional<QString> {
        const QString path = QFileDialog::getOpenFileName(
            parent, QStringLiteral("差し込みファイルの選択"), folder,
            QStringLiteral("CSV ファイル (*.csv *.CSV *.txt *.TXT);;すべてのファイル (*)"));
        if (path.isEmpty()) {
            return std::nullopt;
        }
        return path;
    };
}

PrintSession::~PrintSession() = default;

QPrinter& PrintSession::printer()
{
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    return *printer_;
}

void PrintSession::setOutput(std::unique_ptr<PrintOutput> output)
{
    output_ = std::move(output);
}

void PrintSession::setSetUpDialog(std::function<bool(QPrinter&, QWidget*)> dialog)
{
    setUpDialog_ = std::move(dialog);
}

bool PrintSession::ready()
{
    if (printing_) {
        return false;
    }
    const std::string why = output_->unavailable(printer());
    if (!why.empty()) {
        st_.ui->msgBox(why);
        return false;
    }
    return true;
}

void PrintSession::stop()
{
    if (printing_) {
        stop_ = true;
    }
}

bool PrintSession::run(const std::function<std::string(State&, PrinterSurface&, CardView&, PrintProgress&)>& draw,
                       const std::function<void()>& settle, bool withCard)
{
    if (!ready()) {
        return false;
    }
    // The card as it stands now is what prints: its front, whichever face the window shows, and
    // its back when it has one.
    PreviewCardView view(preview_, st_, Side::Front);
    back_.reset();
    if (withCard && hasBack(st_)) {
        back_ = std::make_unique<PreviewCardView>(preview_, st_, Side::Back);
    }
    if (withCard) {
        // Said before anything is printed, so that the user knows why a logo is not on the card.
        const std::vector<MissingPicture> missing = missingOnFaces(st_, view, back_.get());
        if (!missing.empty()) {
            st_.ui->msgBox(missingPicturesMessage(missing));
        }
    }
    bool ok = false;
    std::string error;
    std::string refused;
    std::string written;
    {
        // The flag and the buttons come back however the print ends.
        struct Printing {
            PrintSession& s;
            explicit Printing(PrintSession& session) : s(session)
            {
                s.printing_ = true;
                s.stop_ = false;
                emit s.printingChanged(true);
            }
            ~Printing()
            {
                s.printed_ = nullptr;
                s.printing_ = false;
                s.stop_ = false;
                emit s.printingChanged(false);
            }
        } printing(*this);
        // The print's own copy of the document: its messages go through the window's thread.
        State printed = st_;
        // A PDF file holds what the print preview shows: no printer's offsets move its page.
        if (printsToFile(printer())) {
            leaveOutPrinterOffsets(printed);
        }
        WindowThreadPlatform desktop(*st_.ui);
        printed.ui = &desktop;
        printed_ = &printed;
        // A PDF file of the run is titled after the layout; a job of the print service takes
        // the title of its own sheet from the surface.
        printer().setDocName(QString::fromStdString(printTitle(st_.XNameQrn)));
        putOnPaper(printer(), st_);
        std::unique_ptr<RunSurface> run = output_->begin(printer());
        {
            WindowProgress progress(lblCount_);
            const bool ended = runBeside([&] {
                bool drawn = true;
                try {
                    refused = draw(printed, run->surface(), view, progress);
                } catch (...) {
                    // The document is ended all the same, and the print reported as failed.
                    drawn = false;
                }
                ok = run->finish(error) && drawn;
            });
            ok = ok && ended;
        }
        if (!refused.empty()) {
            // Nothing was drawn: the file or the job that would have been blank is dropped.
            ok = false;
            error = refused;
        }
        st_.StartPos = printed.StartPos;
        st_.flgTest = printed.flgTest;
        written = run->writtenFile();
        back_.reset();
    }
    if (settle) {
        settle();
    }
    if (!ok) {
        st_.ui->msgBox(error.empty() ? std::string(PrintFailedMessage) : error);
    } else if (!written.empty()) {
        st_.ui->msgBox(std::string(PdfWrittenMessage) + "\r\n" + written);
    }
    emit finished();
    return ok;
}

CardFaces PrintSession::faces(CardView& front)
{
    return CardFaces{front, back_ ? *back_ : front};
}

bool PrintSession::printSheets(int sheets, const RunHooks& hooks, bool quiet, PrintSides asked)
{
    return printRunOf(sheets, nullptr, hooks, quiet, asked);
}

bool PrintSession::printMerge(const MergePrint& merge, const RunHooks& hooks, bool quiet, PrintSides sides)
{
    return printRunOf(1, &merge, hooks, quiet, sides);
}

std::optional<QString> PrintSession::chooseTable(QWidget* parent, const QString& folder)
{
    return tableChooser_(parent, folder);
}

void PrintSession::setTableChooser(std::function<std::optional<QString>(QWidget*, const QString&)> chooser)
{
    tableChooser_ = std::move(chooser);
}

bool PrintSession::printRunOf(int sheets, const MergePrint* merge, const RunHooks& hooks, bool quiet, PrintSides asked)
{
    if (printing_) {
        return false;
    }
    // Nothing asked for is nothing to print: no printer is needed for it.
    if (sheets <= 0) {
        return true;
    }
    // The captions go to the window's thread; the run stops when the session is asked (the
    // dialog's 中 止, the user leaving) or the caller's own question says so at a turn.
    Relay<std::string> sheetCaption(hooks.sheetCaption);
    Relay<std::string> slotCaption(hooks.slotCaption);
    RunHooks onThread;
    if (hooks.sheetCaption) {
        onThread.sheetCaption = [&sheetCaption](const std::string& text) { sheetCaption.set(text); };
    }
    if (hooks.slotCaption) {
        onThread.slotCaption = [&slotCaption](const std::string& text) { slotCaption.set(text); };
    }
    onThread.stopRequested = [this] { return stop_.load(); };
    QTimer asking;
    if (hooks.stopRequested) {
        connect(&asking, &QTimer::timeout, this, [this, asked = hooks.stopRequested] {
            if (printing_ && asked()) {
                stop_ = true;
            }
        });
        asking.start(10);
    }
    return run(
        [&](State& printed, PrinterSurface& surface, CardView& view, PrintProgress& progress) -> std::string {
            const PrintSides sides = sidesOf(printed, asked);
            if (sides == PrintSides::Front ? everyCardOffPaper(printed, surface)
                                           : slotsPerSheet(printed) > 0 && !anyCardOnPaper(printed, surface, sides)) {
                return NoCardOnPaperMessage;
            }
            // Whole sheets, whatever the start-slot dialog set last: a card a page would waste
            // the sheets.
            printed.flgTest = 0;
            if (merge) {
                // The fields are checked on the document as it prints, before anything does.
                if (std::string problem = mergePrintProblem(printed, *merge->table, merge->run); !problem.empty()) {
                    return problem;
                }
                printMergeRun(printed, surface, faces(view), progress, *merge, sides, onThread, quiet);
                return {};
            }
            printRun(printed, surface, faces(view), progress, sheets, sides, onThread, quiet);
            return {};
        },
        [&] {
            sheetCaption.flush();
            slotCaption.flush();
        });
}

bool PrintSession::printTestSlot(PrintSides asked)
{
    // A layout that prints from a table tries its card with the table's first row, as the run's
    // first card shows it: never its fields as they are written.
    std::shared_ptr<const MergeTable> table;
    if (!st_.MergeFile.empty() && !printing_) {
        TableRead read = openTable(rememberedTableFile(st_.MergeFile, st_.folder), st_.folder);
        if (!read.ok()) {
            st_.ui->msgBox(read.error);
            return false;
        }
        MergeRun first;
        first.lastRow = 1;
        if (const std::string problem = mergePrintProblem(st_, read.table, first); !problem.empty()) {
            st_.ui->msgBox(problem);
            return false;
        }
        table = std::make_shared<const MergeTable>(std::move(read.table));
    }
    return run([&](State& printed, PrinterSurface& surface, CardView& view, PrintProgress& progress) -> std::string {
        const PrintSides sides = sidesOf(printed, asked);
        if (!anyCardOnPaper(printed, surface, sides, printed.StartPos)) {
            return NoCardOnPaperMessage;
        }
        const CardFaces shown = faces(view);
        if (!table) {
            testPrint(printed, surface, shown, progress, printed.StartPos, sides);
            return {};
        }
        MergeCardView front(shown.front, *table);
        MergeCardView back(shown.back, *table);
        testPrint(printed, surface, CardFaces{front, back}, progress, printed.StartPos, sides);
        return {};
    });
}

std::optional<PrintedMark> PrintSession::printCalibrationMark()
{
    std::optional<PrintedMark> mark;
    const std::optional<MarkPage> page = output_->portraitPage(printer());
    TwipsPoint drawn;
    const bool ok = run(
        [&drawn](State& printed, PrinterSurface& surface, CardView&, PrintProgress&) -> std::string {
            drawn = pomelda::printCalibrationMark(printed, surface);
            return {};
        },
        {}, false);
    if (ok) {
        mark = PrintedMark{drawn, st_.ScaleX, st_.ScaleY, page ? page->paperWidth : 0, page ? page->paperHeight : 0};
    }
    return mark;
}

std::optional<PrintedBackMark> PrintSession::printBackCalibrationMark(bool twoSided)
{
    const std::optional<MarkPage> page = output_->portraitPage(printer());
    PrintedBackMark drawn;
    const bool ok = run(
        [&](State& printed, PrinterSurface& surface, CardView&, PrintProgress&) -> std::string {
            const float width = page ? page->paperWidth : 0;
            const float height = page ? page->paperHeight : 0;
            drawn = twoSided ? pomelda::printCalibrationMarksTwoSided(printed, surface, width, height)
                             : pomelda::printBackCalibrationMark(printed, surface, width, height);
            return {};
        },
        {}, false);
    return ok ? std::optional<PrintedBackMark>(drawn) : std::nullopt;
}

std::optional<PrintedMark> PrintSession::calibrationMarkNow()
{
    if (printing_ || !output_->unavailable(printer()).empty()) {
        return std::nullopt;
    }
    const std::optional<MarkPage> page = output_->portraitPage(printer());
    if (!page) {
        return std::nullopt;
    }
    return markOnPage(st_, *page);
}

bool PrintSession::printOutline()
{
    // The outline shows nothing of the card, so no picture is looked for.
    return run(
        [](State& printed, PrinterSurface& surface, CardView&, PrintProgress&) -> std::string {
            if (everyCardOffPaper(printed, surface)) {
                return NoCardOnPaperMessage;
            }
            pomelda::printOutline(printed, surface);
            return {};
        },
        {}, false);
}

QString proposedPdfFile(const State& st)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QDir::homePath();
    }
    const QString name = st.XNameQrn.empty() ? QStringLiteral("Pomelda") : QString::fromStdString(st.XNameQrn);
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

void PrintSession::setUpPrinter(QWidget* parent)
{
    // The printer cannot change in the middle of a print.
    if (printing_) {
        return;
    }
    QPrinter& p = printer();
    // Until the user has chosen a file, the dialog would propose one in the current folder, the
    // program's hidden one: a file of the layout's name in the documents folder is proposed
    // instead. Naming a file makes the printer a PDF printer, so its own kind is given back.
    const bool propose = p.outputFileName().isEmpty();
    const QPrinter::OutputFormat format = p.outputFormat();
    if (propose) {
        p.setOutputFileName(proposedPdfFile(st_));
        p.setOutputFormat(format);
    }
    if (!setUpDialog_(p, parent) && propose) {
        // A cancel leaves the printer as it was.
        p.setOutputFileName(QString());
        p.setOutputFormat(format);
    }
}

}  // namespace pomelda
