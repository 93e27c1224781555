// Feeds arbitrary bytes to the small readers: as a printer profile, line by line, and as a
// settings-and-history file, whose first line is the debug switch. The offsets a profile gives
// must be finite and must come back exactly through the profile writer's format. The card-stock
// lists have a target of their own (fuzz_card_stock).

#include "core/base/numbers.h"
#include "core/base/textfile.h"
#include "core/layout/model.h"
#include "core/printer/profile.h"
#include "core/shell/settings.h"
#include "support/fake_platform.h"
#include "support/test_folder.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using pomelda::test::FakePlatform;

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_profile_settings: %s\n", what);
        std::abort();
    }
}

// The debug switch empties and writes Debug.txt in the program's folder: give it a folder of its
// own, made once, rather than the fuzzer's working directory.
const std::string& logFolder()
{
    static const pomelda::test::TestFolder folder;
    return folder.path();
}

// An offset written as the profile writer writes it and read back as the loader reads it.
void checkWrittenOffset(const char* key, float value)
{
    pomelda::State st;
    pomelda::setParaPrn(st, std::string(key) + "=" + pomelda::fmtGeneral(value));
    const std::string_view k(key);
    const float back = k == pomelda::BufParaPrn[0]   ? st.AdjustY
                       : k == pomelda::BufParaPrn[1] ? st.AdjustX
                       : k == pomelda::BackKeyY      ? st.BackAdjustY.value_or(std::nanf(""))
                                                     : st.BackAdjustX.value_or(std::nanf(""));
    check(back == value, "a written offset reads back otherwise");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FakePlatform ui;
    ui.whenDry = true;  // a save with characters Shift_JIS cannot hold goes on with "?"
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The lines as the readers take them: a line too long for them comes as tooLong.
    std::vector<std::string> lines;
    std::vector<bool> tooLong;
    for (pomelda::TextLineReader r(bytes); r.next();) {
        lines.push_back(r.text());
        tooLong.push_back(r.tooLong());
    }

    pomelda::State prn;
    prn.ui = &ui;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!tooLong[i]) {
            pomelda::setParaPrn(prn, lines[i]);
        }
    }
    check(std::isfinite(prn.AdjustY) && std::isfinite(prn.AdjustX), "an offset is not finite");
    checkWrittenOffset(pomelda::BufParaPrn[0], prn.AdjustY);
    checkWrittenOffset(pomelda::BufParaPrn[1], prn.AdjustX);
    // The back page's offsets, when the profile sets them, follow the same rules.
    for (const auto& [key, value] :
         {std::pair{pomelda::BackKeyY, prn.BackAdjustY}, std::pair{pomelda::BackKeyX, prn.BackAdjustX}}) {
        if (value) {
            check(std::isfinite(*value), "a back offset is not finite");
            checkWrittenOffset(key, *value);
        }
    }

    pomelda::State hst;
    hst.ui = &ui;
    hst.folder = logFolder();
    if (!lines.empty() && !tooLong[0]) {
        pomelda::setDbg(hst, lines[0]);
    }
    check(hst.FlgDbg == 0 || hst.FlgDbg == 1, "the debug switch holds another value");
    check((hst.FlgDbg == 1) == hst.dbg.on(), "the debug switch and the log disagree");

    return 0;
}
