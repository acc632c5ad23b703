#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>

struct heif_context;

namespace quorvel {

// Reads HEIC/HEIF files through libheif. The top-level images count as the
// frames; libheif applies the file's rotation and mirroring when decoding.
class HeifReader {
public:
    // Whether the file's first bytes may start a HEIF file: libheif is sure
    // of some brands only and says "maybe" for the rest, such as "mif1",
    // which cameras and libheif's own samples write. Whether it reads is the
    // reader's to decide (isValid).
    static bool mayBeHeif(const QByteArray &head);

    HeifReader(const QByteArray &data, int maxSide);
    ~HeifReader();
    HeifReader(const HeifReader &) = delete;
    HeifReader &operator=(const HeifReader &) = delete;

    bool isValid() const { return m_context != nullptr; }
    int frameCount() const { return m_count; }
    // Frame index's size, as shown (after rotation).
    QSize frameSize(int index) const;
    // Null when the frame cannot be decoded.
    QImage decode(int index) const;

private:
    QByteArray m_data; // libheif reads from it without copying
    heif_context *m_context = nullptr;
    int m_count = 0;
    int m_maxSide = 0;
};

} // namespace quorvel
