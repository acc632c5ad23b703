#pragma once

#include <QHash>
#include <QSizeF>
#include <QString>

#include <optional>

namespace quorvel {

// The size probes of one read, each file asked once: a file many items use
// (or many items fail on) is opened once per read.
class PackProbeCache {
public:
    // PackItem::probeImageSize and PackItem::probeVideoSize, remembered by
    // path, failures included.
    std::optional<QSizeF> imageSize(const QString &path);
    std::optional<QSizeF> videoSize(const QString &path);

private:
    QHash<QString, std::optional<QSizeF>> m_images;
    QHash<QString, std::optional<QSizeF>> m_videos;
};

} // namespace quorvel
