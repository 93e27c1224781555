#pragma once
// The optional trace Debug.txt: one quoted line per message, the file opened and closed for
// every line so that the trace survives a crash.

#include <string>
#include <string_view>

namespace pomelda {

class DebugLog {
public:
    // Switches the log on, empties (or creates) the file at `path` and writes "DBG0".
    void start(const std::string& path);
    bool on() const { return on_; }
    // Appends `text` between double quotes as one CR LF line, in code page 932. Does nothing
    // while the log is off. A log that cannot be written is given up silently: tracing must
    // never stop the program's real work. The log is written only into a plain file of its own:
    // a symbolic link, a second hard link, a FIFO or a device of that name gives the trace up
    // for the rest of the run, so that tracing never writes outside the program's folder nor
    // waits for a reader.
    void put(std::string_view text) const;

private:
    // Opens the log for writing, appending or emptying it; -1 (and the trace given up) when the
    // name is not a plain file of its own.
    int open(bool empty) const;

    bool on_ = false;
    mutable bool givenUp_ = false;
    std::string path_;
};

}  // namespace pomelda
