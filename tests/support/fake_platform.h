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
    std::vector<std::string> messages;   // message boxes, in order
    std::vector<std::string> questions;  // Yes/No questions, in order
    std::deque<bool> answers;            // answers to give, Yes = true
    int ended = 0;                       // times the program was ended
    bool whenDry = false;                // the answer once `answers` is empty

    void msgBox(const std::string& text) override { messages.push_back(text); }
    bool askYesNo(const std::string& text) override
    {
        questions.push_back(text);
        if (answers.empty()) {
            return whenDry;
        }
        bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void endProgram() override { ++ended; }
};

}  // namespace pomelda::test
