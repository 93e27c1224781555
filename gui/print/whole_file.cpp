#include "gui/print/whole_file.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace pomelda {
namespace {

// What is kept before it goes to the file in one write: the PDF writer writes in small pieces.
constexpr qint64 KeptBytes = qint64(256) << 10;

}  // namespace

WholeFile::WholeFile(const QString& path) : file_(path)
{
    kept_.reserve(KeptBytes);
}

WholeFile::~WholeFile()
{
    cancel();
}

bool WholeFile::openFile()
{
    // Unbuffered: each write of the device is one write of the file, and its count is the disk's.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        setErrorString(file_.errorString());
        return false;
    }
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

void WholeFile::failWith(const std::string& why)
{
    if (failure_.empty()) {
        failure_ = why;
    }
}

qint64 WholeFile::writeData(const char* data, qint64 len)
{
    if (!failure_.empty()) {
        return -1;
    }
    kept_.append(data, len);
    handedOver_ += len;
    if (kept_.size() >= KeptBytes && !flushKept()) {
        return -1;
    }
    return len;
}

bool WholeFile::flushKept()
{
    if (!failure_.empty()) {
        return false;
    }
    if (kept_.isEmpty()) {
        return true;
    }
    const qint64 size = kept_.size();
    const qint64 written = file_.write(kept_.constData(), size);
    if (written < 0) {
        failWith(file_.errorString().toStdString());
        return false;
    }
    inFile_ += written;
    if (written != size) {
        // Short: the disk took only a part (it is full); the rest would only fail.
        failWith(std::to_string(handedOver_) + " バイトのうち " + std::to_string(inFile_) +
                 " バイトしか書けませんでした");
        return false;
    }
    kept_.resize(0);  // the room is kept for the next bytes
    return true;
}

bool WholeFile::commit()
{
    if (!file_.isOpen()) {
        failWith(file_.errorString().toStdString());
        return false;
    }
    bool whole = flushKept();
    if (whole) {
        // The disk may tell only now that it is full.
        const int fd = file_.handle();
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            failWith(std::strerror(errno));
        } else if (st.st_size != handedOver_) {
            failWith(std::to_string(handedOver_) + " バイトのうち " + std::to_string(st.st_size) +
                     " バイトしか書けませんでした");
        } else if (::fsync(fd) != 0) {
            failWith(std::strerror(errno));
        }
        whole = failure_.empty();
    }
    QIODevice::close();
    if (!whole) {
        cancel();
        return false;
    }
    if (!file_.commit()) {
        failWith(file_.errorString().toStdString());
        return false;
    }
    return true;
}

void WholeFile::cancel()
{
    if (file_.isOpen()) {
        // A cancelled file is removed at once by the commit it makes fail.
        file_.cancelWriting();
        file_.commit();
    }
    if (isOpen()) {
        QIODevice::close();
    }
}

}  // namespace pomelda
