#pragma once
// A scripted desktop for tests: records every message and question, answers questions from a
// queue (No when it runs dry) and records an end of the program instead of ending the test.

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

    void msgBox(const std::string& text) override { messages.push_back(text); }
    bool askYesNo(const std::string& text) override
    {
        questions.push_back(text);
        if (answers.empty()) {
            return false;
        }
        bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void endProgram() override { ++ended; }
};

}  // namespace pomelda::test
