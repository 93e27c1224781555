#include "core/print/print_run.h"

namespace pomelda {

// A first outline of the print commands.
void refreshSheetFromPanel(State&) {}

std::string sheetCountPrompt(const State&)
{
    return {};
}

int sheetsToPrint(std::string_view)
{
    return 0;
}

void printRun(State&, PrinterSurface&, CardView&, PrintProgress&, int, const RunHooks&, bool) {}

Miniature buildMiniature(const State&, float, float)
{
    return {};
}

int chooseSlot(const State&, const Miniature&, TwipsPoint)
{
    return -1;
}

}  // namespace pomelda
