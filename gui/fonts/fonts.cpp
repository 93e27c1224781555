#include "gui/fonts/fonts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include <fontconfig/fontconfig.h>

namespace pomelda {
namespace {

struct FaceMap {
    const char* windowsName;
    const char* ipaFace;
};

// Monospaced Windows faces go to the monospaced IPA faces, proportional ones ("P", "UI") to the
// proportional IPA faces, so that text widths stay close to those of the faces a layout names.
// The spellings are the ones found in real layouts: full-width and half-width letters, with and
// without the space.
constexpr FaceMap faceMap[] = {
    {"ＭＳ ゴシック", "IPAGothic"},     {"ＭＳゴシック", "IPAGothic"},
    {"MSゴシック", "IPAGothic"},        {"MS ゴシック", "IPAGothic"},
    {"MS Gothic", "IPAGothic"},         {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"ＭＳＰゴシック", "IPAPGothic"},   {"MS Pゴシック", "IPAPGothic"},
    {"MS PGothic", "IPAPGothic"},       {"MS UI Gothic", "IPAPGothic"},
    {"ＭＳ ＵＩ Gothic", "IPAPGothic"}, {"ＭＳ 明朝", "IPAMincho"},
    {"ＭＳ明朝", "IPAMincho"},          {"MS明朝", "IPAMincho"},
    {"MS 明朝", "IPAMincho"},           {"MS Mincho", "IPAMincho"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},      {"ＭＳＰ明朝", "IPAPMincho"},
    {"MS P明朝", "IPAPMincho"},         {"MS PMincho", "IPAPMincho"},
};

// The second choice when a face is missing: the other IPA Gothic or Mincho face.
QString otherFace(const QString& face)
{
    if (face == QLatin1String("IPAGothic")) {
        return QStringLiteral("IPAPGothic");
    }
    if (face == QLatin1String("IPAPGothic")) {
        return QStringLiteral("IPAGothic");
    }
    if (face == QLatin1String("IPAMincho")) {
        return QStringLiteral("IPAPMincho");
    }
    return QStringLiteral("IPAMincho");
}

}  // namespace

void loadFontConfiguration()
{
    // The configuration built here becomes the current one, which Qt's font database then takes.
    FcInit();
}

void installJapaneseFonts()
{
    for (const FaceMap& m : faceMap) {
        const QString face = QString::fromLatin1(m.ipaFace);
        QFont::insertSubstitutions(QString::fromUtf8(m.windowsName), {face, otherFace(face)});
    }
    QFont::insertSubstitution(QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"));
}

QFont uiFont()
{
    // One family, not a list: style sheets resolve a widget's font by its family alone. The
    // substitution above stands in when the proportional face is missing.
    return QFont(QStringLiteral("IPAPGothic"), 9);
}

bool installQtTranslations(QCoreApplication& app)
{
    auto* tr = new QTranslator(&app);
    if (!tr->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete tr;
        return false;
    }
    return QCoreApplication::installTranslator(tr);
}

}  // namespace pomelda
