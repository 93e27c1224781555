#pragma once
// The one zint symbol of an encoding, freed however the encoding ends. Only the symbol room's own
// sources include it: no caller sees libzint.

#include <memory>
#include <zint.h>

namespace pomelda::symbols {

struct ZintDelete {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using ZintSymbol = std::unique_ptr<zint_symbol, ZintDelete>;

// A symbol of `symbology` whose output counts one unit a module: its vectors one unit, its
// raster one pixel.
inline ZintSymbol makeZintSymbol(int symbology)
{
    ZintSymbol s(ZBarcode_Create());
    if (s) {
        s->symbology = symbology;
        s->scale = 0.5f;  // zint draws two units a module at scale 1
        s->input_mode = DATA_MODE;
    }
    return s;
}

}  // namespace pomelda::symbols
