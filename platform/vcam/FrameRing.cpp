/*
 * Allocates shared memory for video frames, maps it into the process and publishes finished frames
 * through a per-slot generation counter. create sizes and seals a new memfd, then goes through the
 * same map that takes a descriptor from a peer, so both paths meet one set of checks. A writer
 * calls beginWrite, fills pixels, then calls endWrite; a reader compares generation before and
 * after its copy. Nothing here locks, so only that order of calls protects a frame.
 */
#include "platform/vcam/FrameRing.h"
#include "platform/vcam/VcamProtocol.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::vcam {

namespace {
constexpr std::size_t pageBytes = 4096;
// With both sides capped here, a stride is at most 65536 bytes and a slot about 1 GiB, so the
// 32-bit stride and the 64-bit size products below cannot overflow.
constexpr std::uint32_t maxSide = 16384;
constexpr std::uint32_t maxSlots = 64;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Reads errno, so it has to run before close or any other call that may change it.
QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno)));
}
} // namespace

// Pixels are rounded up to whole pages so that the next slot's header starts on a page boundary.
// For 854x480 at stride 3416 the pixels take 1639680 bytes, which rounds up to 401 pages or
// 1642496, and the header page makes 1646592.
std::size_t FrameRing::slotBytes(std::uint32_t stride, std::uint32_t height)
{
    const std::size_t pixels = std::size_t(stride) * height;
    return headerBytes + (pixels + pageBytes - 1) / pageBytes * pageBytes;
}

std::shared_ptr<FrameRing> FrameRing::create(std::uint32_t slotCount, std::uint32_t width, std::uint32_t height,
                                             QString *error)
{
    if (slotCount == 0 || slotCount > maxSlots || width == 0 || height == 0 || width > maxSide || height > maxSide) {
        setError(error, QStringLiteral("frame ring geometry out of range"));
        return nullptr;
    }
    // Without MFD_ALLOW_SEALING the memfd would refuse the seals added below.
    const int fd = memfd_create("quorvel-vcam", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        setError(error, systemError("memfd_create"));
        return nullptr;
    }
    const std::uint32_t stride = width * 4;
    const std::size_t size = slotBytes(stride, height) * slotCount;
    // The size must be set before the seals, because F_SEAL_GROW would make ftruncate fail.
    // F_SEAL_SEAL then fixes the set of seals. The new bytes read as zero, so the generations
    // start at an even 0.
    if (ftruncate(fd, off_t(size)) != 0 || fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        setError(error, systemError("sealing the frame ring"));
        close(fd);
        return nullptr;
    }
    // map keeps a duplicate of its own, so this descriptor is closed whether mapping worked or
    // not.
    auto ring = map(fd, slotCount, width, height, stride, true, error);
    close(fd);
    return ring;
}

std::shared_ptr<FrameRing> FrameRing::map(int fd, std::uint32_t slotCount, std::uint32_t width, std::uint32_t height,
                                          std::uint32_t stride, bool writable, QString *error)
{
    // The width limit is tested before width * 4 is computed, which keeps that product from
    // wrapping.
    if (fd < 0 || slotCount == 0 || slotCount > maxSlots || width == 0 || height == 0 || width > maxSide
        || height > maxSide || stride < width * 4 || stride > maxSide * 4) {
        setError(error, QStringLiteral("frame ring geometry out of range"));
        return nullptr;
    }
    // Both seals are required before the size is read: if a peer could shrink the file after
    // fstat, touching the lost pages would raise SIGBUS. A descriptor that does not support seals
    // gives -1 and is refused too.
    const int seals = fcntl(fd, F_GET_SEALS);
    if (seals < 0 || (seals & (F_SEAL_SHRINK | F_SEAL_GROW)) != (F_SEAL_SHRINK | F_SEAL_GROW)) {
        setError(error, QStringLiteral("frame ring is not sealed"));
        return nullptr;
    }
    const std::size_t perSlot = slotBytes(stride, height);
    const std::size_t size = perSlot * slotCount;
    struct stat info { };
    if (fstat(fd, &info) != 0 || info.st_size < 0 || std::size_t(info.st_size) < size) {
        setError(error, QStringLiteral("frame ring is smaller than its geometry"));
        return nullptr;
    }
    const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        setError(error, systemError("dup"));
        return nullptr;
    }
    void *base = mmap(nullptr, size, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, own, 0);
    if (base == MAP_FAILED) {
        setError(error, systemError("mmap"));
        close(own);
        return nullptr;
    }
    // The constructor is private, so make_shared cannot be used. From here on the destructor owns
    // the mapping and the descriptor.
    std::shared_ptr<FrameRing> ring(new FrameRing);
    ring->m_fd = own;
    ring->m_base = static_cast<std::uint8_t *>(base);
    ring->m_size = size;
    ring->m_slotCount = slotCount;
    ring->m_width = width;
    ring->m_height = height;
    ring->m_stride = stride;
    ring->m_slotBytes = perSlot;
    ring->m_writable = writable;
    return ring;
}

