/*
 * Resets the item arrays together with their counts, so no count exceeds its array.
 */
#include "core/layout/model.h"

namespace pomelda {

void emptyItems(State& st, bool withBarcodes)
{
    // Capacity already grown survives assign, so later items refill it without reallocating.
    st.DataStr.assign(2, StrItem{});
    st.NumStr = 0;
    st.DataPic.assign(2, PicItem{});
    st.NumPic = 0;
    st.DataLin.assign(2, LinItem{});
    st.NumLin = 0;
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
