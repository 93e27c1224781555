#include "core/printer/profile.h"

#include "core/base/folder.h"
#include "core/base/numbers.h"
#include "core/base/save_text.h"
#include "core/base/text.h"

#include <cmath>
#include <new>

namespace pomelda {

bool isProfileName(std::string_view name)
{
    return name.find_first_of("\r\n") == std::string_view::npos;
}

std::string refusedProfileName(std::string_view name)
{
    std::string shown;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\r' && i + 1 < name.size() && name[i + 1] == '\n') {
            continue;  // CR LF is one break
        }
        if (name[i] == '\n' || name[i] == '\r') {
            shown += "↵";
        } else {
            shown += name[i];
        }
    }
    return "[" + shown + "]は改行を含むので、プリンタ設定ファイルの名前に使えません。";
}

bool isUsableScale(double scale)
{
    return std::isfinite(scale) && scale > 0;
}

void setParaPrn(State& st, std::string_view Str1)
{
    KvLine kv = splitKv(Str1);
    if (!kv.usable()) {
        return;
    }
    if (kv.key == ScaleKeyX || kv.key == ScaleKeyY) {
        if (auto v = toSingle(kv.value); v && isUsableScale(*v)) {
            (kv.key == ScaleKeyX ? st.ScaleX : st.ScaleY) = *v;
        }
        return;
    }
    if (kv.key == BackKeyY || kv.key == BackKeyX) {
        if (auto v = toSingle(kv.value)) {
            (kv.key == BackKeyY ? st.BackAdjustY : st.BackAdjustX) = *v;
        }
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

namespace {

// Applies every line of a profile file. False when memory ran out on the way: the file then
// counts as one that cannot be read, and the offsets it had set so far are forgotten.
bool applyProfile(State& st, TextLines& lines)
{
    const PrinterOffsets old = st;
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
        std::string().swap(lines.bytes);
        static_cast<PrinterOffsets&>(st) = old;
        return false;
    }
}

// Reads the profile file of `name` onto the current offsets; false when it cannot be read.
bool readProfile(State& st, const std::string& name)
{
    TextLines lines;
    // The chooser lists profiles whatever the letter case of ".Prn", so one chosen that way
    // loads.
    return isBareFileName(name) && readTextLines(st.path(programFileName(st.folder, name, ".Prn")), lines) &&
           applyProfile(st, lines);
}

}  // namespace

bool loadProfile(State& st)
{
    for (;;) {
        if (readProfile(st, st.XNamePrn)) {
            return true;
        }
        st.ui->msgBox(st.XNamePrn + ".Prn がありません(2)");
        if (st.XNamePrn == DefaultPrn) {
            endProgram(st);
            return false;
        }
        st.XNamePrn = DefaultPrn;
    }
}

bool writeProfile(State& st)
{
    if (!isProfileName(st.XNamePrn)) {
        st.ui->msgBox(refusedProfileName(st.XNamePrn) + "\r\nプリンタ設定ファイルの保存に失敗しました。");
        return false;
    }
    std::vector<std::string> lines;
    const float values[2] = {st.AdjustY, st.AdjustX};
    // An offset with no decimal form (infinite, not a number) would be read back as another
    // value: such a save is refused as a failed write.
    if (!std::isfinite(values[0]) || !std::isfinite(values[1])) {
        st.ui->msgBox("[" + st.XNamePrn + "]に書込めません。\r\nプリンタ設定ファイルの保存に失敗しました。");
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        lines.push_back(std::string(BufParaPrn[i]) + "=" + fmtGeneral(values[i]));
        putDbg(st, "BufParaPrn(" + std::to_string(i) + ") = [" + BufParaPrn[i] + "], Buf1 = " + lines.back());
    }
    // A scale that reads back as another value, or as none, is refused like an offset that does;
    // so is a back offset.
    const std::optional<float> back[2] = {st.BackAdjustY, st.BackAdjustX};
    const bool backWritable = (!back[0] || std::isfinite(*back[0])) && (!back[1] || std::isfinite(*back[1]));
    if (!isUsableScale(st.ScaleX) || !isUsableScale(st.ScaleY) || !backWritable) {
        st.ui->msgBox("[" + st.XNamePrn + "]に書込めません。\r\nプリンタ設定ファイルの保存に失敗しました。");
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        if (back[i]) {
            lines.push_back(std::string(i == 0 ? BackKeyY : BackKeyX) + "=" + fmtGeneral(*back[i]));
        }
    }
    if (st.ScaleX != 1) {
        lines.push_back(std::string(ScaleKeyX) + "=" + fmtGeneral(st.ScaleX));
    }
    if (st.ScaleY != 1) {
        lines.push_back(std::string(ScaleKeyY) + "=" + fmtGeneral(st.ScaleY));
    }
    return saveText(st.ui, st.folder, st.XNamePrn, ".Prn", joinLines(lines), st.writeFaults,
                    "プリンタ設定ファイルの保存に失敗しました。");
}

std::vector<std::string> listFolder(const std::string& folder, std::string_view ext)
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
    for (auto& n : listFolder(st.folder, ".Prn")) {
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
    if (!isProfileName(name)) {
        st.ui->msgBox(refusedProfileName(name));
    } else if (!name.empty()) {
        st.XNamePrn = name;
    }
}

bool choosePrinterProfile(State& st, int index)
{
    if (index < 0 || index >= static_cast<int>(st.FNamePrn.size())) {
        return false;
    }
    const std::string name = st.FNamePrn[static_cast<size_t>(index)];
    if (name.empty()) {
        return false;
    }
    if (!isProfileName(name)) {
        st.ui->msgBox(refusedProfileName(name));
        return false;
    }
    // The offsets are read from 0, the scales from 1 and the back offsets from none, so that a profile gives the same
    // offsets here as at the next start: a key the file lacks does not keep the previous printer's value.
    const PrinterOffsets old = st;
    st.AdjustY = 0;
    st.AdjustX = 0;
    st.ScaleX = 1;
    st.ScaleY = 1;
    st.BackAdjustY.reset();
    st.BackAdjustX.reset();
    if (!readProfile(st, name)) {
        static_cast<PrinterOffsets&>(st) = old;
        st.ui->msgBox(name + ".Prn がありません(2)");
        return false;
    }
    st.XNamePrn = name;
    marginsFollowOffsets(st);
    return true;
}

void marginsFollowOffsets(State& st)
{
    // The panel keeps showing the same margins; what is printed is the margin less the new
    // offset. A net margin that would overflow keeps the model's, as the panel's own check does.
    const double top = boxNumber(st.panel[PanelField::TopMargin]);
    const double left = boxNumber(st.panel[PanelField::LeftMargin]);
    if (auto y = netMargin(static_cast<float>(top), st.AdjustY)) {
        st.yy0 = *y;
    }
    if (auto x = netMargin(static_cast<float>(left), st.AdjustX)) {
        st.xx0 = *x;
    }
}

}  // namespace pomelda
