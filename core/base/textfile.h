#pragma once
// Line-based text files in Shift_JIS (code page 932), opened by path. Readers accept CR LF,
// LF and CR line ends and any bytes; writers write CR LF and replace a file only once all of
// the new content is safely on disk.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pomelda {

// The most bytes a file of the program may hold to be read at all. The largest real layout,
// 32,767 items of each kind with long captions, stays under 100 MB; a larger file is not one
// of the program's and is treated like a file that cannot be read, before anything is
// allocated for it.
inline constexpr size_t MaxTextFileBytes = size_t{256} << 20;

// The longest line the readers take, in bytes of the file. The longest field of a real file is
// a caption: the property dialog takes up to 32,767 characters, two bytes each in Shift_JIS when
// they are Japanese, so such a line with its key just passes 64 KiB. 128 KiB holds it with room
// to spare, while a caption or a name of megabytes would only cost seconds and memory before
// the window shows. A longer line is skipped like any other malformed line.
inline constexpr size_t MaxLineBytes = size_t{128} << 10;

// Takes raw bytes apart line by line at CR LF, LF or CR. A final line without an end is kept;
// empty bytes have no lines. Safe on Shift_JIS because CR and LF never occur inside a
// character.
class LineSplitter {
public:
    explicit LineSplitter(std::string_view bytes) : rest_(bytes) {}
    // The next line, without its end; false after the last one.
    bool next(std::string_view& line);

private:
    std::string_view rest_;
};

// All the lines at once, by the same rules.
std::vector<std::string_view> splitLines(std::string_view bytes);

enum class ReadStatus {
    Ok,
    Missing,     // no file of that name (or a folder of its path is missing)
    Unreadable,  // not a regular file, no permission, a read error, larger than the limit, or
                 // more than the memory at hand
};

// The one reader of whole files. Opens without blocking and checks the opened file itself, so
// that a FIFO or a device is never read from, even one that appears between a check and the
// open. A file of more than `maxBytes` bytes is not read. On anything but Ok, `bytes` is empty.
ReadStatus readRegularFile(const std::string& path, std::string& bytes, size_t maxBytes);

// Reads a whole regular file of at most `maxBytes`. Returns false (and leaves `bytes` empty)
// when the path does not name a readable regular file of that size.
bool readFileBytes(const std::string& path, std::string& bytes, size_t maxBytes = SIZE_MAX);

// Walks the lines of code page 932 bytes, decoding each to UTF-8 only when it comes, so that
// a reader never holds more than the file and one line. A line longer than MaxLineBytes is not
// decoded: it comes as tooLong() with empty text.
class TextLineReader {
public:
    explicit TextLineReader(std::string_view bytes) : split_(bytes) {}
    // Moves to the next line; false after the last one.
    bool next();
    bool tooLong() const { return tooLong_; }
    const std::string& text() const { return text_; }

private:
    LineSplitter split_;
    std::string text_;
    bool tooLong_ = false;
};

// A text file of the program as read: its bytes, in code page 932, walked line by line.
struct TextLines {
    std::string bytes;
    TextLineReader lines() const { return TextLineReader(bytes); }
};

// Reads a regular file of at most MaxTextFileBytes. Returns false when it is missing, cannot be
// read, is larger, or needs more memory than there is.
bool readText(const std::string& path, TextLines& out);
// readText by the name of the line readers: the lines then come one by one from `out`.
inline bool readTextLines(const std::string& path, TextLines& out)
{
    return readText(path, out);
}

// The same, with the lines decoded at once; a line longer than MaxLineBytes comes as an empty
// line. For small files: each line costs a string of its own.
bool readTextLines(const std::string& path, std::vector<std::string>& lines);

// The lines each followed by CR LF, as the writers lay out a file.
std::string joinLines(const std::vector<std::string>& lines);

bool fileExists(const std::string& path);

// Lets tests make a write fail part way through, as a full disk or a pulled drive would.
class WriteFaults {
public:
    virtual ~WriteFaults() = default;
    // Called before line `index` (from 0) of `path` is written; false makes that write fail.
    virtual bool allowLine(const std::string& path, size_t index) = 0;
};

struct WriteResult {
    enum Status { Ok, OpenFailed, WriteFailed } status = Ok;
    int err = 0;  // errno of the failure
    bool ok() const { return status == Ok; }
};

// What a save may write in place of `path`: a temporary file named `path` (or, for a symbolic
// link, its target) followed by this infix and six letters or digits.
inline constexpr std::string_view SaveTempInfix = ".tmp-";

// Saves the bytes as `path` with the protection a direct write would have, and never leaves
// half a file as a rule:
// - an existing file that this user may not write (or that is not a regular file) is an open
//   failure, and nothing is written;
// - a symbolic link is written through: its target is replaced and the link stays a link;
// - the bytes go to a temporary file beside the target, which is flushed to disk, given the
//   old file's permission bits (and owner and group where the process may set them) and then
//   renamed over the target. On any failure it is removed and the target is left as it was.
// - When the folder lets no temporary file be made (no permission) but the existing file may
//   be written, the file is rewritten in place instead, as a direct write would do. That way is
//   not atomic: a failure part way through leaves a damaged file.
// `faults` sees the content line by line (lines end with LF).
WriteResult writeFileAtomic(const std::string& path, std::string_view bytes, WriteFaults* faults = nullptr);

// The same for already encoded lines, each followed by CR LF.
WriteResult writeLinesAtomic(const std::string& path, const std::vector<std::string>& encodedLines,
                             WriteFaults* faults = nullptr);

}  // namespace pomelda
