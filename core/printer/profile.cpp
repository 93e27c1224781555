#include "core/printer/profile.h"

#include "core/base/numbers.h"
#include "core/base/save_text.h"
#include "core/base/text.h"

#include <dirent.h>
#include <new>

namespace pomelda {

void setParaPrn(State& st, std::string_view Str1)
{
    KvLine kv = splitKv(Str1);
    if (!kv.usable()) {
        return;
    }
    float* target = nullptr;
    if (kv.key == BufParaPrn[0]) {
        target = &st.AdjustY;
    } else if (kv.key == BufParaPrn[1]) {
        target = &st.AdjustX;
    } else {
        return;
    }
    if (auto v = toSingle(kv.value)) {
        *target = *v;
    }
}

bool loadProfile(State& st)
{
    TextLines lines;
    while (!(isBareFileName(st.XNamePrn) && readTextLines(st.path(st.XNamePrn + ".Prn"), lines))) {
        st.ui->msgBox(st.XNamePrn + ".Prn がありません(2)");
        if (st.XNamePrn == DefaultPrn) {
            st.ui->endProgram();
            return false;
        }
        st.XNamePrn = DefaultPrn;
    }
    const float oldY = st.AdjustY;
    const float oldX = st.AdjustX;
    try {
        for (TextLineReader r = lines.lines(); r.next();) {
            if (r.tooLong()) {
                continue;  // malformed, like any other line that fits no rule
            }
            if (st.dbg.on()) {
                putDbg(st, "Enter setParaPrn Str1 = [" + r.text() + "]");
            }
            setParaPrn(st, r.text());
        }
        return true;
    } catch (const std::bad_alloc&) {
        // More than the memory at hand: the file counts as one that cannot be read, with the
        // same message and fallback, and the offsets it had set so far are forgotten.
        std::string().swap(lines.bytes);
        st.AdjustY = oldY;
        st.AdjustX = oldX;
    }
    st.ui->msgBox(st.XNamePrn + ".Prn がありません(2)");
    if (st.XNamePrn == DefaultPrn) {
        st.ui->endProgram();
        return false;
    }
    st.XNamePrn = DefaultPrn;
    return loadProfile(st);
}

bool writeProfile(State& st)
{
    std::vector<std::string> lines;
    const float values[2] = {st.AdjustY, st.AdjustX};
    for (int i = 0; i < 2; ++i) {
        lines.push_back(std::string(BufParaPrn[i]) + "=" + fmtGeneral(values[i]));
        putDbg(st, "BufParaPrn(" + std::to_string(i) + ") = [" + BufParaPrn[i] + "], Buf1 = " + lines.back());
    }
    return saveText(st.ui, st.folder, st.XNamePrn, ".Prn", joinLines(lines), st.writeFaults,
                    "プリンタ設定ファイルの保存に失敗しました。");
}

std::vector<std::string> listFolder(const std::string& folder, std::string_view ext, bool ignoreCase)
{
    std::vector<std::string> names;
    DIR* d = ::opendir(folder.c_str());
    if (!d) {
        return names;
    }
    auto lower = [](std::string_view v) {
        std::string r(v);
        for (char& c : r) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return r;
    };
    const std::string want = ignoreCase ? lower(ext) : std::string(ext);
    while (dirent* e = ::readdir(d)) {
        std::string_view name = e->d_name;
        if (name == "." || name == ".." || name.size() < ext.size()) {
            continue;
        }
        std::string_view tail = name.substr(name.size() - ext.size());
        if ((ignoreCase ? lower(tail) : std::string(tail)) == want) {
            names.emplace_back(name.substr(0, name.size() - ext.size()));
        }
    }
    ::closedir(d);
    return names;
}

std::vector<std::string> cboPrnDropDown(State& st)
{
    putDbg(st, "**** cboPrn_DropDown");
    st.FNamePrn.clear();
    st.NumPrn = 0;
    for (auto& n : listFolder(st.folder, ".Prn", true)) {
        if (st.NumPrn == INT16_MAX) {
            break;
        }
        putDbg(st, "FNamePrn(" + std::to_string(st.NumPrn) + ") = " + n);
        st.FNamePrn.push_back(n);
        ++st.NumPrn;
    }
    return st.FNamePrn;
}

void cboPrnClick(State& st, int index)
{
    if (index < 0 || index >= static_cast<int>(st.FNamePrn.size())) {
        return;
    }
    const std::string& name = st.FNamePrn[static_cast<size_t>(index)];
    if (!name.empty()) {
        st.XNamePrn = name;
    }
}

}  // namespace pomelda
