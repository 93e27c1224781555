#include "core/printer/profile.h"

#include "core/base/numbers.h"
#include "core/base/save_text.h"
#include "core/base/text.h"

#include <dirent.h>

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
    std::vector<std::string> lines;
    // The chooser lists profiles whatever the letter case of ".Prn", so one chosen that way loads.
    while (!(isBareFileName(st.XNamePrn) &&
             readTextLines(st.path(programFileName(st.folder, st.XNamePrn, ".Prn")), lines))) {
        st.ui->msgBox(st.XNamePrn + ".Prn がありません(2)");
        if (st.XNamePrn == DefaultPrn) {
            endProgram(st);
            return false;
        }
        st.XNamePrn = DefaultPrn;
    }
    for (const auto& l : lines) {
        if (st.dbg.on()) {
            putDbg(st, "Enter setParaPrn Str1 = [" + l + "]");
        }
        setParaPrn(st, l);
    }
    return true;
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

std::vector<std::string> listFolder(const std::string& folder, std::string_view ext, bool /*ignoreCase*/)
{
    // Always without regard to case: the loaders find a file in the same way, so every name
    // listed is one that loads.
    return namesWithExtension(folder, ext);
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
