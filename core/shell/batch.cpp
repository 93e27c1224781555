#include "core/shell/batch.h"

#include "core/base/folder.h"
#include "core/base/text.h"
#include "core/base/textfile.h"
#include "core/layout/layout_file.h"
#include "core/layout/picture_file.h"
#include "core/layout/sheet_panel.h"
#include "core/merge/table_path.h"
#include "core/print/calibration_mark.h"
#include "core/print/outline.h"
#include "core/print/print_run.h"
#include "core/printer/profile.h"
#include "core/shell/program_folder.h"
#include "core/shell/settings.h"

#include <charconv>
#include <cstdint>
#include <map>
#include <new>
#include <optional>
#include <ostream>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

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

constexpr std::string_view CalibrationMarkOption = "--calibration-mark";
constexpr std::string_view OutlineOption = "--outline";
constexpr std::string_view SharpPicturesOption = "--sharp-pictures";
constexpr std::string_view ProfileOption = "--profile";

// --profile NAME or --profile=NAME.
bool isProfileOption(std::string_view a)
{
    return a == ProfileOption || (a.size() > ProfileOption.size() &&
                                  a.substr(0, ProfileOption.size()) == ProfileOption && a[ProfileOption.size()] == '=');
}

bool isBatchOption(std::string_view a)
{
    if (a == CalibrationMarkOption || a == OutlineOption || a == SharpPicturesOption || isProfileOption(a)) {
        return true;
    }
    for (std::string_view name :
         {"--pdf", "--sheets", "--slot", "--side", "--merge", "--rows", "--copies-each", "--start-slot"}) {
        if (a == name || (a.size() > name.size() && a.substr(0, name.size()) == name && a[name.size()] == '=')) {
            return true;
        }
    }
    return false;
}

// --rows A-B, A- (to the last row) or A (that row alone), from 1, A not after B.
bool readRows(std::string_view value, BatchArgs& r)
{
    const size_t dash = value.find('-');
    const std::optional<int> a = wholeIn(value.substr(0, dash), 1, INT32_MAX);
    if (!a) {
        return false;
    }
    r.firstRow = static_cast<size_t>(*a);
    if (dash == std::string_view::npos) {
        r.lastRow = r.firstRow;
        return true;
    }
    if (dash + 1 == value.size()) {
        r.lastRow = 0;
        return true;
    }
    const std::optional<int> b = wholeIn(value.substr(dash + 1), 1, INT32_MAX);
    if (!b || *b < *a) {
        return false;
    }
    r.lastRow = static_cast<size_t>(*b);
    return true;
}

}  // namespace

bool haveDisplay(const char* display, const char* waylandDisplay, const char* qpaPlatform,
                 const std::vector<std::string>& args)
{
    for (const char* v : {display, waylandDisplay, qpaPlatform}) {
        if (v != nullptr && *v != '\0') {
            return true;
        }
    }
    // Qt takes its options with one dash or two.
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "-platform" || args[i] == "--platform") {
            return true;
        }
    }
    return false;
}

