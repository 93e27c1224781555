#pragma once
// What the core needs from the desktop: message boxes, Yes/No questions and ending the
// program. The program implements it with Qt; tests script the answers and record the texts.

#include <string>

namespace pomelda {

class Platform {
public:
    virtual ~Platform() = default;
    // A modal message with an OK button. Line breaks in `text` are CR LF.
    virtual void msgBox(const std::string& text) = 0;
    // A modal question with Yes and No; true for Yes.
    virtual bool askYesNo(const std::string& text) = 0;
    // Ends the program. The caller returns at once afterwards; nothing more runs for it.
    virtual void endProgram() = 0;
};

}  // namespace pomelda
