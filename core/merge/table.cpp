#include "core/merge/table.h"

#include "core/base/sjis.h"
#include "core/base/utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace pomelda {

std::optional<size_t> MergeTable::columnOf(std::string_view name) const
{
    const auto it = byName_.find(std::string(name));
    if (it == byName_.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::string_view MergeTable::value(size_t row, size_t column) const
{
    const Row& r = rows_[row];
    if (column >= r.fields) {
        return {};
    }
    const size_t at = r.firstField + column;
    const size_t begin = at == 0 ? 0 : ends_[at - 1];
    return std::string_view(text_).substr(begin, ends_[at] - begin);
}

namespace {

TableRead failed(std::string message)
{
    TableRead r;
    r.error = std::move(message);
    return r;
}

std::string lineText(size_t line)
{
    return "差し込みファイルの" + std::to_string(line) + "行目";
}

// The length of the line end at s[i] (CR LF, LF or CR), 0 when there is none.
size_t lineEndAt(std::string_view s, size_t i)
{
    if (s[i] == '\n') {
        return 1;
    }
    if (s[i] == '\r') {
        return i + 1 < s.size() && s[i + 1] == '\n' ? 2 : 1;
    }
    return 0;
}

// The line of the file that byte `pos` of `s` stands on, from 1.
size_t lineAt(std::string_view s, size_t pos)
{
    size_t line = 1;
    for (size_t i = 0; i < pos && i < s.size();) {
        const size_t end = lineEndAt(s, i);
        if (end == 0) {
            ++i;
        } else {
            ++line;
            i += end;
        }
    }
    return line;
}

// Where the bytes first stop being UTF-8 text: an invalid, overlong or cut sequence, a
// surrogate, or a NUL byte, which no text holds. npos when they are all text.
size_t firstNonUtf8(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const size_t n = s[i] == '\0' ? 0 : utf8Decode(s, i, cp);
        if (n == 0) {
            return i;
        }
        i += n;
    }
    return std::string_view::npos;
}

// Where the decoding of code page 932 met bytes it cannot take: the decoder writes U+FFFD for
// each, a character the code page itself never gives. A NUL byte is no text either.
size_t firstNonCp932(std::string_view decoded)
{
    return std::min(decoded.find("\xEF\xBF\xBD"), decoded.find('\0'));
}

// The separator the row of names uses: a tab when it holds more tabs than commas outside
// quotes, else a comma (also for a single column, which has neither). The row of names is the
// first line that is not empty.
char separatorOf(std::string_view s)
{
    size_t commas = 0;
    size_t tabs = 0;
    bool quoted = false;
    for (size_t i = s.find_first_not_of("\r\n"); i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == '\r' || c == '\n')) {
            break;
        } else if (!quoted && c == ',') {
            ++commas;
        } else if (!quoted && c == '\t') {
            ++tabs;
        }
    }
    return tabs > commas ? '\t' : ',';
}

}  // namespace

// Takes the decoded text apart into the table, field by field.
class TableBuilder {
public:
    TableBuilder(std::string_view text, char separator) : s_(text), sep_(separator) {}

    std::string build(MergeTable& t)
    {
        t.separator = sep_;
        skipEmptyLines();
        if (i_ == s_.size()) {
            return "差し込みファイルに列の名前の行がありません。";
        }
        if (std::string e = readNames(t); !e.empty()) {
            return e;
        }
        for (;;) {
            skipEmptyLines();
            if (i_ == s_.size()) {
                return {};
            }
            if (std::string e = readRow(t); !e.empty()) {
                return e;
            }
        }
    }

private:
    enum class End { Separator, Line, Text };

    // Empty lines hold no row: not between the rows, nor before the names.
    void skipEmptyLines()
    {
        while (i_ < s_.size()) {
            const size_t end = lineEndAt(s_, i_);
            if (end == 0) {
                return;
            }
            i_ += end;
            ++line_;
        }
    }

