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

// The file that a write to `path` lands in: `path` itself, or the end of its chain of symbolic
// links when that is a file. A link that leads nowhere is not followed: the file is written in
// its place, so that a save never creates a file somewhere else through a link. A chain that
// does not end is returned as it stands, and opening it then fails with ELOOP.
std::string writeTarget(const std::string& path)
{
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) {
            return p == path || errno != ENOENT ? p : path;
        }
        if (!S_ISLNK(st.st_mode)) {
            return p;
        }
        std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(p.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<size_t>(n) >= link.size()) {
            return p;  // changed under us: let the open decide
        }
        link.resize(static_cast<size_t>(n));
        p = link[0] == '/' ? link : dirOf(p) + "/" + link;
    }
    return p;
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

// Writes the content at the file offset of `fd`; returns 0 or the errno of the failure.
int writeContent(int fd, const std::string& path, std::string_view bytes, WriteFaults* faults)
{
    if (!faults) {
        return writeAll(fd, bytes.data(), bytes.size()) ? 0 : errno;
    }
    // Line by line, so that a test can make the write fail part way through.
    size_t start = 0;
    for (size_t index = 0; start < bytes.size(); ++index) {
        size_t end = bytes.find('\n', start);
        end = end == std::string_view::npos ? bytes.size() : end + 1;
        if (!faults->allowLine(path, index)) {
            return EIO;
        }
        if (!writeAll(fd, bytes.data() + start, end - start)) {
            return errno;
        }
        start = end;
    }
    return 0;
}

WriteResult failed(WriteResult::Status status, int err)
{
    return WriteResult{status, err};
}

// Rewrites the open file `fd` (of `size` bytes) in place, as a direct write does. Room for a
// longer content is reserved first (where the file system can), so that a full disk fails
// before any byte has changed.
WriteResult rewriteInPlace(int fd, off_t size, const std::string& path, std::string_view bytes, WriteFaults* faults)
{
    const auto newSize = static_cast<off_t>(bytes.size());
    if (newSize > size && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, size, newSize - size) != 0 &&
        (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
        return failed(WriteResult::WriteFailed, errno);
    }
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        return failed(WriteResult::WriteFailed, errno);
    }
    if (int err = writeContent(fd, path, bytes, faults)) {
        return failed(WriteResult::WriteFailed, err);
    }
    if (::ftruncate(fd, newSize) != 0 || ::fsync(fd) != 0) {
        return failed(WriteResult::WriteFailed, errno);
    }
    return {};
}

// The errors of creating the temporary file for which a direct write of an existing file would
// still succeed: the folder refuses new entries, or the longer name does not fit. A full disk is
// not among them, so that it fails the save and leaves the old file whole.
bool directWriteWouldSucceed(int err)
{
    return err == EACCES || err == EPERM || err == ENAMETOOLONG;
}

}  // namespace

WriteResult writeFileAtomic(const std::string& path, std::string_view bytes, WriteFaults* faults)
{
    const std::string target = writeTarget(path);
    // Opening the existing file for writing (without emptying it) asks the system exactly what a
    // direct write would ask: permission, a read-only disk, a folder or a FIFO in its place.
    const int old = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat oldSt {};
    if (old < 0) {
        if (errno != ENOENT) {
            return failed(WriteResult::OpenFailed, errno);
        }
    } else if (::fstat(old, &oldSt) != 0 || !S_ISREG(oldSt.st_mode)) {
        // A device or a FIFO would swallow the content and keep none of it.
        ::close(old);
        return failed(WriteResult::OpenFailed, EINVAL);
    }

    std::string tmp = target + std::string(SaveTempInfix) + "XXXXXX";
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (old >= 0 && directWriteWouldSucceed(err)) {
            WriteResult res = rewriteInPlace(old, oldSt.st_size, path, bytes, faults);
            if (::close(old) != 0 && res.ok()) {
                res = failed(WriteResult::WriteFailed, errno);
            }
            return res;
        }
        if (old >= 0) {
            ::close(old);
        }
        return failed(WriteResult::OpenFailed, err);
    }
    if (old >= 0) {
        // Owner and group before the mode bits, since a change of owner clears set-id bits. A
        // user who may write another user's file cannot give the new file that owner: it keeps
        // at least the group then, where the user belongs to it.
        if (::fchown(fd, oldSt.st_uid, oldSt.st_gid) != 0) {
            [[maybe_unused]] const int groupKept = ::fchown(fd, static_cast<uid_t>(-1), oldSt.st_gid);
        }
        ::fchmod(fd, oldSt.st_mode & 07777);
        ::close(old);
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }

    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return failed(WriteResult::WriteFailed, err);
    };
    if (int err = writeContent(fd, path, bytes, faults)) {
        return fail(err);
    }
    if (::fsync(fd) != 0) {
        return fail(errno);
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return failed(WriteResult::WriteFailed, err);
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return failed(WriteResult::WriteFailed, err);
    }
    // Make the rename itself durable.
    int dfd = ::open(dirOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

}  // namespace pomelda

namespace pomelda {

WriteResult writeLinesAtomic(const std::string& path, const std::vector<std::string>& encodedLines, WriteFaults* faults)
{
    return writeFileAtomic(path, joinLines(encodedLines), faults);
}

}  // namespace pomelda
