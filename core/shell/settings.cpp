#include "core/shell/settings.h"

#include "core/base/folder.h"
#include "core/base/save_text.h"
#include "core/base/text.h"

#include <cerrno>
#include <new>
#include <string_view>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace pomelda {

namespace {

// A switch line of the file, `key`=ON: not commented out, the key before the first "=", and ON
// in one of the spellings the debug switch has always taken.
bool switchedOn(std::string_view line, std::string_view key)
{
    if (!line.empty() && line[0] == '\'') {
        return false;
    }
    const KvLine kv = splitKv(line);
    return kv.Pos >= 2 && kv.key == key &&
           (kv.value == "ON" || kv.value == "On" || kv.value == "ＯＮ" || kv.value == "Ｏｎ");
}

}  // namespace

void setDbg(State& st, std::string_view Str1)
{
    if (switchedOn(Str1, "DBG")) {
        st.FlgDbg = 1;
        st.dbg.start(st.path("Debug.txt"));
    }
    putDbg(st, "Exit setDbg Str1 = [" + std::string(Str1) + "], FlgDbg = " + std::to_string(st.FlgDbg));
}

bool readSettings(State& st, bool applyDebugSwitch)
{
    const std::string oldPrn = st.XNamePrn;
    try {
        TextLines file;
        if (readText(st.path(programFileName(st.folder, "Quarn", ".hst")), file)) {
            st.FlgDbg = 0;
            // A line too long for any name is skipped, and so counts as empty like a missing line.
            TextLineReader r = file.lines();
            if (r.next() && !r.tooLong() && applyDebugSwitch) {
                setDbg(st, r.text());
            }
            std::string names[2];
            for (std::string& name : names) {
                if (r.next()) {
                    name = r.text();
                }
            }
            st.XNameQrn = std::move(names[0]);
            st.XNamePrn = std::move(names[1]);
            st.SharpPictures = r.next() && !r.tooLong() && switchedOn(r.text(), SharpPicturesKey);
            return true;
        }
    } catch (const std::bad_alloc&) {
        // More than the memory at hand: the file counts as unreadable, and the log stays off.
        st.FlgDbg = 0;
        st.dbg = DebugLog();
        st.XNamePrn = oldPrn;
    }
    st.ui->msgBox("Quarn.hstがありません");
    st.XNameQrn = "Sample";
    st.SharpPictures = false;
    return false;
}

namespace {

bool holdsLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// True when `path` is nothing yet, or a regular file that no other name shares. A link would
// carry the write outside the program's folder, as with the debug log.
bool plainFileOrNothing(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return errno == ENOENT;
    }
    return S_ISREG(st.st_mode) && st.st_nlink == 1;
}

}  // namespace

void WriteX(State& st)
{
    putDbg(st, "**** Enter WriteX XNameQrn = " + st.XNameQrn + " ****");
    // A name with a line break would spill into the next line: the layout's name would be read
    // back as the profile's.
    if (holdsLineBreak(st.XNameQrn) || holdsLineBreak(st.XNamePrn) ||
        !plainFileOrNothing(st.path(programFileName(st.folder, "Quarn", ".hst")))) {
        return;
    }
    // A settings file that cannot be written is given up silently: the old one stays as it was.
    std::vector<std::string> lines{st.FlgDbg == 1 ? "DBG=ON" : "'DBG=ON", st.XNameQrn, st.XNamePrn};
    // Only a switch that is on takes a line: the file of a user who never sets it stays as it
    // always was.
    if (st.SharpPictures) {
        lines.push_back(std::string(SharpPicturesKey) + "=ON");
    }
    if (!saveText(st.ui, st.folder, "Quarn", ".hst", joinLines(lines), st.writeFaults, nullptr)) {
        return;
    }
    putDbg(st, "**** Exit WriteX ****");
}

}  // namespace pomelda
