/*
 * Answers the dialog requests with Qt's modal static dialogs, turning each one's own sign of a
 * cancel into an empty optional.
 */
#include "widgets/commands/common_dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>

namespace pomelda {
namespace {

class QtCommonDialogs : public CommonDialogs {
public:
    std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial) override
    {
        bool ok = false;
        // On a cancel getFont still returns a usable font, `initial`, so only `ok` tells the two
        // cases apart.
        const QFont f = QFontDialog::getFont(&ok, initial, parent);
        if (!ok) {
            return std::nullopt;
        }
        return f;
    }

    std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial) override
    {
        const QColor c = QColorDialog::getColor(initial, parent);
        if (!c.isValid()) {
            return std::nullopt;
        }
        return c;
    }

    std::optional<QString> openFile(QWidget* parent, const QString& folder, const QStringList& filters) override
    {
        // value(0) yields an empty string for an empty list, where indexing would be out of range.
        QString selected = filters.value(0);
        const QString path =
            QFileDialog::getOpenFileName(parent, QString(), folder, filters.join(QStringLiteral(";;")), &selected);
        if (path.isEmpty()) {
            return std::nullopt;
        }
        return path;
    }
};

}  // namespace

CommonDialogs& CommonDialogs::system()
{
    // Built on the first call and shared by every caller, so `lastFolder` is shared too.
    static QtCommonDialogs dialogs;
    return dialogs;
}

}  // namespace pomelda
