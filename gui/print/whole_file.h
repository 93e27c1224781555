#pragma once
// The file a PDF is written into. The PDF writer stops at the first write that fails and does not
// say so, and a write the disk takes only in part (a full disk) comes back as a short count: the
// file would then hold the first part of a PDF and look written. So the writer is given this
// device instead of the file. It passes every byte on to a QSaveFile beside the file's name,
// records the first write the file took short or refused, and replaces the file in commit() only
// when every byte handed over is in it and on the disk.

#include <QIODevice>
#include <QSaveFile>

#include <string>

namespace pomelda {

class WholeFile : public QIODevice {
public:
    explicit WholeFile(const QString& path);
    ~WholeFile() override;
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Opens the file beside `path` for writing; false (errorString() says why) when it cannot.
    bool openFile();
    // Writes out what is kept, syncs it to the disk and puts it in the place of `path`. False,
    // with the file at `path` as it was and nothing left beside it, when any write was short or
    // failed, or the file could not be synced or renamed; failure() then says why.
    bool commit();
    // Drops what was written; the file at `path` stays as it was.
    void cancel();

    // Why the file is not whole, empty while every write has gone through.
    const std::string& failure() const { return failure_; }
    // The bytes handed over to the device so far.
    qint64 handedOver() const { return handedOver_; }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override;

private:
    // Hands what is kept to the file in one write; false once any write has failed.
    bool flushKept();
    void failWith(const std::string& why);

    QSaveFile file_;
    QByteArray kept_;
    qint64 handedOver_ = 0;
    qint64 inFile_ = 0;  // the bytes the file has taken
    std::string failure_;
};

}  // namespace pomelda
