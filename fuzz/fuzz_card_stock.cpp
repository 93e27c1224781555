// Feeds arbitrary bytes to the card-stock list reader, as the shipped list and as the user's own.
// Every preset read must have a card and a slot, a name of its own in its list, and come back
// through its own line; the fit check and its message must agree, and the message must tell an
// amount or the paper, never "0mm"; a list keeps at most MaxCardStocks presets, and says so
// exactly when it kept fewer than it found.

#include "core/layout/card_stock.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_card_stock: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    size_t leftOut = 0;
    const std::vector<pomelda::CardStock> stocks = pomelda::parseCardStocks(bytes, &leftOut);
    check(stocks.size() <= pomelda::MaxCardStocks, "a list keeps more presets than its bound");
    check(leftOut == 0 || stocks.size() == pomelda::MaxCardStocks, "presets left out of a list that is not full");

    std::unordered_set<std::string> names;
    for (const pomelda::CardStock& s : stocks) {
        check(s.WidthLabel > 0 && s.HeightLabel > 0 && s.ColLabel >= 1 && s.RowLabel >= 1, "a preset has no slot");
        check(!s.name.empty() && s.name.front() != '\'', "a preset has a name the file cannot hold");
        check(names.insert(s.name).second, "two presets of one list share a name");
        check(pomelda::parseCardStockLine(pomelda::cardStockLine(s)) == s, "a written preset reads back otherwise");
        const std::string fit = pomelda::fitMessage(s);
        check(pomelda::overhang(s).fits() == fit.empty(), "the fit check and its message disagree");
        check(fit.find("に0mm") == std::string::npos, "the fit message tells an overhang of 0 mm");
        check(pomelda::stockProblem(s) == fit, "a preset read is refused for another reason than its fit");
        pomelda::cardSizeMessage(s);
    }

    // The same bytes as both lists: the message names each file whose presets were left out.
    pomelda::CardStockList list;
    list.stocks = stocks;
    list.stocks.insert(list.stocks.end(), stocks.begin(), stocks.end());
    list.shipped = stocks.size();
    list.shippedLeftOut = list.ownLeftOut = leftOut;
    const std::string told = pomelda::leftOutMessage(list);
    check(told.empty() == (leftOut == 0), "the left-out message and the count disagree");
    check(list.ownFull() == (stocks.size() == pomelda::MaxCardStocks), "a full list is not told full");
    return 0;
}
