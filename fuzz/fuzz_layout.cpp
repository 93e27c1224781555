// Feeds arbitrary bytes to the layout file reader, writes the result back and reads that again.
// Beyond the sanitizers' own checks it holds the reader to the model's array rule and the writer
// to what the reader understands: a saved layout must load into the same items.

#include "core/base/save_text.h"
#include "core/base/sjis.h"
#include "core/base/textfile.h"
#include "core/layout/layout_file.h"
#include "core/layout/model.h"
#include "support/fake_platform.h"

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

void checkInvariant(const pomelda::Face& st)
{
    checkArray(st.DataStr, st.NumStr, "DataStr smaller than NumStr");
    checkArray(st.DataPic, st.NumPic, "DataPic smaller than NumPic");
    checkArray(st.DataLin, st.NumLin, "DataLin smaller than NumLin");
    checkArray(st.DataBar, st.NumBar, "DataBar smaller than NumBar");
}

void checkInvariant(const pomelda::State& st)
{
    checkInvariant(static_cast<const pomelda::Face&>(st));
    checkInvariant(st.otherFace);
    check(st.shownSide == pomelda::Side::Front, "a load shows the back");
    check(st.otherFace.NumBar == 0, "the back has barcodes");
}

// The lines the writer writes for the live items of a section: a field written only when on has
// no line while it is off.
template <class Item>
size_t writtenLines(const pomelda::Face& face, const pomelda::Section<Item>& sec)
{
    size_t n = 0;
    const std::vector<Item>& items = face.*sec.items;
    for (int16_t i = 0; i < face.*sec.count; ++i) {
        const Item& it = items[static_cast<size_t>(i)];
        if (it.Deleted != 0) {
            continue;
        }
        for (const pomelda::Field<Item>& f : sec.fields) {
            n += pomelda::fieldWritten(it, f) ? 1 : 0;
        }
    }
    return n;
}

// A text field after one trip: whatever Shift_JIS made of it on the way out.
std::string afterSave(const std::string& before)
{
    std::string bytes;
    pomelda::utf8ToCp932(before, bytes);
    return pomelda::cp932ToUtf8(bytes);
}

// Every field of every item of a section, by the section's own table. Numbers must come back
// exactly: the writer's decimal reads back as the same single.
template <class Item>
void checkSection(const pomelda::Face& a, const pomelda::Face& b, const pomelda::Section<Item>& sec)
{
    check(a.*sec.count == b.*sec.count, "a saved layout reads back with other counts");
    const std::vector<Item>& xs = a.*sec.items;
    const std::vector<Item>& ys = b.*sec.items;
    for (size_t i = 0; i < static_cast<size_t>(a.*sec.count); ++i) {
        const Item& x = xs[i];
        const Item& y = ys[i];
        check(y.Deleted == 0, "a read item is marked deleted");
        for (const pomelda::Field<Item>& f : sec.fields) {
            bool same = true;
            if (f.single) {
                same = x.*f.single == y.*f.single;
            } else if (f.i16) {
                same = x.*f.i16 == y.*f.i16;
            } else if (f.i32) {
                same = x.*f.i32 == y.*f.i32;
            } else {
                same = afterSave(x.*f.text) == y.*f.text;
            }
            if (!same) {
                std::fprintf(stderr, "fuzz_layout: field %s of item %s%zu changed\n", f.key, sec.word, i + 1);
                std::abort();
            }
        }
    }
}

void checkSameItems(const pomelda::State& a, const pomelda::State& b)
{
    check(a.WidthLabel == b.WidthLabel, "ラベル幅 changed");
    check(a.HeightLabel == b.HeightLabel, "ラベル高さ changed");
    check(a.Landscape == b.Landscape, "用紙の向き changed");
    pomelda::forEachSection([&](const auto& sec) { checkSection(a, b, sec); });
    pomelda::forEachBackSection([&](const auto& sec) { checkSection(a.otherFace, b.otherFace, sec); });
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
    pomelda::State st;
    st.ui = &ui;
    st.FlgDbg = 1;
    if (pomelda::splitLines(bytes).size() <= 8) {
        st.dbg.start("/dev/null");
    }
    pomelda::loadLayoutLines(st, bytes);
    checkInvariant(st);
    pomelda::chkOutCol(st);

    std::string saved;
    check(pomelda::encodeForSave(&ui, pomelda::layoutText(st), saved), "the save was refused");
    check(saved.size() >= 2 && saved.compare(saved.size() - 2, 2, "\r\n") == 0, "the last line has no CR LF");
    // One line per key and nothing more: no value may carry a line break into the file.
    // The DBG line, the eight sheet lines, and the sheet lines written only when set.
    size_t expected =
        1 + 8 + (st.paper == pomelda::a4Paper() ? 0 : 1) + (st.Landscape ? 1 : 0) + (st.MergeFile.empty() ? 0 : 1);
    pomelda::forEachSection([&](const auto& sec) { expected += writtenLines(st, sec); });
    pomelda::forEachBackSection([&](const auto& sec) { expected += writtenLines(st.otherFace, sec); });
    check(pomelda::splitLines(saved).size() == expected, "a written line holds a line break");

    pomelda::State again;
    again.ui = &ui;
    pomelda::loadLayoutLines(again, saved);
    checkInvariant(again);
    checkSameItems(st, again);
    return 0;
}
