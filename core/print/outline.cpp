#include "core/print/outline.h"

#include "core/print/composer.h"
#include "core/print/print_run.h"
#include "core/print/scaled_surface.h"

namespace pomelda {

int printOutline(const State& st, PrinterSurface& printer)
{
    const int slots = slotsPerSheet(st);
    if (slots == 0) {
        return 0;
    }
    printer.setTitle(printTitle(st.XNameQrn));
    printer.setPortrait();
    withProfileScale(st, printer, [&](PrinterSurface& p) {
        // The thinnest line the printer can draw: enough to see against the light, and the
        // least ink on a page that is only held up and thrown away.
        p.setPenWidth(1);
        turnSheet(st, p);
        for (int slot = 0; slot < slots; ++slot) {
            const TwipsRect r = slotOnPrinter(st, slot);
            const float right = r.right();
            const float bottom = r.bottom();
            p.line({r.left, r.top}, {right, r.top}, 0);
            p.line({right, r.top}, {right, bottom}, 0);
            p.line({right, bottom}, {r.left, bottom}, 0);
            p.line({r.left, bottom}, {r.left, r.top}, 0);
        }
    });
    printer.endDoc();
    return slots;
}

}  // namespace pomelda
