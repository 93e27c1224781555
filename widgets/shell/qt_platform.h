#pragma once
// The desktop as the core sees it, done with Qt: message boxes titled "Pomelda", Yes/No
// questions (those that guard a command withdrawn by Esc or the close button), and ending the
// program.

#include "core/base/platform.h"

#include <QPointer>
#include <QWidget>

namespace pomelda {

class QtPlatform : public Platform {
public:
    // The main window: the parent of the message boxes, and the window closed at the end.
    void setMainWindow(QWidget* w) { window_ = w; }

    void msgBox(const std::string& text) override;
    bool askYesNo(const std::string& text) override;
    Answer askYesNoOrCancel(const std::string& text) override;
    // Closes the main window and leaves the event loop. Before the loop has started (an end
    // during start-up) leaving it does nothing, so main() asks the state whether the program
    // has ended instead.
    void endProgram() override;

private:
    QPointer<QWidget> window_;
};

}  // namespace pomelda
