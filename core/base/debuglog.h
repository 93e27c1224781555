#pragma once
// The optional trace Debug.txt: one quoted line per message, the file opened and closed for
// every line so that the trace survives a crash.

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace pomelda {

// The most one run writes into Debug.txt. A print traces three lines a pixel, so a large picture
// alone would fill gigabytes; a few megabytes hold every start-up, refresh and drag in detail.
constexpr size_t kDebugLogMaxBytes = 4 * 1024 * 1024;

// The line that ends a trace cut at its size bound.
inline constexpr std::string_view kDebugLogCutLine = "Debug.txtが上限の大きさに達したので、ここで記録を止めます";

// Copies of a log share one trace: a print that runs on a thread of its own over a copy of the
// document writes into the same file, under the same bound, line for whole line.
class DebugLog {
public:
    // Switches the log on, empties (or creates) the file at `path` and writes "DBG0". The run
    // writes at most `maxBytes` into it, the line that says it was cut included.
    void start(const std::string& path, size_t maxBytes = kDebugLogMaxBytes);
    // True while lines are still written: the log is on and has been neither given up nor cut.
    // Callers ask it before building costly lines.
    bool on() const { return sink_->on.load(std::memory_order_relaxed); }
    // Appends `text` between double quotes as one CR LF line, in code page 932. Does nothing
    // while the log is off. A log that cannot be written is given up silently: tracing must
    // never stop the program's real work. The log is written only into a plain file of its own:
    // a symbolic link, a second hard link, a FIFO or a device of that name gives the trace up
    // for the rest of the run, so that tracing never writes outside the program's folder nor
    // waits for a reader. A line that would take the run past its bound is replaced by
    // kDebugLogCutLine, and tracing stops for the rest of the run.
    void put(std::string_view text) const;

private:
    struct Sink {
        std::atomic<bool> on{false};  // switched on and neither given up nor cut
        std::mutex lock;              // one line at a time, and the count with it
        size_t written = 0;
        size_t maxBytes = kDebugLogMaxBytes;
        std::string path;
    };
    // Opens the log for writing, appending or emptying it; -1 (and the trace given up) when the
    // name is not a plain file of its own. Called with the sink locked.
    static int open(Sink& s, bool empty);
    // Appends one line as it is; the bytes that reached the file are counted.
    static void append(Sink& s, const std::string& line);

    std::shared_ptr<Sink> sink_ = std::make_shared<Sink>();
};

}  // namespace pomelda
