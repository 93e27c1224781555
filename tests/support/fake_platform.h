#pragma once
// A scripted desktop for tests, fuzzers and benchmarks: records every message and question,
// answers questions from a queue (`whenDry` once it runs dry, No unless set) and records an end
// of the program instead of ending the run.

#include "core/base/platform.h"

#include <deque>
#include <string>
#include <vector>

namespace pomelda::test {

class FakePlatform : public Platform {
public:
    // One scripted answer: true or false for Yes or No, or a Platform::Answer (Cancel: the user
    // pressed Esc, which a plain Yes/No question takes as No).
    struct Reply {
        Answer answer;
        Reply(bool yes) : answer(yes ? Answer::Yes : Answer::No) {}  // NOLINT: scripts read {true, false}
        Reply(Answer a) : answer(a) {}                               // NOLINT
    };

    std::vector<std::string> messages;   // message boxes, in order
    std::vector<std::string> questions;  // questions of either kind, in order
    std::deque<Reply> answers;           // answers to give
    int ended = 0;                       // times the program was ended
    bool whenDry = false;                // the answer once `answers` is empty: Yes when true

    void msgBox(const std::string& text) override { messages.push_back(text); }
    bool askYesNo(const std::string& text) override { return next(text) == Answer::Yes; }
    Answer askYesNoOrCancel(const std::string& text) override { return next(text); }
    void endProgram() override { ++ended; }

private:
    Answer next(const std::string& text)
    {
        questions.push_back(text);
        if (answers.empty()) {
            return whenDry ? Answer::Yes : Answer::No;
        }
        const Answer a = answers.front().answer;
        answers.pop_front();
        return a;
    }
};

}  // namespace pomelda::test
