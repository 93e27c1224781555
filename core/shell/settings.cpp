#include "core/shell/settings.h"

#include "core/base/save_text.h"
#include "core/base/text.h"

namespace pomelda {

void setDbg(State& st, std::string_view Str1)
{
    if (!Str1.empty() && Str1[0] == '\'') {
        return;
    }
    KvLine kv = splitKv(Str1);
    if (kv.Pos >= 2 && kv.key == "DBG" &&
        (kv.value == "ON" || kv.value == "On" || kv.value == "ＯＮ" || kv.value == "Ｏｎ")) {
        st.FlgDbg = 1;
        st.dbg.start(st.path("Debug.txt"));
    }
    putDbg(st, "Exit setDbg Str1 = [" + std::string(Str1) + "], FlgDbg = " + std::to_string(st.FlgDbg));
}

bool readSettings(State& st)
{
    std::vector<std::string> lines;
    if (!readTextLines(st.path("Quarn.hst"), lines)) {
        st.ui->msgBox("Quarn.hstがありません");
        st.XNameQrn = "Sample";
        return false;
    }
    st.FlgDbg = 0;
    if (!lines.empty()) {
        setDbg(st, lines[0]);
    }
    st.XNameQrn = lines.size() > 1 ? lines[1] : std::string();
    st.XNamePrn = lines.size() > 2 ? lines[2] : std::string();
    return true;
}

void WriteX(State& st)
{
    putDbg(st, "**** Enter WriteX XNameQrn = " + st.XNameQrn + " ****");
    // A settings file that cannot be written is given up silently: the old one stays as it was.
    if (!saveText(st.ui, st.folder, "Quarn", ".hst",
                  joinLines({st.FlgDbg == 1 ? "DBG=ON" : "'DBG=ON", st.XNameQrn, st.XNamePrn}), st.writeFaults,
                  nullptr)) {
        return;
    }
    putDbg(st, "**** Exit WriteX ****");
}

}  // namespace pomelda
