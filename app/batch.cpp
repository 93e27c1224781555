#include "app/batch.h"

#include "app/batch_view.h"
#include "app/program_folder_of_copy.h"
#include "gui/fonts/fonts.h"
#include "gui/print/paper_page.h"
#include "gui/print/qt_surface.h"
#include "gui/print/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageSize>
#include <QPdfWriter>
#include <QScreen>
#include <QtGlobal>

#include <iostream>
#include <memory>

namespace pomelda {

namespace {

std::string local(const QString& s)
{
    return s.toStdString();
}

// Twips per pixel of the screen the card would be shown on (the offscreen platform's).
ScreenScale screenScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || screen->logicalDotsPerInchX() <= 0 || screen->logicalDotsPerInchY() <= 0) {
        return {};
    }
    return {1440.0 / screen->logicalDotsPerInchX(), 1440.0 / screen->logicalDotsPerInchY()};
}

// Qt's own warnings (a runtime folder it would like, a font it substitutes) are no concern of
// a batch run's caller: a run that succeeds prints nothing. Its errors still show.
void quietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::cerr << "pomelda: " << text.toStdString() << '\n' << std::flush;
    }
}

// Prints into `pdfPath` through a file that replaces it only once the whole PDF is written,
// so that a failure leaves neither a partial PDF nor a damaged old one.
int writePdf(State& st, const BatchArgs& args, const BatchSources& sources, const QString& pdfPath)
{
    // A new file never takes the place of a FIFO, a device or a folder.
    if (const std::string problem = pdfTargetProblem(QFile::encodeName(pdfPath).toStdString()); !problem.empty()) {
        st.ui->msgBox(problem);
        return BatchFailed;
    }
    // The table is read and checked before the file is touched: a table that cannot print
    // leaves no PDF, and an old one as it was.
    std::optional<MergePrint> merge;
    if (!mergeForBatch(st, args, sources, merge)) {
        return BatchFailed;
    }
    WholeFile out(pdfPath);
    if (!out.openFile()) {
        st.ui->msgBox("PDF ファイル " + local(pdfPath) + " を書けません（" + local(out.errorString()) + "）");
        return BatchFailed;
    }
    QPdfWriter writer(&out);
    writer.setCreator(QStringLiteral("Pomelda"));
    writer.setTitle(QString::fromStdString(st.XNameQrn));
    // The layout's paper (A4 unless its preset was on another), upright for a sheet held
    // turned; a PDF page has no unprintable border, so the drawing origin is the page's corner.
    writer.setPageSize(pageSizeOf(st.paper));
    writer.setPageOrientation(orientationOf(st));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));

    // No file name for the surface to check: the file is ours to commit once it is written.
    QtPrinterSurface::Target target{&writer, true, false, {}, {}};
    target.upright = orientationOf(st);
    QtPrinterSurface surface(std::move(target));
    const std::unique_ptr<CardView> view = makeBatchCardView(st, sources, screenScale());
    const std::unique_ptr<CardView> back = makeBatchCardView(st, sources, screenScale(), Side::Back);
    // The mark and the outline print no card, so no picture of it is looked for.
    if (!args.calibrationMark && !args.outline) {
        const PrintSides sides = sidesOf(st, args.side);
        if (sides != PrintSides::Back) {
            reportMissingPictures(st, sources, *view);
        }
        if (sides != PrintSides::Front) {
            reportMissingPictures(st, sources, *back, Side::Back);
        }
    }
    if (!printForBatch(st, args, surface, *view, back.get(), merge ? &*merge : nullptr)) {
        surface.finish();
        out.cancel();
        return BatchFailed;
    }
    if (!surface.finish()) {
        st.ui->msgBox(surface.error());
        out.cancel();
        return BatchFailed;
    }
    if (out.handedOver() == 0) {
        st.ui->msgBox("PDF ファイル " + local(pdfPath) + " に何も書かれませんでした");
        out.cancel();
        return BatchFailed;
    }
    if (!out.commit()) {
        st.ui->msgBox("PDF ファイル " + local(pdfPath) + " を最後まで書けませんでした（" + out.failure() +
                      "）。元のファイルはそのままです");
        return BatchFailed;
    }
    return BatchWritten;
}

}  // namespace

int runBatch(const BatchArgs& given, char* argv0)
{
    StreamPlatform platform(std::cerr);
    if (!given.ok()) {
        platform.msgBox(given.error);
        platform.msgBox(BatchUsage);
        return BatchBadArguments;
    }
    // FILE and a layout's path are the caller's: they are resolved before the program's folder
    // becomes current.
    BatchArgs args = given;
    const QString pdfPath = QFileInfo(QFile::decodeName(args.pdf.c_str())).absoluteFilePath();
    if (!args.merge.empty()) {
        args.merge =
            QFile::encodeName(QFileInfo(QFile::decodeName(args.merge.c_str())).absoluteFilePath()).toStdString();
    }
    if (args.layoutIsPath) {
        args.layout =
            QFile::encodeName(QFileInfo(QFile::decodeName(args.layout.c_str())).absoluteFilePath()).toStdString();
    }

    // No display is needed and no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qInstallMessageHandler(quietQtMessages);
    int qtArgc = 1;
    char* qtArgv[] = {argv0, nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    installJapaneseFonts();

    // Only read: a first run in a fresh home creates no data folder and copies nothing into it;
    // what the folder lacks comes from the installed shipped files.
    const ProgramFolder folder = programFolderToRead();
    if (!folder.ok()) {
        platform.msgBox(folder.error);
        return BatchFailed;
    }
    State st;
    st.ui = &platform;
    // Picture files are named relative to the program's folder (which need not exist yet: every
    // path the run opens is made from it, never from the current folder).
    QDir::setCurrent(QFile::decodeName(folder.folder.c_str()));
    st.folder = folder.folder;
    BatchSources sources;
    sources.shippedFolder = folder.shipped;

    const BatchExit loaded = loadForBatch(st, args, sources);
    if (loaded == BatchBadArguments) {
        platform.msgBox(BatchUsage);
    }
    if (loaded != BatchWritten) {
        return loaded;
    }
    return writePdf(st, args, sources, pdfPath);
}

}  // namespace pomelda