FrameRing::~FrameRing()
{
    if (m_base)
        munmap(m_base, m_size);
    if (m_fd >= 0)
        close(m_fd);
}

// A dup would share the writable open file description; opening the /proc path makes a new one
// limited to reading. The caller owns the result, which is -1 on failure.
int FrameRing::reopenReadOnly() const
{
    const QByteArray path = QByteArray("/proc/self/fd/") + QByteArray::number(m_fd);
    return open(path.constData(), O_RDONLY | O_CLOEXEC);
}

SlotHeader *FrameRing::header(std::uint32_t slot) const
{
    if (slot >= m_slotCount)
        return nullptr;
    // The header lives in shared memory that the creator zero-filled.
    return std::launder(reinterpret_cast<SlotHeader *>(m_base + std::size_t(slot) * m_slotBytes));
}

std::uint8_t *FrameRing::pixels(std::uint32_t slot) const
{
    if (slot >= m_slotCount)
        return nullptr;
    return m_base + std::size_t(slot) * m_slotBytes + headerBytes;
}

void FrameRing::beginWrite(std::uint32_t slot)
{
    SlotHeader *h = header(slot);
    if (!h || !m_writable)
        return;
    // A slot that is already odd keeps its value, so a repeated beginWrite changes nothing: 4
    // becomes 5, and 5 stays 5.
    std::uint64_t value = h->generation.load(std::memory_order_relaxed);
    if ((value & 1) == 0)
        ++value;
    h->generation.store(value, std::memory_order_relaxed);
    // The fence keeps the pixel writes that follow from becoming visible ahead of the odd value.
    std::atomic_thread_fence(std::memory_order_release);
}

std::uint64_t FrameRing::endWrite(std::uint32_t slot, std::uint64_t ptsNs, std::uint64_t sequence)
{
    SlotHeader *h = header(slot);
    if (!h || !m_writable)
        return 0;
    h->width = m_width;
    h->height = m_height;
    h->stride = m_stride;
    h->fourcc = fourccBGRA;
    h->ptsNs = ptsNs;
    h->sequence = sequence;
    std::uint64_t value = h->generation.load(std::memory_order_relaxed);
    // The result is even and new in either case: 5 becomes 6, and 6, where beginWrite was not
    // called, becomes 8.
    value += (value & 1) ? 1 : 2;
    // The release store comes last so that a reader who sees the new value also sees the header
    // fields and pixels written before it.
    h->generation.store(value, std::memory_order_release);
    return value;
}

std::uint64_t FrameRing::generation(std::uint32_t slot) const
{
    SlotHeader *h = header(slot);
    if (!h)
        return 0;
    // For the check after a copy, the fence keeps the earlier pixel reads ahead of this load; an
    // acquire load alone orders only the reads that come after it.
    std::atomic_thread_fence(std::memory_order_acquire);
    return h->generation.load(std::memory_order_acquire);
}

} // namespace quorvel::vcam
