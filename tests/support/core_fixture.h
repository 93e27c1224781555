#pragma once
// What most core tests start from: a fresh folder as the program's folder, a scripted desktop
// and an empty state pointing at both.

#include "core/layout/model.h"
#include "support/fake_platform.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

namespace pomelda::test {

struct CoreFixture : ::testing::Test {
    TestFolder dir;
    FakePlatform ui;
    State st;
    CoreFixture() { attach(st); }
    // Points a state at this test's folder and desktop.
    void attach(State& s)
    {
        s.folder = dir.path();
        s.ui = &ui;
    }
};

// Makes a write fail at line `line` (from 0), as a full disk would part way through a file.
class FailAtLine : public WriteFaults {
public:
    explicit FailAtLine(size_t line) : line_(line) {}
    bool allowLine(const std::string&, size_t index) override { return index < line_; }

private:
    size_t line_;
};

}  // namespace pomelda::test