    // Reads one field onto the end of `out`. A field that starts with a quote runs to the quote
    // that closes it, "" standing for one quote; what follows the closing quote up to the
    // separator is kept as it stands, as is a quote inside a field that does not start with one.
    // False when the quote is never closed.
    bool readField(std::string& out, End& end)
    {
        if (i_ < s_.size() && s_[i_] == '"') {
            const size_t opened = line_;
            ++i_;
            for (;;) {
                const size_t q = s_.find_first_of("\"\r\n", i_);
                if (q == std::string_view::npos) {
                    error_ = lineText(opened) + "の「\"」に、閉じる「\"」がありません。";
                    return false;
                }
                out.append(s_.substr(i_, q - i_));
                if (s_[q] == '"') {
                    if (q + 1 < s_.size() && s_[q + 1] == '"') {
                        out += '"';
                        i_ = q + 2;
                        continue;
                    }
                    i_ = q + 1;
                    break;
                }
                const size_t len = lineEndAt(s_, q);
                out.append(s_.substr(q, len));
                ++line_;
                i_ = q + len;
            }
        }
        size_t e = i_;
        while (e < s_.size() && s_[e] != sep_ && s_[e] != '\r' && s_[e] != '\n') {
            ++e;
        }
        out.append(s_.substr(i_, e - i_));
        i_ = e;
        if (i_ == s_.size()) {
            end = End::Text;
        } else if (s_[i_] == sep_) {
            ++i_;
            end = End::Separator;
        } else {
            i_ += lineEndAt(s_, i_);
            ++line_;
            end = End::Line;
        }
        return true;
    }

    std::string readNames(MergeTable& t)
    {
        const size_t line = line_;
        End end = End::Separator;
        while (end == End::Separator) {
            std::string name;
            if (!readField(name, end)) {
                return error_;
            }
            if (t.names_.size() == MaxTableColumns) {
                return lineText(line) + "の列が多すぎます（" + std::to_string(MaxTableColumns) + "列まで）。";
            }
            t.names_.push_back(std::move(name));
        }
        for (size_t c = 0; c < t.names_.size(); ++c) {
            const std::string& name = t.names_[c];
            if (name.empty()) {
                continue;  // a column without a name, reached by its number alone
            }
            const auto [at, fresh] = t.byName_.emplace(name, c);
            if (!fresh) {
                return lineText(line) + "で、列の名前「" + name + "」が" + std::to_string(at->second + 1) + "列目と" +
                       std::to_string(c + 1) + "列目の両方にあります。";
            }
        }
        return {};
    }

    std::string readRow(MergeTable& t)
    {
        MergeTable::Row row{static_cast<uint32_t>(t.ends_.size()), 0, static_cast<uint32_t>(line_)};
        End end = End::Separator;
        size_t column = 0;
        while (end == End::Separator) {
            const size_t fieldLine = line_;
            if (column < t.names_.size()) {
                if (!readField(t.text_, end)) {
                    return error_;
                }
                t.ends_.push_back(static_cast<uint32_t>(t.text_.size()));
                ++row.fields;
            } else {
                // A field past the named columns is dropped when it is empty, as a spreadsheet
                // writes them after a row; one that holds anything would be a value without a
                // column, most likely an unquoted separator that shifts the row.
                extra_.clear();
                if (!readField(extra_, end)) {
                    return error_;
                }
                if (!extra_.empty()) {
                    return lineText(fieldLine) + "の" + std::to_string(column + 1) +
                           "列目に値がありますが、列の名前は" + std::to_string(t.names_.size()) + "列しかありません。";
                }
            }
            ++column;
        }
        t.rows_.push_back(row);
        return {};
    }

    std::string_view s_;
    char sep_;
    size_t i_ = 0;
    size_t line_ = 1;
    std::string error_;
    std::string extra_;
};

