/*
 * Both probes go through one helper that looks the path up in a hash of its own kind before it
 * asks the file.
 */
#include "Quorvel/importer/PackProbeCache.h"

#include "Quorvel/importer/PackItem.h"

namespace quorvel {

namespace {

template<typename Probe>
std::optional<QSizeF> remembered(QHash<QString, std::optional<QSizeF>> &sizes, const QString &path, Probe probe)
{
    if (const auto known = sizes.constFind(path); known != sizes.cend())
        return *known;
    const std::optional<QSizeF> size = probe(path);
    // An empty result is stored as well, so a file that failed is not probed again.
    sizes.insert(path, size);
    return size;
}

} // namespace

std::optional<QSizeF> PackProbeCache::imageSize(const QString &path)
{
    return remembered(m_images, path, &PackItem::probeImageSize);
}

std::optional<QSizeF> PackProbeCache::videoSize(const QString &path)
{
    return remembered(m_videos, path, &PackItem::probeVideoSize);
}

} // namespace quorvel
