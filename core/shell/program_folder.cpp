#include "core/shell/program_folder.h"

#include "core/base/folder.h"
#include "core/base/textfile.h"
#include "core/shell/layout_names.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace pomelda {

namespace {

// The shipped files are a few kilobytes; anything far larger is not one of them.
constexpr size_t MaxShippedBytes = 64u << 20;

bool isAbsolute(const std::string& p)
{
    return !p.empty() && p[0] == '/';
}

std::string withoutTrailingSlashes(std::string p)
{
    while (p.size() > 1 && p.back() == '/') {
        p.pop_back();
    }
    return p;
}

bool entryExists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;  // a dangling link is something the user put there
}

bool mayWrite(const std::string& folder)
{
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string reason(int err)
{
    return std::string("（") + std::strerror(err) + "）";
}

// Creates the folder and any missing parents, private to the user as the XDG rules ask. Returns
// 0 or the errno of the failure.
int makeFolders(const std::string& folder)
{
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos != folder.size() && folder[pos] != '/') {
            continue;
        }
        const std::string prefix = folder.substr(0, pos);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            return errno;
        }
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        return errno;
    }
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// Copies the file `name` between the folders unless something of that name is there already. The copy is written whole
// under a staging name and then linked to its name, so that the name never shows a part of the file and an existing
// file is never replaced, not even one made meanwhile. Returns an error text or "".
std::string seedFile(const std::string& name, const std::string& fromFolder, const std::string& toFolder)
{
    const std::string from = fromFolder + "/" + name;
    const std::string to = toFolder + "/" + name;
    const std::string cannot = name + " をフォルダ " + toFolder + " にコピーできません";
    if (entryExists(to)) {
        return "";
    }
    std::string bytes;
    switch (readRegularFile(from, bytes, MaxShippedBytes)) {
    case ReadStatus::Ok: break;
    case ReadStatus::Missing: return "";
    case ReadStatus::Unreadable: return "付属のファイル " + from + " を読めません。";
    }
    const std::string staging = to + ".tmp-seed";
    const WriteResult w = writeFileAtomic(staging, bytes);
    if (!w.ok()) {
        return cannot + reason(w.err) + "。";
    }
    int err = 0;
    // On a file system without hard links, rename, having looked once more that no file came.
    if (::link(staging.c_str(), to.c_str()) != 0 && errno != EEXIST && !entryExists(to) &&
        ::rename(staging.c_str(), to.c_str()) != 0) {
        err = errno;
    }
    ::unlink(staging.c_str());
    return err == 0 ? "" : cannot + reason(err) + "。";
}

}  // namespace

std::string userDataFolder(const FolderEnv& env)
{
    if (isAbsolute(env.xdgDataHome)) {
        return withoutTrailingSlashes(env.xdgDataHome) + "/pomelda";
    }
    if (isAbsolute(env.home)) {
        return withoutTrailingSlashes(env.home) + "/.local/share/pomelda";
    }
    return "";
}

namespace {

bool holdsProgramFiles(const std::string& exeFolder)
{
    return !exeFolder.empty() && (fileExists(exeFolder + "/Sample.qrn") || fileExists(exeFolder + "/Quarn.hst"));
}

const char* const NoDataFolder = "ファイルを置くフォルダが決まりません。環境変数 HOME（または XDG_DATA_HOME）に"
                                 "ホームフォルダを絶対パスで設定してください。";

}  // namespace

ProgramFolder findProgramFolder(const std::string& exeFolder, const FolderEnv& env, const std::string& shippedFolder)
{
    ProgramFolder r;
    const bool holdsFiles = holdsProgramFiles(exeFolder);
    // A copy that holds its files in a folder that may not be written ships them there.
    r.shipped = holdsFiles ? exeFolder : shippedFolder;
    if (holdsFiles && mayWrite(exeFolder)) {
        r.folder = exeFolder;
        r.portable = true;
        return r;
    }
    r.folder = userDataFolder(env);
    if (r.folder.empty()) {
        r.error = NoDataFolder;
    }
    return r;
}

