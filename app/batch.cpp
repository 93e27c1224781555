#include "app/batch.h"

#include "app/batch_view.h"
#include "app/program_folder_of_copy.h"
#include "gui/fonts/fonts.h"
#include "gui/print/qt_surface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QScreen>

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

// Prints into `pdfPath` through a file that replaces it only once the whole PDF is written,
// so that a failure leaves neither a partial PDF nor a damaged old one.
int writePdf(State& st, const BatchArgs& args, const QString& pdfPath)
{
    QSaveFile out(pdfPath);
    if (!out.open(QIODevice::WriteOnly)) {
        st.ui->msgBox("PDF ファイル " + local(pdfPath) + " を書けません（" + local(out.errorString()) + "）");
        return BatchFailed;
    }
    QPdfWriter writer(&out);
    writer.setCreator(QStringLiteral("Pomelda"));
    writer.setTitle(QString::fromStdString(st.XNameQrn));
    // A sheet of card stock is A4; a PDF page has no unprintable border, so the drawing
    // origin is the page's corner.
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));

    // No file name for the surface to check: the file is ours to commit once it is written.
    QtPrinterSurface surface({&writer, true, false, {}, {}});
    const std::unique_ptr<CardView> view = makeBatchCardView(st, screenScale());
    printForBatch(st, args, surface, *view);
    if (!surface.finish()) {
        st.ui->msgBox(surface.error());
        out.cancelWriting();
        return BatchFailed;
    }
    if (out.pos() == 0) {
        st.ui->msgBox("PDF ファイル " + local(pdfPath) + " に何も書かれませんでした");
        out.cancelWriting();
        return BatchFailed;
    }
    if (!out.commit()) {
        st.ui->msgBox("PDF ファイル " + local(pdfPath) + " を書けません（" + local(out.errorString()) + "）");
        return BatchFailed;
    }
    return BatchWritten;
}

}  // namespace

int runBatch(const BatchArgs& args, char* argv0)
{
    StreamPlatform platform(std::cerr);
    if (!args.ok()) {
        platform.msgBox(args.error);
        platform.msgBox(BatchUsage);
        return BatchBadArguments;
    }
    // FILE is the caller's: it is resolved before the program's folder becomes current.
    const QString pdfPath = QFileInfo(QFile::decodeName(args.pdf.c_str())).absoluteFilePath();

    // No display is needed and no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int qtArgc = 1;
    char* qtArgv[] = {argv0, nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    installJapaneseFonts();

    const ProgramFolder folder = programFolderOfThisCopy();
    if (!folder.ok()) {
        platform.msgBox(folder.error);
        return BatchFailed;
    }
    State st;
    st.ui = &platform;
    // Picture files are named relative to the program's folder.
    QDir::setCurrent(QFile::decodeName(folder.folder.c_str()));
    st.folder = folder.folder;

    const BatchExit loaded = loadForBatch(st, args);
    if (loaded == BatchBadArguments) {
        platform.msgBox(BatchUsage);
    }
    if (loaded != BatchWritten) {
        return loaded;
    }
    return writePdf(st, args, pdfPath);
}

}  // namespace pomelda
