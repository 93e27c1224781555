#include "gui/fonts/fonts.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QHash>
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

// The installed face of each Windows name. Filled once, on the main thread, by
// installJapaneseFonts and only read after that, by the painting threads too.
QHash<QString, QString>& installedFaces()
{
    static QHash<QString, QString> faces;
    return faces;
}

}  // namespace

void loadFontConfiguration()
{
    // The configuration built here becomes the current one, which Qt's font database then takes.
    FcInit();
}

void installJapaneseFonts()
{
    const QStringList installed = QFontDatabase::families();
    const auto has = [&installed](const QString& face) { return installed.contains(face); };
    QHash<QString, QString>& faces = installedFaces();
    const bool first = faces.isEmpty();
    for (const FaceMap& m : faceMap) {
        const QString name = QString::fromUtf8(m.windowsName);
        const QString face = QString::fromLatin1(m.ipaFace);
        QFont::insertSubstitutions(name, {face, otherFace(face)});
        if (!first) {
            continue;
        }
        if (has(face)) {
            faces.insert(name, face);
        } else if (has(otherFace(face))) {
            faces.insert(name, otherFace(face));
        }
    }
    // The window's face stands in for itself: a substitute for a face that is there would only
    // have Qt look up fallbacks for every script of the window's texts.
    if (!has(QStringLiteral("IPAPGothic"))) {
        QFont::insertSubstitution(QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"));
    }
}

QFont withInstalledFace(const QFont& font)
{
    const QHash<QString, QString>& faces = installedFaces();
    const auto it = faces.constFind(font.family());
    if (it == faces.constEnd()) {
        return font;
    }
    QFont f = font;
    f.setFamily(*it);
    return f;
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