std::string helpText()
{
    return "使い方: pomelda\n"
           "       pomelda --pdf FILE [--sheets N | --slot K] [--side front|back|both] [--sharp-pictures]\n"
           "              [--merge CSV] [--rows A-B] [--copies-each N] [--start-slot K] [LAYOUT]\n"
           "       pomelda --pdf FILE --calibration-mark\n"
           "       pomelda --pdf FILE --outline [LAYOUT]\n"
           "       pomelda --help | --version\n"
           "\n"
           "引数なしでは名刺のレイアウトを作るウィンドウを開きます（画面が必要です）。\n"
           "pomelda ファイル.qrn では、そのレイアウトファイルをウィンドウで開きます（ほかのフォルダの\n"
           "ファイルは、同じ名前でデータフォルダにコピーしてから開きます）。\n"
           "--pdf を付けると、ウィンドウも画面も使わずにレイアウトを PDF ファイルに印刷します。\n"
           "\n"
           "  --pdf FILE    書き出す PDF ファイル。1 ページが台紙 1 枚です\n"
           "  --sheets N    台紙 N 枚を印刷します（1 から " +
           std::to_string(MaxSheets) +
           "。省略すると 1 枚）\n"
           "  --slot K      テスト印刷: 位置 K に 1 枚だけ印刷します（左上を 0 として行ごとに数える）\n"
           "  --side front|back|both\n"
           "                印刷する面: front は表面、back は裏面だけ（片面プリンタで用紙を裏返して\n"
           "                2 回目に印刷するもの）、both は台紙ごとに表面と裏面の 2 ページ（長辺とじの\n"
           "                両面印刷用）。省略すると both。裏面のないレイアウトでは表面だけです\n"
           "  LAYOUT        レイアウトファイルのパス（/ を含むか .qrn で終わるもの）、または\n"
           "                データフォルダのレイアウト名（.qrn なし）。省略すると前回のレイアウト\n"
           "  --sharp-pictures\n"
           "                画像を画面の画素ではなくファイルから鮮明に印刷します（写真などは\n"
           "                ファイルの画素のまま、メタファイルと SVG は線と図形のまま）\n"
           "  --profile NAME\n"
           "                データフォルダのプリンタ設定 NAME（NAME.Prn）の基準位置と倍率で印刷します\n"
           "                （--pdf のどの使い方にも付けられます）。省略すると前回のプリンタ設定\n"
           "  --merge CSV   差し込み印刷: 表（CSV ファイル、UTF-8 か Shift_JIS）の 1 行を名刺 1 枚に、\n"
           "                位置 0 から順に印刷します。文字列の {列名} はその行の値になります。\n"
           "                台紙の枚数は行の数で決まります（--sheets は使えません）。省略すると\n"
           "                レイアウトが覚えている差し込みファイル（あれば）\n"
           "  --rows A-B    差し込み印刷する行の範囲（列名の次の行が 1。A- は最後まで、A だけは 1 行）\n"
           "  --copies-each N\n"
           "                1 行あたり N 枚ずつ並べて印刷します（省略すると 1）\n"
           "  --start-slot K\n"
           "                差し込み印刷の最初の 1 枚の位置（左上を 0 として行ごとに数える）。\n"
           "                1 枚目の台紙だけで、次の台紙からは位置 0 から印刷します\n"
           "  --calibration-mark\n"
           "                印刷基準位置検出のカギ形だけを 1 ページに印刷します（左上と右下）\n"
           "  --outline     台紙の全印字位置の外枠だけを細い線で 1 ページに印刷します\n"
           "                （名刺用紙に重ねて光に透かし、位置を確かめるためのもの）\n"
           "  --help        この説明を表示します\n"
           "  --version     版を表示します\n"
           "\n"
           "ファイルの置き場所: $XDG_DATA_HOME/pomelda（未設定なら ~/.local/share/pomelda）\n"
           "終了状態: 0 PDF を書き出した / 1 書き出せなかった / 2 コマンドラインの誤り\n"
           "詳しくは man pomelda を見てください。\n";
}

bool isLayoutPath(std::string_view layout)
{
    return layout.find('/') != std::string_view::npos || endsWithAnyCase(layout, ".qrn");
}

