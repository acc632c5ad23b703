#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>

struct z_stream_s;

namespace quorvel {

class ZipSource;

// Raw DEFLATE (no zlib or gzip header) decoded in fixed chunks, so that no
// buffer is sized from what an archive declares.
class ZipInflater {
public:
    ZipInflater();
    ~ZipInflater();
    ZipInflater(const ZipInflater &) = delete;
    ZipInflater &operator=(const ZipInflater &) = delete;

    enum class Result {
        // The stream produced its expected size (more output is cut off).
        complete,
        // The stream ended, ran out of input or was invalid before that.
        broken,
        // The source held fewer bytes than the range read.
        truncated,
    };

    // Decodes compressedSize bytes of source from offset and passes at most
    // expectedSize bytes of output to write.
    Result run(ZipSource &source, std::uint64_t offset, std::uint64_t compressedSize, std::uint64_t expectedSize,
               const std::function<void(const char *, std::size_t)> &write);

private:
    z_stream_s *m_stream;
    QByteArray m_input;
    QByteArray m_output;
};

} // namespace quorvel
