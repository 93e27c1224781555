#pragma once
// The print session: the one QPrinter that every print of the session goes to, its set-up
// dialog, and its prints: whole sheets, one card in one slot, the calibration mark and the outline
// of the sheet's slots. What the user chooses in the set-up dialog stays chosen until the program
// ends.
//
// A print runs on a thread of its own, over a copy of the document and a picture of the card as
// they stood when it started, while the window keeps answering; a print command returns once its
// print has ended. The user may go on editing meanwhile: the print is of what was there.
//
// Only one print runs at a time: the window answering all through a print, the print commands
// could otherwise start a second print whose pages would land among the first one's. While a
// print runs,
// `printing()` is true, every print command and the set-up are refused, and printingChanged()
// lets the windows disable their print buttons. Before a print starts, picture files that are
// missing are named.

#include "core/layout/model.h"
#include "core/print/calibration_mark.h"
#include "core/print/composer.h"
#include "core/print/merge_print.h"
#include "core/print/print_run.h"
#include "core/print/printer_surface.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QPrinter;
class QWidget;

namespace pomelda {

class CardPreview;

// The surface of one print, from its first card to its end.
class RunSurface {
public:
    virtual ~RunSurface() = default;
    virtual PrinterSurface& surface() = 0;
    // Ends the print. False when nothing could be printed; `error` then says why, for the user.
    virtual bool finish(std::string& error) = 0;
    // The file the print was written to, once finish() has written it; empty for a printer.
    virtual std::string writtenFile() const { return {}; }
};

// Where the session's prints go: the printer through the Qt surface in the program, a
// recording surface in tests.
class PrintOutput {
public:
    virtual ~PrintOutput() = default;
    // Why nothing can be printed on `printer` now, for the user; empty when a print can start.
    virtual std::string unavailable(QPrinter& printer) = 0;
    // The surface of a print that starts now.
    virtual std::unique_ptr<RunSurface> begin(QPrinter& printer) = 0;
    // The page a print that started now in portrait would print on, or nothing when the output
    // cannot tell.
    virtual std::optional<MarkPage> portraitPage(QPrinter&) { return std::nullopt; }
};

// The program's output: QtPrinterSurface over the session's printer. A printer that prints to
// a file keeps every sheet of a run as a page of that one file. The file is written beside its
// name first and takes its place only once all of it has been written, so that a failed print
// (a full disk) leaves the old file as it was; only a regular file or a new name is written.
class QtPrintOutput : public PrintOutput {
public:
    std::string unavailable(QPrinter& printer) override;
    std::unique_ptr<RunSurface> begin(QPrinter& printer) override;
    std::optional<MarkPage> portraitPage(QPrinter& printer) override;
};

// The message shown when there is no printer and the output is not a file.
inline constexpr const char* NoPrinterMessage =
    "使用できるプリンタがありません。\r\n[ 印 刷 ] か [ﾃｽﾄ印刷] の画面の [ﾌﾟﾘﾝﾀ設定] で、プリンタかファイルへの"
    "出力を選んでください。";
// The second line of the message when the PDF file named is a folder, a device or a pipe.
inline constexpr const char* NotAFileMessage = "この名前はフォルダや装置などで、ファイルではありません。";
// The message of a print that failed without saying why.
inline constexpr const char* PrintFailedMessage = "印刷できませんでした。";

// The question when the user leaves while a print runs.
inline constexpr const char* StopPrintQuestion = "印刷中です。印刷を中止して終了しますか？";

// The message after a print to a file, with the file's path after a line break.
inline constexpr const char* PdfWrittenMessage = "PDFファイルに出力しました。";

// The PDF file the printer set-up proposes when none has been chosen: the layout's name in the
// user's documents folder, or in the home folder when there is none; never the program's
// folder, which is hidden among the user's data.
QString proposedPdfFile(const State& st);

// Whether `printer` writes a PDF file rather than sending a job to the print service: its pages
// then have no border.
bool printsToFile(const QPrinter& printer);

// Puts `printer` on the layout's paper: its page size and orientation. Every print of the
// session, and its preview, is on the paper of the layout it prints.
void putOnPaper(QPrinter& printer, const Document& d);

class PrintSession : public QObject {
    Q_OBJECT

public:
    // `preview` is what the card shows; `lblCount` the main window's label for the progress.
    PrintSession(State& st, CardPreview& preview, QLabel* lblCount, QObject* parent = nullptr);
    ~PrintSession() override;

    // The session's printer: the system's default printer at high resolution until the user
    // chooses another one. Made on first need.
    QPrinter& printer();

    bool printing() const { return printing_; }
    // The faces the print dialogs offer first for a layout with a back: the last chosen in any
    // of them this session, the front until then.
    PrintSides chosenSides() const { return sides_; }
    void chooseSides(PrintSides sides) { sides_ = sides; }
    // The card the prints are of, as the window shows it.
    CardPreview& cardPreview() const { return preview_; }
    // Asks the print under way to stop after the card it is printing; the print then ends as
    // any print does. Nothing happens when no print runs.
    void stop();
    // The copy of the document that the print under way prints, for tests to read from the
    // print's own thread; null when no print runs.
    const State* printed() const { return printed_; }

