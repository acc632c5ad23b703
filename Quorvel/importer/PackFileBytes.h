#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace quorvel {

// A whole pack file read into memory, when it is a regular file of at most a
// given size. The file is opened without blocking (a FIFO or a device never
// stalls the scan), its size is checked before a byte is read, and a file
// that changes meanwhile gives at most the size allowed.
struct PackFileBytes {
    enum class Status { read, unreadable, tooLarge };

    Status status = Status::unreadable;
    QByteArray bytes;
    // The system's reason when the file could not be read.
    QString reason;

    bool isRead() const { return status == Status::read; }

    static PackFileBytes read(const QString &path, std::int64_t maxBytes);
    // At most the first count bytes of the file; never tooLarge.
    static PackFileBytes readStart(const QString &path, std::int64_t count);

private:
    static PackFileBytes readUpTo(const QString &path, std::int64_t maxBytes, bool wholeFile);
};

} // namespace quorvel
