#include "core/base/textfile.h"

#include "core/base/sjis.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace pomelda {

bool LineSplitter::next(std::string_view& line)
{
    if (rest_.empty()) {
        return false;
    }
    size_t i = 0;
    while (i < rest_.size() && rest_[i] != '\r' && rest_[i] != '\n') {
        ++i;
    }
    line = rest_.substr(0, i);
    if (i < rest_.size()) {
        i += (rest_[i] == '\r' && i + 1 < rest_.size() && rest_[i + 1] == '\n') ? 2 : 1;
    }
    rest_.remove_prefix(i);
    return true;
}

std::vector<std::string_view> splitLines(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    LineSplitter split(bytes);
    for (std::string_view line; split.next(line);) {
        lines.push_back(line);
    }
    return lines;
}

ReadStatus readRegularFile(const std::string& path, std::string& bytes, size_t maxBytes)
{
    bytes.clear();
    if (path.empty() || path.find('\0') != std::string::npos) {
        return ReadStatus::Missing;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::Missing : ReadStatus::Unreadable;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        return ReadStatus::Unreadable;
    }
    try {
        bytes.reserve(static_cast<size_t>(st.st_size));
        char buf[65536];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                break;
            }
            if (n == 0) {
                ::close(fd);
                return ReadStatus::Ok;
            }
            // The file may grow while it is read.
            if (bytes.size() + static_cast<size_t>(n) > maxBytes) {
                break;
            }
            bytes.append(buf, static_cast<size_t>(n));
        }
    } catch (const std::bad_alloc&) {
        // Not enough memory for the file: unreadable like any other file that cannot be read.
    }
    ::close(fd);
    std::string().swap(bytes);
    return ReadStatus::Unreadable;
}

bool readFileBytes(const std::string& path, std::string& bytes, size_t maxBytes)
{
    return readRegularFile(path, bytes, maxBytes) == ReadStatus::Ok;
}

bool TextLineReader::next()
{
    std::string_view raw;
    if (!split_.next(raw)) {
        return false;
    }
    // Decoding line by line gives what decoding the whole file would: CR and LF never occur
    // inside a code page 932 character, and a broken lead byte before a line end decodes to
    // U+FFFD alone.
    tooLong_ = raw.size() > MaxLineBytes;
    if (tooLong_) {
        text_.clear();
    } else {
        text_ = cp932ToUtf8(raw);
    }
    return true;
}

bool readText(const std::string& path, TextLines& out)
{
    return readFileBytes(path, out.bytes, MaxTextFileBytes);
}

bool readTextLines(const std::string& path, std::vector<std::string>& lines)
{
    lines.clear();
    try {
        TextLines t;
        if (!readText(path, t)) {
            return false;
        }
        for (TextLineReader r = t.lines(); r.next();) {
            lines.push_back(r.text());
        }
        return true;
    } catch (const std::bad_alloc&) {
        std::vector<std::string>().swap(lines);
        return false;
    }
}

std::string joinLines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

bool fileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

namespace {

std::string dirOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

bool writeAll(int fd, const char* data, size_t len)
{
    while (len > 0) {
        ssize_t n = ::write(fd, data, len);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        len -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

WriteResult writeFileAtomic(const std::string& path, std::string_view bytes, WriteFaults* faults)
{
    WriteResult res;
    std::string tmpl = path + ".tmp-XXXXXX";
    int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) {
        res.status = WriteResult::OpenFailed;
        res.err = errno;
        return res;
    }
    // Keep the permissions of the file being replaced, or the usual ones for a new file.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }

    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(tmpl.c_str());
        res.status = WriteResult::WriteFailed;
        res.err = err;
        return res;
    };

    if (faults) {
        // Line by line, so that a test can make the write fail part way through.
        size_t start = 0;
        for (size_t index = 0; start < bytes.size(); ++index) {
            size_t end = bytes.find('\n', start);
            end = end == std::string_view::npos ? bytes.size() : end + 1;
            if (!faults->allowLine(path, index)) {
                return fail(EIO);
            }
            if (!writeAll(fd, bytes.data() + start, end - start)) {
                return fail(errno);
            }
            start = end;
        }
    } else if (!writeAll(fd, bytes.data(), bytes.size())) {
        return fail(errno);
    }
    if (::fsync(fd) != 0) {
        return fail(errno);
    }
    if (::close(fd) != 0) {
        ::unlink(tmpl.c_str());
        res.status = WriteResult::WriteFailed;
        res.err = errno;
        return res;
    }
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        res.status = WriteResult::WriteFailed;
        res.err = errno;
        ::unlink(tmpl.c_str());
        return res;
    }
    // Make the rename itself durable.
    int dfd = ::open(dirOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return res;
}

}  // namespace pomelda

namespace pomelda {

WriteResult writeLinesAtomic(const std::string& path, const std::vector<std::string>& encodedLines, WriteFaults* faults)
{
    return writeFileAtomic(path, joinLines(encodedLines), faults);
}

}  // namespace pomelda
