// Pomelda: design a business card and print it on pre-cut card stock.

#include "core/layout/model.h"
#include "core/shell/program_folder.h"
#include "gui/fonts/fonts.h"
#include "widgets/shell/frmMain.h"
#include "widgets/shell/qt_platform.h"

#include <QApplication>
#include <QFile>

#include <cstdlib>

namespace {

std::string envValue(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    pomelda::installQtTranslations(app);
    pomelda::installJapaneseFonts();
    QApplication::setFont(pomelda::uiFont());

    pomelda::QtPlatform platform;

    // A portable copy keeps its files beside the executable; an installed one in the user's
    // data folder, seeded from the files installed with it.
    const std::string exeFolder = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
    const pomelda::ProgramFolder folder = pomelda::chooseProgramFolder(
        exeFolder, {envValue("XDG_DATA_HOME"), envValue("HOME")}, exeFolder + "/" + POMELDA_SHIPPED_DIR);
    if (!folder.ok()) {
        platform.msgBox(folder.error);
        return 1;
    }

    pomelda::State st;
    st.ui = &platform;
    frmMain w(st);
    platform.setMainWindow(&w);
    if (!w.load(QFile::decodeName(folder.folder.c_str())) || st.programEnded) {
        return 0;
    }
    return app.exec();
}