TableRead parseTable(std::string_view bytes)
{
    if (bytes.size() > MaxTableBytes) {
        return failed("差し込みファイルが大きすぎます（" + std::to_string(MaxTableBytes >> 20) + " MB まで）。");
    }
    const bool bom = bytes.substr(0, 3) == "\xEF\xBB\xBF";
    const std::string_view body = bom ? bytes.substr(3) : bytes;
    TableRead r;
    std::string decoded;
    std::string_view text = body;
    r.table.encoding = TableEncoding::Utf8;
    if (const size_t badUtf8 = firstNonUtf8(body); badUtf8 != std::string_view::npos) {
        // A file that says it is UTF-8 is only that; any other is Shift_JIS when its bytes all
        // are. When they are neither, the line named is where the reading that went further met
        // its first bad byte.
        size_t bad = bom ? lineAt(body, badUtf8) : 0;
        if (!bom) {
            decoded = cp932ToUtf8(body);
            if (const size_t badSjis = firstNonCp932(decoded); badSjis != std::string::npos) {
                bad = std::max(lineAt(body, badUtf8), lineAt(decoded, badSjis));
            }
        }
        if (bad != 0) {
            return failed(lineText(bad) + "に、UTF-8 でも Shift_JIS でもない文字があります。");
        }
        text = decoded;
        r.table.encoding = TableEncoding::ShiftJis;
    }
    TableBuilder builder(text, separatorOf(text));
    r.error = builder.build(r.table);
    if (!r.ok()) {
        r.table = MergeTable();
    }
    return r;
}

namespace {

// Whether `path`, a path without links, lies in the folder `folder` (also without links) or
// below it.
bool inside(const std::string& path, const std::string& folder)
{
    if (folder == "/") {
        return true;
    }
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

std::optional<std::string> realPath(const std::string& path)
{
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) {
        return std::nullopt;
    }
    return std::string(real.get());
}

// Reads at most `limit` + 1 bytes of the open file, so that one that grows past the limit is
// seen to. False on a read error.
bool readAll(int fd, std::string& bytes, size_t limit)
{
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            return true;
        }
        bytes.append(buf, static_cast<size_t>(n));
        if (bytes.size() > limit) {
            return true;
        }
    }
}

}  // namespace

TableRead openTable(const std::string& path, const std::string& layoutFolder)
{
    const std::string missing = "差し込みファイル " + path + " がありません。";
    const std::string unreadable = "差し込みファイル " + path + " を読めません。";
    const std::string notAFile = path + " はふつうのファイルではないので、差し込みファイルに使えません。";
    const std::string tooLarge =
        "差し込みファイル " + path + " が大きすぎます（" + std::to_string(MaxTableBytes >> 20) + " MB まで）。";
    if (path.empty() || path.find('\0') != std::string::npos) {
        return failed(missing);
    }
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0) {
        return failed(errno == ENOENT || errno == ENOTDIR ? missing : unreadable);
    }
    std::string file = path;
    if (S_ISLNK(entry.st_mode)) {
        // The link is followed only to a file of the layout's folder, so that a layout handed on
        // with a link beside it prints nothing from elsewhere.
        const std::optional<std::string> target = realPath(path);
        if (!target) {
            return failed(missing);
        }
        const std::optional<std::string> folder = realPath(layoutFolder);
        if (!folder || !inside(*target, *folder)) {
            return failed(path + " はレイアウトのフォルダの外を指すリンクなので、差し込みファイルに使えません。");
        }
        file = *target;
    }
    // Checked before the open, so that a FIFO or a device is never opened at all, and again on
    // the open file, in case the path was changed in between; the open never blocks and follows
    // no further link.
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        return failed(errno == ENOENT || errno == ENOTDIR ? missing : unreadable);
    }
    if (!S_ISREG(st.st_mode)) {
        return failed(notAFile);
    }
    if (static_cast<unsigned long long>(st.st_size) > MaxTableBytes) {
        return failed(tooLarge);
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) {
        return failed(errno == ENOENT ? missing : errno == ELOOP ? notAFile : unreadable);
    }
    const std::string noMemory = "メモリが足りないため差し込みファイルを読み込めません（" + path + "）。";
    std::string bytes;
    bool ok = false;
    bool regular = false;
    try {
        regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        if (regular) {
            bytes.reserve(std::min(static_cast<size_t>(st.st_size), MaxTableBytes) + 1);
        }
        ok = regular && readAll(fd, bytes, MaxTableBytes);
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return failed(noMemory);
    }
    ::close(fd);
    if (!regular) {
        return failed(notAFile);
    }
    if (!ok) {
        return failed(unreadable);
    }
    if (bytes.size() > MaxTableBytes) {
        return failed(tooLarge);
    }
    try {
        return parseTable(bytes);
    } catch (const std::bad_alloc&) {
        return failed(noMemory);
    }
}

}  // namespace pomelda
