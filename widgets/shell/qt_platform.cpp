#include "widgets/shell/qt_platform.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QString>

namespace pomelda {
namespace {

const QString title = QStringLiteral("Pomelda");

// The core writes line breaks as CR LF, as the files do; Qt wants plain LF.
QString forDisplay(const std::string& text)
{
    QString s = QString::fromStdString(text);
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return s;
}

// A message box is parented to the main window only while that is shown: during start-up the
// window is still hidden, and the box must then stand on its own in the middle of the screen.
QWidget* parentFor(QWidget* w)
{
    return (w && w->isVisible()) ? w : nullptr;
}

}  // namespace

void QtPlatform::msgBox(const std::string& text)
{
    QMessageBox box(QMessageBox::NoIcon, title, forDisplay(text), QMessageBox::Ok, parentFor(window_));
    box.exec();
}

bool QtPlatform::askYesNo(const std::string& text)
{
    QMessageBox box(QMessageBox::Question, title, forDisplay(text), QMessageBox::Yes | QMessageBox::No,
                    parentFor(window_));
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

Platform::Answer QtPlatform::askYesNoOrCancel(const std::string& text)
{
    QMessageBox box(QMessageBox::Question, title, forDisplay(text), QMessageBox::Yes | QMessageBox::No,
                    parentFor(window_));
    box.setDefaultButton(QMessageBox::Yes);
    // Esc and the close button press a button of their own that is never shown. Without it the
    // box takes No for them, and a user who only meant to back out would lose the changes.
    QPushButton* withdraw = box.addButton(QMessageBox::Cancel);
    withdraw->hide();
    box.setEscapeButton(withdraw);
    box.exec();
    if (box.clickedButton() == box.button(QMessageBox::Yes)) {
        return Answer::Yes;
    }
    if (box.clickedButton() == box.button(QMessageBox::No)) {
        return Answer::No;
    }
    return Answer::Cancel;
}

void QtPlatform::endProgram()
{
    if (window_) {
        window_->close();
    }
    QCoreApplication::exit(0);
}

}  // namespace pomelda
