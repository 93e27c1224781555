#pragma once
// The checks a metafile passes before libwmflite plays it. libwmflite trusts the counts and
// sizes it reads, so every record is walked once and a cleaned copy is what gets played.

#include <QByteArray>
#include <QString>

#include <optional>

namespace pomelda::wmf {

// What the walk learns of the picture's frame.
struct MetafileInfo {
    bool placeable = false;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int inch = 0;
    bool windowExtSet = false;
};

// Walks the records once and returns a copy libwmflite can play safely: every count fits its
// record, every object number names a live object, records that cannot be checked or that draw
// nothing are left out, and the header's sizes are the real ones (libwmflite sizes its buffers
// from them). Nothing, with `error` set, when the bytes are damaged beyond that.
std::optional<QByteArray> checkRecords(const QByteArray& in, MetafileInfo& info, QString& error);

}  // namespace pomelda::wmf
