// Pomelda: design a business card and print it on pre-cut card stock.

#include "core/layout/model.h"
#include "gui/fonts/fonts.h"
#include "widgets/shell/frmMain.h"
#include "widgets/shell/qt_platform.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    pomelda::installQtTranslations(app);
    pomelda::installJapaneseFonts();
    QApplication::setFont(pomelda::uiFont());

    pomelda::QtPlatform platform;
    pomelda::State st;
    st.ui = &platform;
    frmMain w(st);
    platform.setMainWindow(&w);

    // The program's folder is the executable's: its files live beside it.
    if (!w.load(QCoreApplication::applicationDirPath()) || st.programEnded) {
        return 0;
    }
    return app.exec();
}
