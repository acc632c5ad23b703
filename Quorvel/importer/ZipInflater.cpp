/*
 * Decodes a range of raw DEFLATE data one chunk at a time and hands the output to a callback. The
 * zlib state and both buffers are made once and reused, so one object can decode many ranges, one
 * after another.
 */
#include "Quorvel/importer/ZipInflater.h"

#include "Quorvel/importer/ImportLimits.h"
#include "Quorvel/importer/ZipSource.h"

#include <zlib.h>

#include <algorithm>
#include <new>

namespace quorvel {

namespace {

constexpr std::size_t chunk = ImportLimits::streamChunkBytes;

} // namespace

ZipInflater::ZipInflater()
    : m_stream(new z_stream{}),
      m_input(qsizetype(chunk), Qt::Uninitialized),
      m_output(qsizetype(chunk), Qt::Uninitialized)
{
    // Negative window bits tell zlib to expect no header. A constructor that throws gets no
    // destructor call, so the stream is freed here first.
    if (inflateInit2(m_stream, -MAX_WBITS) != Z_OK) {
        delete m_stream;
        throw std::bad_alloc();
    }
}

ZipInflater::~ZipInflater()
{
    inflateEnd(m_stream);
    delete m_stream;
}

ZipInflater::Result ZipInflater::run(ZipSource &source, std::uint64_t offset, std::uint64_t compressedSize,
                                     std::uint64_t expectedSize,
                                     const std::function<void(const char *, std::size_t)> &write)
{
    inflateReset(m_stream);
    // A run that stopped early can leave input behind, which would otherwise be decoded as the
    // start of this one.
    m_stream->avail_in = 0;
    std::uint64_t unread = compressedSize;
    std::uint64_t produced = 0;
    while (produced < expectedSize) {
        if (m_stream->avail_in == 0 && unread > 0) {
            const std::size_t want = std::size_t(std::min<std::uint64_t>(chunk, unread));
            const std::size_t got = source.read(offset, m_input.data(), want);
            if (got < want)
                return Result::truncated;
            offset += got;
            unread -= got;
            m_stream->next_in = reinterpret_cast<Bytef *>(m_input.data());
            m_stream->avail_in = uInt(got);
        }
        // With 10 bytes still expected the room is 10, so output never passes expectedSize.
        const std::size_t room = std::size_t(std::min<std::uint64_t>(chunk, expectedSize - produced));
        m_stream->next_out = reinterpret_cast<Bytef *>(m_output.data());
        m_stream->avail_out = uInt(room);
        const int status = inflate(m_stream, Z_NO_FLUSH);
        const std::size_t made = room - m_stream->avail_out;
        if (made > 0) {
            write(m_output.constData(), made);
            produced += made;
        }
        if (status == Z_STREAM_END)
            break;
        // Z_BUF_ERROR only means no progress was possible; it is final once no input is left to
        // load.
        if (status == Z_BUF_ERROR && m_stream->avail_in == 0 && unread == 0)
            break;
        if (status != Z_OK && status != Z_BUF_ERROR)
            break;
    }
    return produced == expectedSize ? Result::complete : Result::broken;
}

} // namespace quorvel
