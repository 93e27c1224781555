#pragma once
// What the core needs from the desktop: message boxes, Yes/No questions and ending the
// program. The program implements it with Qt; tests script the answers and record the texts.

#include <string>

namespace pomelda {

class Platform {
public:
    // The answers to a question that the user may also withdraw.
    enum class Answer { Yes, No, Cancel };

    virtual ~Platform() = default;
    // A modal message with an OK button. Line breaks in `text` are CR LF.
    virtual void msgBox(const std::string& text) = 0;
    // A modal question with Yes and No; true for Yes.
    virtual bool askYesNo(const std::string& text) = 0;
    // A modal question with Yes and No that guards a command, such as the save question before
    // unsaved changes go: Esc and the box's close button withdraw it (Cancel), and the command
    // is then not carried out. A desktop that cannot tell a withdrawn question from No answers
    // as askYesNo does.
    virtual Answer askYesNoOrCancel(const std::string& text) { return askYesNo(text) ? Answer::Yes : Answer::No; }
    // Ends the program: closes its windows and leaves the event loop. Called only through
    // endProgram(State&), which also records that the program has ended.
    virtual void endProgram() = 0;

    // A desktop that shows nothing, answers No and ends nothing. It keeps no state, so one
    // instance serves every state that has not been given a real desktop: the seam is never null.
    static Platform& silent();
};

}  // namespace pomelda
