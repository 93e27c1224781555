#pragma once
// A PDF written into a QSaveFile is taken only when the file holds every byte written and has
// reached the disk: the PDF writer does not tell when a write fails at the end of the document
// (a full disk, a file size limit), and the file device can lose the error of its last flush.

#include <QSaveFile>

#include <string>

namespace pomelda {

// Why `out` does not hold on disk the bytes written to it so far (its position), or "" when it
// does. Flushes the file and syncs it to the disk, which may tell only then that it is full.
std::string shortWrite(QSaveFile& out);

}  // namespace pomelda
