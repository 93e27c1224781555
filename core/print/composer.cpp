#include "core/print/composer.h"

namespace pomelda {

// A first outline: the composer and the rasteriser still draw nothing.
void rasterise(const State&, PrinterSurface&, const PixelGrid&, const RasterArgs&, ScreenScale, PrintProgress&) {}

void PrnEach(State& st, PrinterSurface& printer, CardView&, PrintProgress&)
{
    if (st.flgTest == 1) {
        printer.endDoc();
    }
}

}  // namespace pomelda
