// Feeds arbitrary bytes to the layout file reader, writes the result back and reads that again.
// Beyond the sanitizers' own checks it holds the reader to the model's array rule and the writer
// to what the reader understands: a saved layout must load into the same items.

#include "core/base/save_text.h"
#include "core/base/sjis.h"
#include "core/base/textfile.h"
#include "core/layout/layout_file.h"
#include "core/layout/model.h"
#include "support/fake_platform.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using pomelda::test::FakePlatform;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_layout: %s\n", what);
    std::abort();
}

void check(bool ok, const char* what)
{
    if (!ok) {
        fail(what);
    }
}

template <class T>
void checkArray(const std::vector<T>& v, int16_t count, const char* what)
{
    check(count >= 0, what);
    check(v.size() >= static_cast<size_t>(count), what);
    check(v.size() >= 2, what);
}

void checkInvariant(const pomelda::State& st)
{
    checkArray(st.DataStr, st.NumStr, "DataStr smaller than NumStr");
    checkArray(st.DataPic, st.NumPic, "DataPic smaller than NumPic");
    checkArray(st.DataLin, st.NumLin, "DataLin smaller than NumLin");
    checkArray(st.DataBar, st.NumBar, "DataBar smaller than NumBar");
}

template <class T>
size_t live(const std::vector<T>& items, int16_t count)
{
    size_t n = 0;
    for (int16_t i = 0; i < count; ++i) {
        n += items[static_cast<size_t>(i)].Deleted == 0;
    }
    return n;
}

// A number after one trip through the writer's seven significant digits.
void checkNumber(float before, float after, const char* what)
{
    check(std::isfinite(after), what);
    const float tol = std::fabs(before) * 1e-6f + 1e-37f;
    check(std::fabs(before - after) <= tol, what);
}

// A text field after one trip: whatever Shift_JIS made of it on the way out.
void checkText(const std::string& before, const std::string& after, const char* what)
{
    std::string bytes;
    pomelda::utf8ToCp932(before, bytes);
    check(after == pomelda::cp932ToUtf8(bytes), what);
}

void checkSameItems(const pomelda::State& a, const pomelda::State& b)
{
    check(a.NumStr == b.NumStr && a.NumPic == b.NumPic && a.NumLin == b.NumLin && a.NumBar == b.NumBar,
          "a saved layout reads back with other counts");
    checkNumber(a.WidthLabel, b.WidthLabel, "ラベル幅 changed");
    checkNumber(a.HeightLabel, b.HeightLabel, "ラベル高さ changed");
    for (size_t i = 0; i < static_cast<size_t>(a.NumStr); ++i) {
        const auto& x = a.DataStr[i];
        const auto& y = b.DataStr[i];
        checkNumber(x.Top, y.Top, "string Top changed");
        checkNumber(x.Left, y.Left, "string Left changed");
        checkNumber(x.Width, y.Width, "string Width changed");
        checkNumber(x.AlignDistance, y.AlignDistance, "string AlignDistance changed");
        check(x.FontSize == y.FontSize && x.FontBold == y.FontBold && x.FontItalic == y.FontItalic &&
                  x.Color == y.Color && x.AlignType == y.AlignType && x.AlignTargetType == y.AlignTargetType &&
                  x.AlignTargetNo == y.AlignTargetNo && y.Deleted == 0,
              "a whole-number field of a string item changed");
        checkText(x.FontName, y.FontName, "string FontName changed");
        checkText(x.Caption, y.Caption, "string Caption changed");
    }
    for (size_t i = 0; i < static_cast<size_t>(a.NumPic); ++i) {
        const auto& x = a.DataPic[i];
        const auto& y = b.DataPic[i];
        checkNumber(x.Top, y.Top, "picture Top changed");
        checkNumber(x.Left, y.Left, "picture Left changed");
        checkNumber(x.Height, y.Height, "picture Height changed");
        checkNumber(x.Width, y.Width, "picture Width changed");
        checkNumber(x.AlignDistance, y.AlignDistance, "picture AlignDistance changed");
        check(x.AlignType == y.AlignType && x.AlignTargetType == y.AlignTargetType &&
                  x.AlignTargetNo == y.AlignTargetNo,
              "a whole-number field of a picture item changed");
        checkText(x.Name, y.Name, "picture Name changed");
    }
    for (size_t i = 0; i < static_cast<size_t>(a.NumLin); ++i) {
        const auto& x = a.DataLin[i];
        const auto& y = b.DataLin[i];
        checkNumber(x.x1, y.x1, "line X1 changed");
        checkNumber(x.y1, y.y1, "line Y1 changed");
        checkNumber(x.x2, y.x2, "line X2 changed");
        checkNumber(x.y2, y.y2, "line Y2 changed");
        checkNumber(x.AlignDistance, y.AlignDistance, "line AlignDistance changed");
        check(x.Width == y.Width && x.Color == y.Color && x.AlignType == y.AlignType &&
                  x.AlignTargetType == y.AlignTargetType && x.AlignTargetNo == y.AlignTargetNo,
              "a whole-number field of a line item changed");
    }
    for (size_t i = 0; i < static_cast<size_t>(a.NumBar); ++i) {
        const auto& x = a.DataBar[i];
        const auto& y = b.DataBar[i];
        checkNumber(x.Top, y.Top, "barcode Top changed");
        checkNumber(x.Left, y.Left, "barcode Left changed");
        checkNumber(x.Height, y.Height, "barcode Height changed");
        check(x.Kind == y.Kind && x.Digits == y.Digits && x.HRI == y.HRI, "a field of a barcode item changed");
        checkText(x.OutputColumn, y.OutputColumn, "barcode OutputColumn changed");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FakePlatform ui;
    ui.whenDry = true;  // a save with characters Shift_JIS cannot hold goes on with "?"
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // The first load writes the trace for inputs of a few lines, so that its wording code runs
    // too; the trace opens its file for every line, which slows the fuzzer down tenfold. /dev/null
    // keeps the fuzzer from filling the disk. The saved file then starts with "DBG=ON", which
    // the second load must pass over.
    pomelda::TextLines in;
    pomelda::decodeText(bytes, in);
    pomelda::State st;
    st.ui = &ui;
    st.FlgDbg = 1;
    if (in.lines.size() <= 8) {
        st.dbg.start("/dev/null");
    }
    pomelda::loadLayoutLines(st, in.lines);
    checkInvariant(st);
    pomelda::chkOutCol(st);

    std::string saved;
    check(pomelda::encodeForSave(&ui, pomelda::layoutText(st), saved), "the save was refused");
    check(saved.size() >= 2 && saved.compare(saved.size() - 2, 2, "\r\n") == 0, "the last line has no CR LF");
    pomelda::TextLines out;
    pomelda::decodeText(saved, out);
    // One line per key and nothing more: no value may carry a line break into the file.
    const size_t expected = 1 + 8 + 7 * live(st.DataBar, st.NumBar) + 13 * live(st.DataStr, st.NumStr) +
                            9 * live(st.DataPic, st.NumPic) + 10 * live(st.DataLin, st.NumLin);
    check(out.lines.size() == expected, "a written line holds a line break");

    pomelda::State again;
    again.ui = &ui;
    pomelda::loadLayoutLines(again, out.lines);
    checkInvariant(again);
    checkSameItems(st, again);
    return 0;
}
