#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace quorvel::files {

// A regular file's bytes, links followed. The file is opened without
// blocking, so a FIFO or a device is refused before a byte is read; the size
// is checked before reading, and a file that grows meanwhile still gives no
// more than the size allowed.
struct FileBytes {
    enum class Status { read, notRegular, tooLarge, failed };

    Status status = Status::failed;
    QByteArray bytes;
    // The errno of notRegular and failed.
    int error = 0;

    bool isRead() const { return status == Status::read; }

    // The whole file, at most maxBytes.
    static FileBytes read(const QString &path, std::int64_t maxBytes);
    // At most the first count bytes of the file; never tooLarge.
    static FileBytes readStart(const QString &path, std::int64_t count);

private:
    static FileBytes readUpTo(const QString &path, std::int64_t maxBytes, bool wholeFile);
};

} // namespace quorvel::files
