#include "core/layout/model.h"

namespace pomelda {

void clrData(State& st)
{
    putDbg(st, "**** Enter clrData ****");
    st.DataStr.assign(2, StrItem{});
    st.NumStr = 0;
    st.DataPic.assign(2, PicItem{});
    st.NumPic = 0;
    st.DataLin.assign(2, LinItem{});
    st.NumLin = 0;
    putDbg(st, "**** Exit clrData ****");
}

}  // namespace pomelda
