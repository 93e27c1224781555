/*
 * Compares the size the system reports for a QSaveFile's descriptor with the writer's position,
 * then syncs it, and returns the first problem found as text.
 */
#include "gui/print/whole_file.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace pomelda {

std::string shortWrite(QSaveFile& out)
{
    const qint64 written = out.pos();
    const bool flushed = out.flush() && out.error() == QFileDevice::NoError;
    const int fd = out.handle();
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        return std::strerror(errno);
    }
    // Tested before the flush result, so that a short file is reported with its byte counts.
    if (st.st_size != written) {
        return std::to_string(written) + " バイトのうち " + std::to_string(st.st_size) + " バイトしか書けませんでした";
    }
    if (!flushed) {
        return out.errorString().toStdString();
    }
    if (::fsync(fd) != 0) {
        return std::strerror(errno);
    }
    return "";
}

}  // namespace pomelda
