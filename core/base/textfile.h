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

// Splits raw bytes into lines at CR LF, LF or CR. A final line without an end is kept; an
// empty file has no lines. Safe on Shift_JIS because CR and LF never occur inside a character.
std::vector<std::string_view> splitLines(std::string_view bytes);

enum class ReadStatus {
    Ok,
    Missing,     // no file of that name (or a folder of its path is missing)
    Unreadable,  // not a regular file, no permission, a read error, or larger than the limit
};

// The one reader of whole files. Opens without blocking and checks the opened file itself, so
// that a FIFO or a device is never read from, even one that appears between a check and the
// open. A file of more than `maxBytes` bytes is not read. On anything but Ok, `bytes` is empty.
ReadStatus readRegularFile(const std::string& path, std::string& bytes, size_t maxBytes);

// Reads a whole regular file of at most `maxBytes`. Returns false (and leaves `bytes` empty)
// when the path does not name a readable regular file of that size.
bool readFileBytes(const std::string& path, std::string& bytes, size_t maxBytes = SIZE_MAX);

// Reads a regular file and decodes its lines from code page 932 to UTF-8.
bool readTextLines(const std::string& path, std::vector<std::string>& lines);

// The lines of a decoded file, as views into its text: one allocation for a file of any size.
struct TextLines {
    std::string text;
    std::vector<std::string_view> lines;
    TextLines() = default;
    TextLines(const TextLines&) = delete;  // the views point into `text`
    TextLines& operator=(const TextLines&) = delete;
};
bool readText(const std::string& path, TextLines& out);
void decodeText(std::string_view bytes, TextLines& out);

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
