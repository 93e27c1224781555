#pragma once
// The system's font, colour and file-open dialogs, as the property dialog asks them. A seam: the
// program shows Qt's own dialogs (in Japanese through the qtbase catalogue), and a test answers
// them without showing anything. Each tells a cancel apart from a choice: a cancel is nothing.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace pomelda {

class CommonDialogs {
public:
    virtual ~CommonDialogs() = default;

    // The font dialog preset with `initial`: the face, size, bold, italic and underline chosen.
    virtual std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial) = 0;
    // The colour dialog opened on `initial`.
    virtual std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial) = 0;
    // The file-open dialog in `folder`, offering `filters` (Qt's "name (patterns)" form) with the
    // first one selected: the chosen file's full path.
    virtual std::optional<QString> openFile(QWidget* parent, const QString& folder, const QStringList& filters) = 0;

    // The folder the last file was chosen from, for the next file-open dialog to start in;
    // empty until one was chosen.
    QString lastFolder;

    // Qt's dialogs.
    static CommonDialogs& system();
};

}  // namespace pomelda
