#include "app/program_folder_of_copy.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdlib>
#include <string>

namespace pomelda {

namespace {

std::string envValue(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

}  // namespace

ProgramFolder programFolderOfThisCopy()
{
    const std::string exeFolder = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
    return chooseProgramFolder(exeFolder, {envValue("XDG_DATA_HOME"), envValue("HOME")},
                               exeFolder + "/" + POMELDA_SHIPPED_DIR);
}

}  // namespace pomelda