ProgramFolder chooseProgramFolder(const std::string& exeFolder, const FolderEnv& env, const std::string& shippedFolder)
{
    ProgramFolder r = findProgramFolder(exeFolder, env, shippedFolder);
    if (!r.ok() || r.portable) {
        return r;
    }
    const std::string folder = std::move(r.folder);
    r.folder.clear();
    if (int err = makeFolders(folder)) {
        r.error = "ファイルを置くフォルダ " + folder + " を作れません" + reason(err) + "。";
        return r;
    }
    if (!mayWrite(folder)) {
        r.error = "ファイルを置くフォルダ " + folder + " に書き込めません。";
        return r;
    }
    for (const char* name : ShippedFiles) {
        std::string err = seedFile(name, r.shipped, folder);
        if (!err.empty()) {
            r.error = err;
            return r;
        }
    }
    r.folder = folder;
    return r;
}

namespace {

constexpr std::string_view LayoutExtension = ".qrn";

bool sameFolder(const std::string& a, const std::string& b)
{
    std::error_code ea;
    std::error_code eb;
    const auto ca = std::filesystem::canonical(a, ea);
    const auto cb = std::filesystem::canonical(b, eb);
    return !ea && !eb && ca == cb;
}

}  // namespace

std::optional<std::string> bringLayoutIn(State& st, const std::string& path)
{
    const std::filesystem::path given(path);
    const std::string file = given.filename().string();
    if (file.size() <= LayoutExtension.size() || !endsWithAnyCase(file, LayoutExtension)) {
        st.ui->msgBox(path + " はレイアウトファイル（.qrn）ではありません。");
        return std::nullopt;
    }
    const std::string name = file.substr(0, file.size() - LayoutExtension.size());
    std::string bytes;
    switch (readRegularFile(path, bytes, MaxTextFileBytes)) {
    case ReadStatus::Ok: break;
    case ReadStatus::Missing: st.ui->msgBox(path + " がありません。"); return std::nullopt;
    case ReadStatus::Unreadable: st.ui->msgBox(path + " を読めません。"); return std::nullopt;
    }
    const std::string from = given.has_parent_path() ? given.parent_path().string() : std::string(".");
    if (sameFolder(from, st.folder)) {
        return name;
    }
    if (name == SampleLayout) {
        st.ui->msgBox("[Sample]は変更できません。\r\nファイルの名前を変えてから開いてください。");
        return std::nullopt;
    }
    if (nameRefusal(st, name, false) != nullptr) {
        st.ui->msgBox("[" + name + "]はレイアウトの名前に使えません。\r\nファイルの名前を変えてから開いてください。");
        return std::nullopt;
    }
    const std::string to = st.folder + "/" + programFileName(st.folder, name, LayoutExtension);
    const std::string cannot = "[" + name + "]に書込めません。\r\nレイアウトファイルを開けませんでした。";
    struct stat entry {};
    if (::lstat(to.c_str(), &entry) == 0) {
        // A link that leads nowhere would make the copy a file outside the folder.
        struct stat target {};
        if (S_ISLNK(entry.st_mode) && ::stat(to.c_str(), &target) != 0) {
            st.ui->msgBox(cannot);
            return std::nullopt;
        }
        // The same file opened again is no replacement.
        std::string old;
        if (readRegularFile(to, old, MaxTextFileBytes) == ReadStatus::Ok && old == bytes) {
            return name;
        }
        if (!st.ui->askYesNo(OverwriteQuestion)) {
            return std::nullopt;
        }
    }
    if (!writeFileAtomic(to, bytes, st.writeFaults).ok()) {
        st.ui->msgBox(cannot);
        return std::nullopt;
    }
    return name;
}

}  // namespace pomelda
