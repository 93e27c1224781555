#include "core/shell/batch.h"

#include "core/base/folder.h"
#include "core/base/text.h"
#include "core/base/textfile.h"
#include "core/layout/layout_file.h"
#include "core/print/print_run.h"
#include "core/printer/profile.h"
#include "core/shell/settings.h"
#include "core/shell/sheet_panel.h"

#include <charconv>
#include <cstdint>
#include <new>
#include <optional>
#include <ostream>
#include <string_view>

namespace pomelda {

namespace {

// A whole number written in plain digits, within [min, max].
std::optional<int> wholeIn(std::string_view s, int min, int max)
{
    int v = 0;
    if (s.empty() || s.front() < '0' || s.front() > '9') {
        return std::nullopt;
    }
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < min || v > max) {
        return std::nullopt;
    }
    return v;
}

bool isBatchOption(std::string_view a)
{
    for (std::string_view name : {"--pdf", "--sheets", "--slot"}) {
        if (a == name || (a.size() > name.size() && a.substr(0, name.size()) == name && a[name.size()] == '=')) {
            return true;
        }
    }
    return false;
}

}  // namespace

BatchArgs parseBatchArgs(const std::vector<std::string>& args)
{
    BatchArgs r;
    for (const std::string& a : args) {
        if (isBatchOption(a)) {
            r.requested = true;
        }
    }
    if (!r.requested) {
        return r;
    }
    bool havePdf = false;
    bool haveSheets = false;
    bool haveSlot = false;
    bool haveLayout = false;
    for (size_t i = 0; i < args.size() && r.ok(); ++i) {
        const std::string& a = args[i];
        if (!isBatchOption(a)) {
            if (a.size() > 1 && a[0] == '-') {
                r.error = "知らないオプションです: " + a;
            } else if (haveLayout) {
                r.error = "レイアウト名は一つだけです: " + a;
            } else if (a.empty() || !isBareFileName(a)) {
                r.error = "レイアウト名はフォルダを含まない名前です（.qrn を付けない）: " + a;
            } else {
                r.layout = a;
                haveLayout = true;
            }
            continue;
        }
        const size_t eq = a.find('=');
        const std::string name = a.substr(0, eq);
        std::string value;
        if (eq != std::string::npos) {
            value = a.substr(eq + 1);
        } else if (i + 1 < args.size() && !isBatchOption(args[i + 1])) {
            value = args[++i];
        } else {
            r.error = name + " の値がありません";
            break;
        }
        if (name == "--pdf") {
            if (havePdf) {
                r.error = "--pdf は一度だけです";
            } else if (value.empty()) {
                r.error = "--pdf の FILE が空です";
            }
            r.pdf = value;
            havePdf = true;
        } else if (name == "--sheets") {
            const std::optional<int> n = wholeIn(value, 1, MaxBatchSheets);
            if (haveSheets) {
                r.error = "--sheets は一度だけです";
            } else if (!n) {
                r.error = "--sheets の N は 1 から " + std::to_string(MaxBatchSheets) + " までの整数です: " + value;
            } else {
                r.sheets = *n;
            }
            haveSheets = true;
        } else {
            const std::optional<int> k = wholeIn(value, 0, INT16_MAX);
            if (haveSlot) {
                r.error = "--slot は一度だけです";
            } else if (!k) {
                r.error = "--slot の K は 0 以上の整数です: " + value;
            } else {
                r.slot = *k;
            }
            haveSlot = true;
        }
    }
    if (r.ok() && haveSheets && haveSlot) {
        r.error = "--sheets と --slot は一緒に使えません";
    }
    if (r.ok() && !havePdf) {
        r.error = "--pdf FILE がありません";
    }
    return r;
}

void StreamPlatform::msgBox(const std::string& text)
{
    // Message boxes break their lines with CR LF; a terminal wants LF.
    std::string line = "pomelda: ";
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        line += text[i];
    }
    out_ << line << '\n' << std::flush;
}

bool StreamPlatform::askYesNo(const std::string& text)
{
    msgBox(text);
    return false;
}

BatchExit loadForBatch(State& st, const BatchArgs& args)
{
    readSettings(st, false);
    if (!args.layout.empty()) {
        st.XNameQrn = args.layout;
    }
    // The profile first: the layout's margins are read net of its offsets.
    if (!loadProfile(st) || !ReadXX(st)) {
        return BatchFailed;
    }
    if (!args.layout.empty() && st.XNameQrn != args.layout) {
        // ReadXX fell back to "Sample": the layout asked for is not there to be printed.
        st.ui->msgBox("レイアウト " + args.layout + " を読めないので、何も印刷しません");
        return BatchFailed;
    }
    if (chkOutCol(st)) {
        return BatchFailed;
    }
    // The panel as the card's refresh fills it from the layout, then the sheet settings as a
    // print command reads them back from the panel.
    fillPanel(st);
    refreshSheetFromPanel(st);
    if (args.slot >= 0) {
        const long slots = static_cast<long>(st.ColLabel) * st.RowLabel;
        if (slots <= 0) {
            st.ui->msgBox("レイアウト " + st.XNameQrn + " の台紙には印字位置がありません");
            return BatchBadArguments;
        }
        if (args.slot >= slots) {
            st.ui->msgBox("--slot の K は 0 から " + std::to_string(slots - 1) + " までです（レイアウト " +
                          st.XNameQrn + " は " + std::to_string(st.ColLabel) + " 列 " + std::to_string(st.RowLabel) +
                          " 行）");
            return BatchBadArguments;
        }
    }
    return BatchWritten;
}

void printForBatch(State& st, const BatchArgs& args, PrinterSurface& printer, CardView& view)
{
    QuietProgress progress;
    if (args.slot >= 0) {
        // The test print: one card at the slot, on one page that PrnEach ends.
        testPrint(st, printer, view, progress, args.slot);
        return;
    }
    st.flgTest = 0;
    const RunHooks hooks{[](const std::string&) {}, [](const std::string&) {}};
    printRun(st, printer, view, progress, args.sheets, hooks);
}

}  // namespace pomelda