    // Whether a print could start now. Tells the user when there is no printer; a print
    // under way refuses silently, its buttons being disabled.
    bool ready();

    // Prints `sheets` sheets, every slot of each (the print run); with `quiet` without
    // orientation and captions. The captions of `hooks` are shown on the window's thread, the
    // newest at each turn of the window. The run stops after a card when stop() asks, or
    // `hooks.stopRequested`, which the window's thread asks at its turns. False when nothing was
    // printed for a reason the user has been told, or because a print is under way.
    // `sides` says which faces print (printRun); a layout without a back prints its front.
    bool printSheets(int sheets, const RunHooks& hooks, bool quiet, PrintSides sides = PrintSides::Front);
    // Prints the merged run `merge`: its sheets, each slot the card of its row (printMergeRun),
    // as printSheets prints; refused with the one message when a field of the layout as it
    // prints is no column of the table (mergePrintProblem).
    bool printMerge(const MergePrint& merge, const RunHooks& hooks, bool quiet, PrintSides sides = PrintSides::Front);
    // The system's file dialog for a merge table, opened in `folder`: the file chosen, or none
    // when the user cancels.
    std::optional<QString> chooseTable(QWidget* parent, const QString& folder);
    // Prints one card at st.StartPos on one page, at high quality and in portrait; for the back
    // too, its back behind it (testPrint).
    bool printTestSlot(PrintSides sides = PrintSides::Front);
    // Prints the calibration mark alone on one page, through the profile's scales. Returns the
    // mark as printed (its far L's corner before the scales, the scales, the paper when the
    // output tells it), or nothing when nothing was printed, for a reason the user has been told
    // or because a print is under way.
    std::optional<PrintedMark> printCalibrationMark();
    // The calibration mark the printer would print now, from its page and the profile's scales;
    // nothing when no print could start (no printer), or the output does not tell its page.
    // Nothing is printed and the user is told nothing.
    std::optional<PrintedMark> calibrationMarkNow();
    // Prints the back's calibration mark alone on one page, for a sheet turned about its long
    // edge, or (`twoSided`) after the front's in one job of two pages asked two-sided on the long
    // edge, for a printer that turns the sheet itself: the mark as printed (its corner, and the paper it was placed on:
    // the output's, else A4), or nothing when nothing was printed, as printCalibrationMark.
    std::optional<PrintedBackMark> printBackCalibrationMark(bool twoSided = false);
    // Prints the outline of every slot of the sheet on one page, through the profile's scales.
    // False when nothing was printed (a sheet without slots among the reasons the user is told),
    // or because a print is under way.
    bool printOutline();

    // The printer set-up (ﾌﾟﾘﾝﾀ設定): the system's print dialog over the session's printer.
    // What is chosen there prints from then on; a cancel changes nothing and shows nothing.
    void setUpPrinter(QWidget* parent);

    // Seams for tests: where prints go, and the set-up dialog (true when the user chose).
    void setOutput(std::unique_ptr<PrintOutput> output);
    void setSetUpDialog(std::function<bool(QPrinter&, QWidget*)> dialog);
    void setTableChooser(std::function<std::optional<QString>(QWidget*, const QString&)> chooser);

signals:
    void printingChanged(bool printing);
    // A print has ended (or stopped), and every message about it has been shown.
    void finished();

private:
    // Runs `draw` on a fresh surface on the print's thread, over a copy of the document, with
    // the printing flag held; then `settle` on the window's thread, before a failure or the file
    // written is reported. The slot the copy printed last is the document's afterwards.
    // `withCard` false: the print shows nothing of the card, so its pictures are not looked for.
    // A `draw` that refuses to print returns why, for the user; it then draws nothing.
    bool run(const std::function<std::string(State&, PrinterSurface&, CardView&, PrintProgress&)>& draw,
             const std::function<void()>& settle = {}, bool withCard = true);

    // The faces of the print under way: `front`, the view run() hands its draw, and the back's
    // view, which run() takes as well when the layout has a back (else the front's stands in).
    CardFaces faces(CardView& front);
    // The print run of printSheets, or of printMerge when `merge` is given.
    bool printRunOf(int sheets, const MergePrint* merge, const RunHooks& hooks, bool quiet, PrintSides sides);

    State& st_;
    CardPreview& preview_;
    QLabel* lblCount_;
    std::unique_ptr<CardView> back_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<PrintOutput> output_;
    std::function<bool(QPrinter&, QWidget*)> setUpDialog_;
    std::function<std::optional<QString>(QWidget*, const QString&)> tableChooser_;
    bool printing_ = false;
    PrintSides sides_ = PrintSides::Front;
    std::atomic<bool> stop_{false};
    const State* printed_ = nullptr;
};

}  // namespace pomelda
