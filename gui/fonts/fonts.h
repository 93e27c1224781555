#pragma once
// Japanese fonts and Qt's own Japanese texts. Layouts name Windows faces ("ＭＳ ゴシック"...),
// which this desktop does not have and which fontconfig would otherwise answer with a Latin
// face; we point those names at the installed IPA faces instead, without touching the names
// stored in a layout.

#include <QFont>

class QCoreApplication;

namespace pomelda {

// Reads the desktop's font configuration and font caches (fontconfig), which Qt would otherwise
// do at the first text it lays out. It blocks for about 10 ms and needs no QGuiApplication, so
// the program runs it on a thread of its own while the QApplication connects to the display.
void loadFontConfiguration();

// Registers font substitutions from the common Japanese Windows face names to the IPA faces,
// and notes which IPA face stands in for each name (withInstalledFace). Call after the
// QApplication exists and before any window is built or any painting thread runs.
void installJapaneseFonts();

// `font` naming the installed face instead of a Windows face name it substitutes; any other
// font as it is. Qt would first look for the Windows name itself and, not finding it, ask
// fontconfig for its fallbacks (a few milliseconds for each face, style and script) before it
// takes the substitute, which is the same face. Text is measured and drawn in this font, while
// labels and layouts keep the name the layout gives. Safe on any thread once
// installJapaneseFonts has run.
QFont withInstalledFace(const QFont& font);

// The font of the windows: IPA P Gothic 9 pt (IPA Gothic when the proportional face is
// missing), whose widths match the "ＭＳ Ｐゴシック" 9 pt the window's places are measured for.
QFont uiFont();

// Loads Qt's own Japanese catalogue (buttons of message boxes, the common dialogs) into the
// application. Returns false when the catalogue is not installed; the program then simply
// shows Qt's English texts.
bool installQtTranslations(QCoreApplication& app);

}  // namespace pomelda
