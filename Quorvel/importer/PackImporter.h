#pragma once

#include "Quorvel/model/LayerContent.h"

#include <QHash>
#include <QImage>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

class PackAssetStore;

// Turns a scanned pack's items into template content in the store.
class PackImporter {
public:
    // The content made for one picture or video, and its size in pixels.
    struct Media {
        LayerContent content;
        QSizeF size;

        bool operator==(const Media &) const = default;
    };

    // What one import run has brought into the store so far. A file used by
    // many items (the same frame in every scene) is imported once per crop,
    // and a file that failed is not tried again.
    struct MediaState {
        // Media key ("<path>|<crop>") → what was made for it.
        QHash<QString, Media> cache;
        // Media keys whose import failed.
        QSet<QString> failed;
        // WebM and Matroska videos converted.
        int converted = 0;
        // Every asset the run wrote, in order; each is held in the store
        // until the run hands its templates over or removes them.
        QStringList written;
    };

    explicit PackImporter(PackAssetStore &store) : m_store(store) { }

    // Brings one picture or video of the pack into the store: a video
    // (by its extension) through the store's video import; a still picture
    // with a crop as a new PNG of the cropped part; anything else through the
    // store's picture import. Never throws an ImportError: a failure becomes
    // one line of problems and gives nothing. loop is the video's own flag
    // (a cached video is given back with it).
    std::optional<Media> importMedia(const QString &path, const std::optional<QRectF> &crop, bool loop,
                                     QStringList &problems, MediaState &media);

    // The media key: the path, "|" and the crop's x, y, width and height.
    static QString mediaKey(const QString &path, const std::optional<QRectF> &crop);

    // The pixels of a still picture inside a crop: the crop turned outwards
    // to whole pixels and cut to the picture. None for an animated or
    // undecodable picture, a crop that is not finite, or one that leaves
    // nothing.
    static std::optional<QImage> croppedPicture(const QString &path, const QRectF &crop);

private:
    // Takes a new asset into the run's keeping.
    void keep(const QString &assetID, MediaState &media);
    void discard(const QString &assetID, MediaState &media);

    PackAssetStore &m_store;
};

} // namespace quorvel
