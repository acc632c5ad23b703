#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace quorvel {

// Where extracted entries go. Entries are named by their cleaned path
// components (none empty, ".", ".." or holding "/"), so a sink only has to
// keep them under its root. A name that is already taken (by an earlier
// entry, or a file where a folder is wanted) is refused: the first wins.
class ExtractionSink {
public:
    // One file being written; dropped without commit(), it leaves nothing.
    class File {
    public:
        virtual ~File() = default;
        // Throws ImportError when the bytes cannot be written.
        virtual void write(const char *data, std::size_t size) = 0;
        // Puts the file in place; false when its name was taken meanwhile.
        virtual bool commit() = 0;
    };

    virtual ~ExtractionSink() = default;

    // Makes the folder and those above it; false when a name on the way is
    // taken by a file. Throws ImportError on other failures.
    virtual bool makeFolder(const QStringList &components) = 0;
    // Starts a file (making the folders above it); null when the name, or one
    // on the way, is taken. Throws ImportError on other failures.
    virtual std::unique_ptr<File> createFile(const QStringList &components) = 0;
    // What a caller is told was written.
    virtual QString location(const QStringList &components) const = 0;
    // Bytes still free where the sink writes, when known.
    virtual std::optional<std::uint64_t> freeBytes() const = 0;
};

} // namespace quorvel