BatchArgs parseBatchArgs(const std::vector<std::string>& args)
{
    BatchArgs r;
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            r.help = true;
            return r;
        }
        if (a == "--version") {
            r.version = true;
            return r;
        }
    }
    for (const std::string& a : args) {
        if (isBatchOption(a)) {
            r.requested = true;
        }
    }
    if (!r.requested) {
        return r;
    }
    bool haveLayout = false;
    // The options given so far, each once at most.
    std::set<std::string> given;
    const auto have = [&given](const char* name) { return given.count(name) > 0; };
    for (size_t i = 0; i < args.size() && r.ok(); ++i) {
        const std::string& a = args[i];
        if (a == CalibrationMarkOption) {
            if (r.calibrationMark) {
                r.error = "--calibration-mark は一度だけです";
            }
            r.calibrationMark = true;
            continue;
        }
        if (a == OutlineOption) {
            if (r.outline) {
                r.error = "--outline は一度だけです";
            }
            r.outline = true;
            continue;
        }
        if (a == SharpPicturesOption) {
            if (r.sharpPictures) {
                r.error = "--sharp-pictures は一度だけです";
            }
            r.sharpPictures = true;
            continue;
        }
        if (!isBatchOption(a)) {
            if (a.size() > 1 && a[0] == '-') {
                r.error = "知らないオプションです: " + a;
            } else if (haveLayout) {
                r.error = "レイアウト名は一つだけです: " + a;
            } else if (a.empty() || a.find('\0') != std::string::npos) {
                r.error = "レイアウトが空です";
            } else {
                r.layout = a;
                r.layoutIsPath = isLayoutPath(a);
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
        if (!given.insert(name).second) {
            r.error = name + " は一度だけです";
            break;
        }
        if (name == ProfileOption) {
            if (value.empty()) {
                r.error = "--profile の NAME が空です";
            }
            r.profile = value;
            continue;
        }
        if (name == "--pdf") {
            if (value.empty()) {
                r.error = "--pdf の FILE が空です";
            }
            r.pdf = value;
        } else if (name == "--sheets") {
            const std::optional<int> n = wholeIn(value, 1, MaxSheets);
            if (!n) {
                r.error = "--sheets の N は 1 から " + std::to_string(MaxSheets) + " までの整数です: " + value;
            } else {
                r.sheets = *n;
            }
        } else if (name == "--merge") {
            if (value.empty() || value.find('\0') != std::string::npos) {
                r.error = "--merge の CSV が空です";
            }
            r.merge = value;
        } else if (name == "--rows") {
            if (!readRows(value, r)) {
                r.error = "--rows は 1 から始まる行の範囲 A-B（A だけ、A- も可）です: " + value;
            }
            r.mergeOptions = true;
        } else if (name == "--copies-each") {
            const std::optional<int> n = wholeIn(value, 1, MaxCopiesEach);
            if (!n) {
                r.error = "--copies-each の N は 1 から " + std::to_string(MaxCopiesEach) + " までの整数です: " + value;
            } else {
                r.copiesEach = *n;
            }
            r.mergeOptions = true;
        } else if (name == "--start-slot") {
            const std::optional<int> k = wholeIn(value, 0, INT16_MAX);
            if (!k) {
                r.error = "--start-slot の K は 0 以上の整数です: " + value;
            } else {
                r.startSlot = *k;
            }
            r.mergeOptions = true;
        } else if (name == "--side") {
            if (value == "front") {
                r.side = PrintSides::Front;
            } else if (value == "back") {
                r.side = PrintSides::Back;
            } else if (value == "both") {
                r.side = PrintSides::Both;
            } else {
                r.error = "--side は front、back、both のどれかです: " + value;
            }
        } else {
            const std::optional<int> k = wholeIn(value, 0, INT16_MAX);
            if (!k) {
                r.error = "--slot の K は 0 以上の整数です: " + value;
            } else {
                r.slot = *k;
            }
        }
    }
    if (r.ok() && have("--sheets") && have("--slot")) {
        r.error = "--sheets と --slot は一緒に使えません";
    }
    // The mark and the outline print no card, so no face of it.
    if (r.ok() && have("--side") && (r.calibrationMark || r.outline)) {
        r.error = "--side は --calibration-mark、--outline と一緒に使えません";
    }
    if (r.ok() && r.calibrationMark && (have("--sheets") || have("--slot") || haveLayout)) {
        r.error = "--calibration-mark は --sheets、--slot、LAYOUT と一緒に使えません";
    }
    // The outline is one page of the whole sheet: no count of sheets and no slot applies to it.
    if (r.ok() && r.outline && (have("--sheets") || have("--slot") || r.calibrationMark)) {
        r.error = "--outline は --sheets、--slot、--calibration-mark と一緒に使えません";
    }
    // A merged run takes as many sheets as its rows need.
    if (r.ok() && (have("--merge") || r.mergeOptions) && (have("--sheets") || r.calibrationMark || r.outline)) {
        r.error = "--merge、--rows、--copies-each、--start-slot は --sheets、--calibration-mark、--outline "
                  "と一緒に使えません";
    }
    if (r.ok() && !have("--pdf")) {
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

std::string pdfTargetProblem(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return "";  // a new name (or a link to one)
    }
    if (S_ISREG(st.st_mode)) {
        // The new file replaces the old one by a rename, which the folder's permission allows:
        // a file the user may not write is kept, as a layout of that kind is by a save.
        if (::access(path.c_str(), W_OK) != 0) {
            return "PDF ファイル " + path + " は書き込みが許されていないので書き込みません";
        }
        return "";
    }
    const char* what = S_ISDIR(st.st_mode)    ? "フォルダ"
                       : S_ISFIFO(st.st_mode) ? "名前付きパイプ"
                       : S_ISSOCK(st.st_mode) ? "ソケット"
                                              : "デバイス";
    return "PDF ファイル " + path + " は" + what + "なので書き込みません。通常のファイルか新しい名前を指定してください";
}

namespace {

bool entryExists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The layout file's name less its folder and its extension, as the layout's name.
std::string layoutNameOf(const std::string& path)
{
    std::string name = path.substr(path.rfind('/') + 1);
    if (isLayoutPath(name)) {
        name.resize(name.size() - 4);
    }
    return name;
}

// Reads the layout file at `path` into the model. False when it cannot be read; on a lack of
// memory too, since a run that cannot hold its layout cannot print it either.
bool readLayoutAt(State& st, const std::string& path)
{
    TextLines file;
    if (path.empty() || !readText(path, file)) {
        return false;
    }
    try {
        loadLayoutLines(st, file.bytes);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Reads the profile file at `path` onto offsets of 0 and no back offsets, as a start does.
bool readProfileAt(State& st, const std::string& path)
{
    st.AdjustY = 0;
    st.AdjustX = 0;
    st.BackAdjustY.reset();
    st.BackAdjustX.reset();
    TextLines file;
    if (path.empty() || !readText(path, file)) {
        return false;
    }
    try {
        for (TextLineReader r = file.lines(); r.next();) {
            if (!r.tooLong()) {
                setParaPrn(st, r.text());
            }
        }
        return true;
    } catch (const std::bad_alloc&) {
        st.AdjustY = 0;
        st.AdjustX = 0;
        st.BackAdjustY.reset();
        st.BackAdjustX.reset();
        return false;
    }
}

// The names Quarn.hst remembers. A missing file is a first run, not a fault: the defaults
// follow without a word. A file that is there but cannot be read is told as at a start.
void readRememberedNames(State& st)
{
    if (entryExists(st.path(programFileName(st.folder, "Quarn", ".hst")))) {
        readSettings(st, false);
    }
    if (st.XNameQrn.empty()) {
        st.XNameQrn = "Sample";
    }
    if (st.XNamePrn.empty()) {
        st.XNamePrn = DefaultPrn;
    }
}

bool loadBatchProfile(State& st, const BatchSources& sources)
{
    for (;;) {
        if (readProfileAt(st, sources.programFile(st, st.XNamePrn, ".Prn"))) {
            return true;
        }
        st.ui->msgBox(st.XNamePrn + ".Prn がありません(2)");
        if (st.XNamePrn == DefaultPrn) {
            return false;
        }
        st.XNamePrn = DefaultPrn;
    }
}

// The profile --profile names: by the names the profile chooser takes (a file of the program's
// folder, in any letter case of ".Prn", or the shipped default), with no fallback: a run that
// asked for one printer must not print by another's offsets.
bool loadNamedProfile(State& st, const std::string& name, const BatchSources& sources)
{
    const std::string nothing = "何も印刷しません。";
    if (!isProfileName(name)) {
        st.ui->msgBox(refusedProfileName(name) + nothing);
        return false;
    }
    if (!isBareFileName(name)) {
        st.ui->msgBox("[" + name + "]は「/」を含むので、プリンタ設定ファイルの名前に使えません。" + nothing);
        return false;
    }
    st.XNamePrn = name;
    if (!readProfileAt(st, sources.programFile(st, name, ".Prn"))) {
        st.ui->msgBox(name + ".Prn がありません(2)");
        st.ui->msgBox("プリンタ設定 " + name + " を読めないので、何も印刷しません");
        return false;
    }
    return true;
}

BatchExit loadBatchLayout(State& st, const BatchArgs& args, BatchSources& sources)
{
    if (args.layoutIsPath) {
        if (!readLayoutAt(st, args.layout)) {
            st.ui->msgBox("レイアウトファイル " + args.layout + " を読めないので、何も印刷しません");
            return BatchFailed;
        }
        st.XNameQrn = layoutNameOf(args.layout);
        sources.layoutFolder = folderOf(args.layout);
        return BatchWritten;
    }
    if (!args.layout.empty()) {
        st.XNameQrn = args.layout;
    }
    for (;;) {
        const std::string path = sources.programFile(st, st.XNameQrn, ".qrn");
        if (readLayoutAt(st, path)) {
            sources.layoutFolder = folderOf(path);
            return BatchWritten;
        }
        st.ui->msgBox(st.XNameQrn + ".qrn がありません(2)");
        if (!args.layout.empty()) {
            // The window would fall back to Sample; a run that asked for another layout must not
            // print that one.
            st.ui->msgBox("レイアウト " + args.layout + " を読めないので、何も印刷しません");
            return BatchFailed;
        }
        if (st.XNameQrn == "Sample") {
            return BatchFailed;
        }
        st.XNameQrn = "Sample";
    }
}

}  // namespace

std::string BatchSources::programFile(const State& st, const std::string& name, const std::string& ext) const
{
    if (name.empty() || !isBareFileName(name)) {
        return "";
    }
    const std::string own = st.path(programFileName(st.folder, name, ext));
    if (entryExists(own)) {
        return own;
    }
    for (const char* shipped : ShippedFiles) {
        if (!shippedFolder.empty() && name + ext == shipped) {
            return shippedFolder + "/" + shipped;
        }
    }
    return "";
}

std::string BatchSources::placeholderFolder(const State& st) const
{
    return shippedFolder.empty() || entryExists(st.path(PlaceholderPicture)) ? st.folder : shippedFolder;
}

std::string BatchSources::picturePath(const State& st, const std::string& name) const
{
    if (!name.empty() && name[0] == '/') {
        return name;
    }
    if (!layoutFolder.empty()) {
        const std::string beside = layoutFolder + "/" + name;
        if (fileExists(beside)) {
            return beside;
        }
    }
    const std::string own = st.path(name);
    // The placeholder is a shipped file: where the program's folder lacks it (a home the window
    // never ran in), it is read where it is installed, as the card would show it.
    if (name == PlaceholderPicture && !shippedFolder.empty() && !entryExists(own)) {
        return shippedFolder + "/" + name;
    }
    return own;
}

BatchExit loadForBatch(State& st, const BatchArgs& args, BatchSources& sources)
{
    readRememberedNames(st);
    // The command line alone says how pictures print: a run prints the same whatever the window
    // last chose.
    st.SharpPictures = args.sharpPictures;
    // The profile first: the layout's margins are read net of its offsets.
    if (!(args.profile.empty() ? loadBatchProfile(st, sources) : loadNamedProfile(st, args.profile, sources))) {
        return BatchFailed;
    }
    // The mark shows no layout: the printer's profile is all it needs.
    if (args.calibrationMark) {
        return BatchWritten;
    }
    if (const BatchExit loaded = loadBatchLayout(st, args, sources); loaded != BatchWritten) {
        return loaded;
    }
    if (chkOutCol(st)) {
        return BatchFailed;
    }
    // The panel as the card's refresh fills it from the layout, then the sheet settings as a
    // print command reads them back from the panel.
    fillPanel(st);
    refreshSheetFromPanel(st);
    // The print run's own rule: no slots unless both counts are above 0.
    const int slots = slotsPerSheet(st);
    const std::string sheet = "（" + std::to_string(st.ColLabel) + " 列 " + std::to_string(st.RowLabel) + " 行）";
    if (slots <= 0) {
        st.ui->msgBox("レイアウト " + st.XNameQrn + " の台紙には印字位置がないので、何も印刷しません" + sheet);
        return args.slot >= 0 ? BatchBadArguments : BatchFailed;
    }
    if (args.slot >= slots) {
        st.ui->msgBox("--slot の K は 0 から " + std::to_string(slots - 1) + " までです（レイアウト " + st.XNameQrn +
                      " は " + std::to_string(st.ColLabel) + " 列 " + std::to_string(st.RowLabel) + " 行）");
        return BatchBadArguments;
    }
    return BatchWritten;
}

namespace {

// The faces of a layout with a back, as printForBatch prints them.
bool printSidesForBatch(State& st, const BatchArgs& args, PrinterSurface& printer, const CardFaces& faces,
                        PrintSides sides)
{
    QuietProgress progress;
    if (!anyCardOnPaper(st, printer, sides, args.slot)) {
        st.ui->msgBox(NoCardOnPaperMessage);
        return false;
    }
    if (args.slot >= 0) {
        testPrint(st, printer, faces, progress, args.slot, sides);
        return true;
    }
    const RunHooks hooks{[](const std::string&) {}, [](const std::string&) {}};
    printRun(st, printer, faces, progress, args.sheets, sides, hooks);
    return true;
}

}  // namespace

void reportMissingPictures(const State& st, const BatchSources& sources, const CardView& view, Side side)
{
    const Face& face = faceOf(st, side);
    // By file, in the order of their first item, so that a thousand items naming one lost logo
    // make one line.
    std::map<std::string, std::vector<int>> items;
    std::vector<std::string> order;
    const auto pathOf = [&](const std::string& name) { return sources.picturePath(st, name); };
    for (const MissingPicture& m : missingPictures(st, view, pathOf, side)) {
        // An item of no name shows the placeholder, which the batch reads from the shipped files.
        if (face.DataPic[static_cast<size_t>(m.item - 1)].Name.empty()) {
            continue;
        }
        std::vector<int>& numbers = items[m.file];
        if (numbers.empty()) {
            order.push_back(m.file);
        }
        numbers.push_back(m.item);
    }
    constexpr size_t MaxListed = 10;
    for (const std::string& name : order) {
        const std::vector<int>& numbers = items[name];
        std::string list;
        for (size_t k = 0; k < numbers.size() && k < MaxListed; ++k) {
            list += (k == 0 ? "" : ",") + std::to_string(numbers[k]);
        }
        if (numbers.size() > MaxListed) {
            list += " ほか " + std::to_string(numbers.size() - MaxListed) + " 件";
        }
        st.ui->msgBox(std::string(side == Side::Back ? "裏画像" : "画像") + list + "のファイルがみつかりません(" +
                      name + ")。その画像は印刷されません");
    }
}

namespace {

// A print from a merge table: the run's sheets, each slot the card of its row; the test print of
// --slot with the run's first row.
bool printMergeForBatch(State& st, const BatchArgs& args, PrinterSurface& printer, const CardFaces& faces,
                        const MergePrint& merge)
{
    const PrintSides sides = sidesOf(st, args.side);
    if (sides == PrintSides::Back && !hasBack(st)) {
        st.ui->msgBox(noBackMessage(st.XNameQrn));
        return false;
    }
    if (!anyCardOnPaper(st, printer, sides, args.slot)) {
        st.ui->msgBox(NoCardOnPaperMessage);
        return false;
    }
    QuietProgress progress;
    if (args.slot >= 0) {
        MergeCardView front(faces.front, *merge.table);
        MergeCardView back(faces.back, *merge.table);
        front.showRow(merge.run.firstRow - 1);
        back.showRow(merge.run.firstRow - 1);
        testPrint(st, printer, CardFaces{front, back}, progress, args.slot, sides);
        return true;
    }
    st.flgTest = 0;
    const RunHooks hooks{[](const std::string&) {}, [](const std::string&) {}};
    printMergeRun(st, printer, faces, progress, merge, sides, hooks);
    return true;
}

}  // namespace

std::string noBackMessage(const std::string& layout)
{
    return "レイアウト " + layout + " には裏面がないので、何も印刷しません";
}

bool mergeForBatch(const State& st, const BatchArgs& args, const BatchSources& sources,
                   std::optional<MergePrint>& merge)
{
    merge.reset();
    if (args.calibrationMark || args.outline) {
        return true;
    }
    const std::string path = !args.merge.empty() ? args.merge : rememberedTableFile(st.MergeFile, sources.layoutFolder);
    if (path.empty()) {
        if (args.mergeOptions) {
            st.ui->msgBox("--rows、--copies-each、--start-slot は差し込みファイルのある印刷にだけ使えます。"
                          "--merge で差し込みファイルを指定してください");
            return false;
        }
        return true;
    }
    TableRead read = openTable(path, sources.layoutFolder);
    if (!read.ok()) {
        st.ui->msgBox(read.error);
        return false;
    }
    MergeRun run;
    run.firstRow = args.firstRow > 0 ? args.firstRow : 1;
    run.lastRow = args.firstRow > 0 && args.lastRow > 0 ? args.lastRow : read.table.rowCount();
    if (args.firstRow > 0 && args.lastRow == 0 && args.firstRow > read.table.rowCount()) {
        run.lastRow = 0;  // a range from past the last row: refused by its rows
    }
    run.copiesEach = args.copiesEach;
    run.startSlot = args.startSlot;
    if (const std::string problem = mergePrintProblem(st, read.table, run); !problem.empty()) {
        st.ui->msgBox(problem);
        return false;
    }
    merge = MergePrint{std::make_shared<const MergeTable>(std::move(read.table)), run};
    return true;
}

bool printForBatch(State& st, const BatchArgs& args, PrinterSurface& printer, CardView& view, CardView* back,
                   const MergePrint* merge)
{
    QuietProgress progress;
    if (merge && !args.calibrationMark && !args.outline) {
        return printMergeForBatch(st, args, printer, CardFaces{view, back ? *back : view}, *merge);
    }
    if (args.calibrationMark) {
        printCalibrationMark(st, printer);
        return true;
    }
    const PrintSides sides = args.outline ? PrintSides::Front : sidesOf(st, args.side);
    if (sides != PrintSides::Front && !args.outline) {
        if (!hasBack(st)) {
            st.ui->msgBox(noBackMessage(st.XNameQrn));
            return false;
        }
        return printSidesForBatch(st, args, printer, CardFaces{view, back ? *back : view}, sides);
    }
    // Blank paper is no print: margins or offsets that put every card off the page are told.
    if (!anyCardOnPaper(st, printer, args.outline ? -1 : args.slot)) {
        st.ui->msgBox(NoCardOnPaperMessage);
        return false;
    }
    if (args.outline) {
        printOutline(st, printer);
        return true;
    }
    if (args.slot >= 0) {
        // The test print: one card at the slot, on one page that PrnEach ends.
        testPrint(st, printer, view, progress, args.slot);
        return true;
    }
    st.flgTest = 0;
    const RunHooks hooks{[](const std::string&) {}, [](const std::string&) {}};
    printRun(st, printer, view, progress, args.sheets, hooks);
    return true;
}

}  // namespace pomelda
