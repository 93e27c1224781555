#include "core/layout/model.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace pomelda {

namespace {

void emptyShown(Face& f)
{
    f.DataStr.assign(2, StrItem{});
    f.NumStr = 0;
    f.DataPic.assign(2, PicItem{});
    f.NumPic = 0;
    f.DataLin.assign(2, LinItem{});
    f.NumLin = 0;
}

template <class Item>
bool anyLive(const std::vector<Item>& items, int16_t count)
{
    const size_t n = std::min(items.size(), static_cast<size_t>(std::max<int16_t>(count, 0)));
    return std::any_of(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(n),
                       [](const Item& it) { return it.Deleted == 0; });
}

}  // namespace

void showSide(Document& d, Side side)
{
    if (d.shownSide == side) {
        return;
    }
    std::swap(d.DataStr, d.otherFace.DataStr);
    std::swap(d.DataPic, d.otherFace.DataPic);
    std::swap(d.DataLin, d.otherFace.DataLin);
    std::swap(d.NumStr, d.otherFace.NumStr);
    std::swap(d.NumPic, d.otherFace.NumPic);
    std::swap(d.NumLin, d.otherFace.NumLin);
    d.shownSide = side;
}

Face& faceOf(Document& d, Side side)
{
    return d.shownSide == side ? static_cast<Face&>(d) : d.otherFace;
}

const Face& faceOf(const Document& d, Side side)
{
    return d.shownSide == side ? static_cast<const Face&>(d) : d.otherFace;
}

bool hasBack(const Document& d)
{
    const Face& back = faceOf(d, Side::Back);
    return anyLive(back.DataStr, back.NumStr) || anyLive(back.DataPic, back.NumPic) ||
           anyLive(back.DataLin, back.NumLin);
}

void emptyItems(State& st, bool withBarcodes)
{
    showSide(st, Side::Front);
    emptyShown(st.otherFace);
    emptyShown(st);
    if (withBarcodes) {
        st.DataBar.assign(2, BarItem{});
        st.NumBar = 0;
    }
}

void clrData(State& st)
{
    putDbg(st, "**** Enter clrData ****");
    emptyItems(st, false);
    putDbg(st, "**** Exit clrData ****");
}

}  // namespace pomelda
