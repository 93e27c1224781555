#include "core/shell/layout_names.h"

#include "core/base/folder.h"
#include "core/base/sjis.h"
#include "core/base/text.h"
#include "core/base/textfile.h"
#include "core/layout/layout_file.h"
#include "core/printer/profile.h"
#include "core/shell/settings.h"

#include <climits>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace pomelda {

namespace {

constexpr size_t ExtensionBytes = 4;  // ".qrn" and ".Prn"
constexpr size_t TempSuffixBytes = SaveTempInfix.size() + 6;

// Whether the name is taken: by a file, or by anything else the folder holds under it. A
// symbolic link is a name that exists, whether or not it leads anywhere.
bool fileExists(const State& st, const std::string& name, std::string_view ext)
{
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(st.path(programFileName(st.folder, name, ext)), ec));
}

// Shift_JIS must hold every character, since the settings file records the name in it, and a
// control character has no place in a file name that is also a line of that file.
bool storable(std::string_view name)
{
    for (const unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) {
            return false;
        }
    }
    std::string bytes;
    return utf8ToCp932(name, bytes);
}

}  // namespace

std::string initialName(const State& st)
{
    if (st.ModeInpStr == NameProfileMode) {
        return st.XNamePrn;
    }
    return st.XNameQrn == SampleLayout ? std::string() : st.XNameQrn;
}

size_t longestName(const std::string& folder)
{
    long max = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (max <= 0) {
        max = NAME_MAX;
    }
    const size_t room = static_cast<size_t>(max);
    return room > ExtensionBytes + TempSuffixBytes ? room - ExtensionBytes - TempSuffixBytes : 0;
}

const char* nameRefusal(const State& st, const std::string& name, bool profile)
{
    if (name.find_first_of(ForbiddenNameChars) != std::string::npos) {
        return ForbiddenCharsMessage;
    }
    if (!profile && name == SampleLayout) {
        return SampleNameMessage;
    }
    if (name.find_first_not_of('.') == std::string::npos) {
        return DotsNameMessage;
    }
    if (name.size() > longestName(st.folder)) {
        return NameTooLongMessage;
    }
    if (!storable(name)) {
        return NameNotStorableMessage;
    }
    return nullptr;
}

NameCommit commitName(State& st, std::string_view typed, const std::function<void()>& beforeLayoutWrite)
{
    const std::string name(trimSpaces(typed));
    // A name of blanks alone is no name, as an empty box is none.
    if (name.empty()) {
        return NameCommit::Stay;
    }
    const bool profile = st.ModeInpStr == NameProfileMode;
    if (const char* refusal = nameRefusal(st, name, profile)) {
        st.ui->msgBox(refusal);
        return NameCommit::Stay;
    }
    if (fileExists(st, name, profile ? ".Prn" : ".qrn") && !st.ui->askYesNo(OverwriteQuestion)) {
        return NameCommit::Stay;
    }

    if (profile) {
        const std::string kept = st.XNamePrn;
        st.XNamePrn = name;
        if (!writeProfile(st)) {
            st.XNamePrn = kept;
            return NameCommit::Stay;
        }
    } else {
        // The layout file first: the settings file records the new name only once there is a
        // file of that name to read at the next start.
        if (beforeLayoutWrite) {
            beforeLayoutWrite();
        }
        const std::string kept = st.XNameQrn;
        st.XNameQrn = name;
        if (!WriteXX(st)) {
            st.XNameQrn = kept;
            return NameCommit::Stay;
        }
        WriteX(st);
    }
    if (st.flgFin == 1) {
        endProgram(st);
        return NameCommit::Ended;
    }
    return NameCommit::Saved;
}

std::vector<std::string> listLayouts(State& st)
{
    st.FNameQrn.clear();
    st.NumFile = 0;
    for (auto& n : listFolder(st.folder, ".qrn")) {
        if (st.NumFile == INT16_MAX) {
            break;
        }
        putDbg(st, "FNameQrn(" + std::to_string(st.NumFile) + ") = " + n);
        st.FNameQrn.push_back(std::move(n));
        ++st.NumFile;
    }
    return st.FNameQrn;
}

namespace {

// Empties the items and reads the layout of XNameQrn; true when it was read and its barcode
// items pass their check.
bool readChosen(State& st, const std::function<void()>& clearShown)
{
    putDbg(st, "NumFile(before clrData) = " + std::to_string(st.NumFile));
    clearShown();
    putDbg(st, "NumFile(after clrData) = " + std::to_string(st.NumFile));
    if (!ReadXX(st)) {
        return false;
    }
    return !chkOutCol(st);
}

}  // namespace

bool switchLayout(State& st, const std::string& name, const std::function<void()>& clearShown)
{
    if (name.empty()) {
        return true;
    }
    const std::string kept = st.XNameQrn;
    st.XNameQrn = name;
    if (readChosen(st, clearShown)) {
        return true;
    }
    if (st.programEnded) {
        return false;
    }
    st.XNameQrn = kept;
    readChosen(st, clearShown);
    return !st.programEnded;
}

}  // namespace pomelda
