#pragma once

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace quorvel::vcam {

// The header at the start of every slot. `generation` is a seqlock: odd while
// the owner writes the pixels, even once they are complete; a reader that saw
// one even value before and after copying has an intact frame.
struct SlotHeader {
    std::atomic<std::uint64_t> generation{0};
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t stride = 0;
    std::uint32_t fourcc = 0;
    std::uint64_t ptsNs = 0;
    std::uint64_t sequence = 0;
};

// Frame slots in one sealed memfd, shared between processes by passing its fd.
// The size is sealed so no peer can shrink it under another's mapping.
class FrameRing {
public:
    static constexpr std::size_t headerBytes = 4096;

    static std::shared_ptr<FrameRing> create(std::uint32_t slotCount, std::uint32_t width, std::uint32_t height,
                                             QString *error = nullptr);
    // Maps a ring received from a peer; the fd is duplicated, the caller keeps
    // its own. Refuses a ring that is unsealed or smaller than its geometry.
    static std::shared_ptr<FrameRing> map(int fd, std::uint32_t slotCount, std::uint32_t width, std::uint32_t height,
                                          std::uint32_t stride, bool writable, QString *error = nullptr);
    ~FrameRing();

    FrameRing(const FrameRing &) = delete;
    FrameRing &operator=(const FrameRing &) = delete;

    int fd() const { return m_fd; }
    // A new read-only fd of the same memory, for readers.
    int reopenReadOnly() const;

    std::uint32_t slotCount() const { return m_slotCount; }
    std::uint32_t width() const { return m_width; }
    std::uint32_t height() const { return m_height; }
    std::uint32_t stride() const { return m_stride; }
    bool writable() const { return m_writable; }

    SlotHeader *header(std::uint32_t slot) const;
    std::uint8_t *pixels(std::uint32_t slot) const;

    // Marks the slot as being written (odd generation).
    void beginWrite(std::uint32_t slot);
    // Completes the write and returns the even generation now published.
    std::uint64_t endWrite(std::uint32_t slot, std::uint64_t ptsNs, std::uint64_t sequence);
    std::uint64_t generation(std::uint32_t slot) const;

    static std::size_t slotBytes(std::uint32_t stride, std::uint32_t height);

private:
    FrameRing() = default;

    int m_fd = -1;
    std::uint8_t *m_base = nullptr;
    std::size_t m_size = 0;
    std::uint32_t m_slotCount = 0;
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    std::uint32_t m_stride = 0;
    std::size_t m_slotBytes = 0;
    bool m_writable = false;
};

} // namespace quorvel::vcam
