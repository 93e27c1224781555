#include "core/base/debuglog.h"

#include "core/base/sjis.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pomelda {

int DebugLog::open(Sink& s, bool empty)
{
    // No O_TRUNC: the file is emptied only once it is known to be a plain file.
    const int fd =
        ::open(s.path.c_str(),
               O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (empty ? 0 : O_APPEND), 0666);
    if (fd < 0) {
        // ELOOP: a symbolic link; ENXIO: a FIFO nobody reads. Anything else (a full disk, a
        // folder that refuses) may pass, and costs only this line.
        if (errno == ELOOP || errno == ENXIO || errno == EISDIR) {
            s.on = false;
        }
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink > 1 || (empty && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        s.on = false;
        return -1;
    }
    return fd;
}

void DebugLog::start(const std::string& path, size_t maxBytes)
{
    // A fresh trace: copies made before keep the old one.
    sink_ = std::make_shared<Sink>();
    sink_->maxBytes = maxBytes;
    sink_->path = path;
    sink_->on = true;
    {
        const std::lock_guard<std::mutex> hold(sink_->lock);
        const int fd = open(*sink_, true);
        if (fd >= 0) {
            ::close(fd);
        }
    }
    put("DBG0");
}

void DebugLog::put(std::string_view text) const
{
    if (!on()) {
        return;
    }
    std::string line = "\"";
    utf8ToCp932(text, line);
    line += "\"\r\n";
    // The cut line always fits: it is kept in reserve below the bound.
    std::string cut = "\"";
    utf8ToCp932(kDebugLogCutLine, cut);
    cut += "\"\r\n";
    Sink& s = *sink_;
    const std::lock_guard<std::mutex> hold(s.lock);
    if (!s.on) {
        return;
    }
    const size_t room = s.maxBytes > cut.size() ? s.maxBytes - cut.size() : 0;
    if (s.written + line.size() > room) {
        if (s.written + cut.size() <= s.maxBytes) {
            append(s, cut);
        }
        // The switch itself (FlgDbg, and so the settings file) stays as the user set it.
        s.on = false;
        return;
    }
    append(s, line);
}

void DebugLog::append(Sink& s, const std::string& line)
{
    const int fd = open(s, false);
    if (fd < 0) {
        return;
    }
    for (const char* p = line.data(); p < line.data() + line.size();) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(line.data() + line.size() - p));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        p += n;
        s.written += static_cast<size_t>(n);
    }
    ::close(fd);
}

}  // namespace pomelda
