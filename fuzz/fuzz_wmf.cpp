// Feeds any bytes to the metafile renderer: the record checks, libwmflite's interpreter and our
// drawing callbacks must give a picture or an error, never a crash, a hang or an image beyond
// the loader's limits.

#include "gui/fonts/fonts.h"
#include "gui/pictures/wmf.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz_wmf";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    // Japanese faces resolve as they do in the program.
    pomelda::installJapaneseFonts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString error;
    // Well inside the fuzzer's own time limit: a play stopped by its budget is a refusal, and
    // only a hang outside the play (in the record checks, say) should count as one.
    pomelda::PlayBudget budget(2000);
    const QImage image = pomelda::renderWmf(bytes, budget, &error);
    if (!image.isNull() && (image.width() > 10000 || image.height() > 10000)) {
        std::abort();
    }
    return 0;
}
