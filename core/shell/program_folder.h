#pragma once
// Which folder holds the program's files: layouts, profiles, Quarn.hst and Debug.txt.
//
// A portable copy keeps them beside the executable: its folder holds Sample.qrn or Quarn.hst and
// may be written (a build folder, a copied folder). Any other copy, such as an installed one
// whose folder is read-only, keeps them in the user's data folder, $XDG_DATA_HOME/pomelda or
// ~/.local/share/pomelda, into which every shipped file still missing there is copied at each
// start. A file already there is never replaced, so the user's changed Sample.qrn or
// BJC-35v.Prn survives an upgrade.

#include "core/layout/model.h"
#include "core/layout/picture_file.h"

#include <optional>
#include <string>

namespace pomelda {

// The files that ship with the program. They are installed under share/pomelda/shipped, never in
// share/pomelda itself: with the prefix ~/.local that is the user's data folder, and a second
// install would replace the user's own Sample.qrn and BJC-35v.Prn.
inline constexpr const char* ShippedFiles[] = {"Sample.qrn", "BJC-35v.Prn", PlaceholderPicture};

// The environment values the choice depends on; an unset variable is an empty string.
struct FolderEnv {
    std::string xdgDataHome;  // XDG_DATA_HOME
    std::string home;         // HOME
};

struct ProgramFolder {
    std::string folder;  // the folder to use, when `error` is empty
    bool portable = false;
    std::string shipped;  // where the shipped files are read from, for a folder that lacks them
    std::string error;    // a message for the user, in Japanese, when no folder can be used
    bool ok() const { return error.empty(); }
};

// The user's data folder for the program, or an empty string when the environment names
// none. Relative values are ignored, as the XDG rules ask.
std::string userDataFolder(const FolderEnv& env);

// Chooses the program's folder for an executable in `exeFolder`, creating and seeding the
// user's data folder when that is the one. Shipped files are copied from `shippedFolder`; one
// missing there is skipped (the program then reports the missing file in its own words).
ProgramFolder chooseProgramFolder(const std::string& exeFolder, const FolderEnv& env, const std::string& shippedFolder);

// The same choice for a run that only reads (the batch output): nothing is created or seeded,
// so the user's data folder need not exist. A file it lacks is read from `shipped` instead.
ProgramFolder findProgramFolder(const std::string& exeFolder, const FolderEnv& env, const std::string& shippedFolder);

// A layout file given by its path (on the command line, by a file manager), brought into the
// program's folder st.folder so that the program can open it by its name, the file name less
// ".qrn". A file of that folder is used where it is. One from elsewhere is copied in under its
// own name; a different file of that name there is replaced only when the user says so, and
// Sample.qrn never is. Returns the layout's name, or nothing when there is none to open: the user
// has been told why, or declined.
std::optional<std::string> bringLayoutIn(State& st, const std::string& path);

}  // namespace pomelda
