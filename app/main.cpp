// Pomelda: design a business card and print it on pre-cut card stock.
//
// `pomelda [FILE.qrn]` opens the main window, with the layout FILE.qrn when one is given;
// `pomelda --pdf FILE [--sheets N | --slot K] [LAYOUT]` prints a layout into a PDF file with no
// window (app/batch.h); `pomelda --help` and `pomelda --version` tell about the program.

#include "app/batch.h"
#include "app/program_folder_of_copy.h"
#include "core/base/sjis.h"
#include "core/layout/model.h"
#include "core/shell/batch.h"
#include "gui/fonts/fonts.h"
#include "widgets/shell/frmMain.h"
#include "widgets/shell/qt_platform.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cstdlib>
#include <future>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char* argv[])
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const pomelda::BatchArgs batch = pomelda::parseBatchArgs(args);
    // A text that could not be written (to a full disk, say) is no success either.
    if (batch.help) {
        std::cout << pomelda::helpText() << std::flush;
        return std::cout.good() ? 0 : 1;
    }
    if (batch.version) {
        std::cout << "pomelda " POMELDA_VERSION "\n" << std::flush;
        return std::cout.good() ? 0 : 1;
    }
    if (batch.requested) {
        return pomelda::runBatch(batch, argv[0]);
    }
    // Qt would abort in its platform plugin; say in one line what is wrong and what works instead.
    if (!pomelda::haveDisplay(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("QT_QPA_PLATFORM"),
                              args)) {
        std::cerr << pomelda::NoDisplayMessage << '\n' << std::flush;
        return 1;
    }

    // The font configuration is read while the QApplication connects to the display; the window
    // needs it for its first text.
    std::thread fontConfiguration(pomelda::loadFontConfiguration);
    QApplication app(argc, argv);
    fontConfiguration.join();
    pomelda::installQtTranslations(app);
    pomelda::installJapaneseFonts();
    // Qt's image readers (a dozen plugins) are loaded while the window is built: the menu bar's
    // icons and the card's pictures need them. Joined before the QApplication goes.
    std::jthread imageReaders([] { QImageReader::supportedImageFormats(); });
    QApplication::setFont(pomelda::uiFont());

    pomelda::QtPlatform platform;

    // A portable copy keeps its files beside the executable; an installed one in the user's
    // data folder, seeded from the files installed with it. That is file work (a first start
    // writes and syncs three files), so it is done while the window is built, and so is the
    // code page's table that reading the settings and the layout needs (built at the first
    // text decoded, whatever it is).
    std::future<pomelda::ProgramFolder> folderOfCopy =
        std::async(std::launch::async, [exe = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString()] {
            pomelda::cp932ToUtf8("");
            return pomelda::programFolderOfThisCopy(exe);
        });

    pomelda::State st;
    st.ui = &platform;
    frmMain w(st);
    platform.setMainWindow(&w);
    const pomelda::ProgramFolder folder = folderOfCopy.get();
    if (!folder.ok()) {
        platform.msgBox(folder.error);
        return 1;
    }
    // A layout file named on the command line (a file manager's "open with"), taken from the
    // caller's folder before start-up makes the program's folder the current one. Qt has taken
    // its own options out of the arguments.
    QString layoutFile;
    const QStringList given = QCoreApplication::arguments();
    for (qsizetype i = 1; i < given.size(); ++i) {
        if (!given[i].startsWith(u'-')) {
            layoutFile = QFileInfo(given[i]).absoluteFilePath();
            break;
        }
    }
    if (!w.load(QFile::decodeName(folder.folder.c_str()), QFile::decodeName(folder.shipped.c_str())) ||
        st.programEnded) {
        return 0;
    }
    if (!layoutFile.isEmpty()) {
        w.openLayoutFile(layoutFile);
    }
    return app.exec();
}
