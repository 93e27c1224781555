/*
 * Gathers the executable's folder, two environment values and the shipped files' path, and leaves
 * the choice of folder to chooseProgramFolder or findProgramFolder.
 */
#include "app/program_folder_of_copy.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdlib>
#include <string>

namespace pomelda {

namespace {

std::string envValue(const char* name)
{
    // getenv returns null for an unset variable, which a std::string cannot be built from; callers
    // see unset and empty alike.
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string exeFolder()
{
    return QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
}

}  // namespace

ProgramFolder programFolderOfThisCopy()
{
    return programFolderOfThisCopy(exeFolder());
}

ProgramFolder programFolderOfThisCopy(const std::string& exe)
{
    // The shipped path is joined onto exe, so it moves with the executable.
    return chooseProgramFolder(exe, {envValue("XDG_DATA_HOME"), envValue("HOME")}, exe + "/" + POMELDA_SHIPPED_DIR);
}

// Call it only once the application object exists: exeFolder asks Qt for the path.
ProgramFolder programFolderToRead()
{
    const std::string exe = exeFolder();
    return findProgramFolder(exe, {envValue("XDG_DATA_HOME"), envValue("HOME")}, exe + "/" + POMELDA_SHIPPED_DIR);
}

}  // namespace pomelda
