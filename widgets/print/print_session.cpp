#include "widgets/print/print_session.h"

#include "gui/print/qt_surface.h"
#include "widgets/print/preview_card_view.h"

#include <QDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace pomelda {
namespace {

// A printer that writes a file rather than sending a job to the print service.
bool printsToFile(const QPrinter& p)
{
    return p.outputFormat() == QPrinter::PdfFormat && !p.outputFileName().isEmpty();
}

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

}  // namespace

std::string QtPrintOutput::unavailable(QPrinter& printer)
{
    if (printsToFile(printer) || !QPrinterInfo::availablePrinters().isEmpty()) {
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
    QtPrinterSurface::Target t;
    t.device = &printer;
    t.oneFile = printsToFile(printer);
    t.monochrome = printer.colorMode() == QPrinter::GrayScale;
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

PrintSession::PrintSession(State& st, CardPreview& preview, QLabel* lblCount, QObject* parent)
    : QObject(parent), st_(st), preview_(preview), lblCount_(lblCount), output_(std::make_unique<QtPrintOutput>())
{
    setUpDialog_ = [](QPrinter& p, QWidget* parent) {
        QPrintDialog d(&p, parent);
        return d.exec() == QDialog::Accepted;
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

bool PrintSession::run(const std::function<void(PrinterSurface&, CardView&, PrintProgress&)>& draw)
{
    if (!ready()) {
        return false;
    }
    bool ok = false;
    std::string error;
    {
        // The flag and the buttons come back however the print ends.
        struct Printing {
            PrintSession& s;
            explicit Printing(PrintSession& session) : s(session)
            {
                s.printing_ = true;
                emit s.printingChanged(true);
            }
            ~Printing()
            {
                s.printing_ = false;
                emit s.printingChanged(false);
            }
        } printing(*this);
        std::unique_ptr<RunSurface> run = output_->begin(printer());
        PreviewCardView view(preview_);
        WindowProgress progress(lblCount_);
        draw(run->surface(), view, progress);
        ok = run->finish(error);
    }
    if (!ok) {
        st_.ui->msgBox(error.empty() ? std::string(PrintFailedMessage) : error);
    }
    return ok;
}

bool PrintSession::printSheets(int sheets, const RunHooks& hooks, bool quiet)
{
    if (printing_) {
        return false;
    }
    // Nothing asked for is nothing to print: no printer is needed for it.
    if (sheets <= 0) {
        return true;
    }
    return run([&](PrinterSurface& surface, CardView& view, PrintProgress& progress) {
        // Whole sheets, whatever the start-slot dialog set last: a card a page would waste the
        // sheets.
        st_.flgTest = 0;
        printRun(st_, surface, view, progress, sheets, hooks, quiet);
    });
}

bool PrintSession::printTestSlot()
{
    return run([&](PrinterSurface& surface, CardView& view, PrintProgress& progress) {
        testPrint(st_, surface, view, progress, st_.StartPos);
    });
}

void PrintSession::setUpPrinter(QWidget* parent)
{
    // The printer cannot change in the middle of a print.
    if (printing_) {
        return;
    }
    setUpDialog_(printer(), parent);
}

}  // namespace pomelda
