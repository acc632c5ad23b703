#pragma once

#include "Quorvel/importer/ImportResult.h"
#include "Quorvel/importer/PackItem.h"
#include "Quorvel/model/LayerContent.h"

#include <QHash>
#include <QImage>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvel {

class CancellationToken;
class FontFamilyCache;
class PackAssetStore;
struct PackScan;

// Turns a scanned pack's items into template content in the store.
class PackImporter {
public:
    // A progress line and the fraction done, from 0 to 1.
    using Progress = std::function<void(const QString &line, double fraction)>;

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

    // fontFamilies, when given, is the font-family list the text editors
    // offer; a run that installs fonts replaces it.
    explicit PackImporter(PackAssetStore &store, FontFamilyCache *fontFamilies = nullptr)
        : m_store(store), m_fontFamilies(fontFamilies)
    { }

    // Makes templates of what the user chose: installs the pack's fonts,
    // then makes one template per chosen scene (its items mapped from a pack
    // canvas canvasWidth wide onto the 1920 × 1080 design canvas, optionally
    // enlarged so that its webcam fills the picture) or templates of the
    // chosen loose files (one each, or one of them all). Synchronous: run it
    // on a worker thread, which also calls progress. Never throws. Writes
    // nothing to the template list. Once cancel is set it stops before the
    // next font or item (or inside a video conversion) and returns no
    // templates; a cancelled run, or one stopped by an unexpected error,
    // removes every asset it wrote. Installed fonts stay.
    ImportResult run(const PackScan &scan, const QSet<QUuid> &sceneIDs, const QSet<QString> &files, bool fillWithWebcam,
                     bool combineFiles, const Progress &progress, double canvasWidth, const CancellationToken &cancel);

    // Lets the run's assets go once its templates are in the template list.
    void releaseAssets(ImportResult &result);
    // Removes the run's assets when its templates are not added after all.
    void discardAssets(ImportResult &result);

    // The items moved and scaled about the camera item so that it covers
    // the whole 1920 × 1080 picture, centred, by one factor for both axes
    // (at most ImportLimits::maxWebcamFillFactor); text grows with them.
    // Unchanged when the camera is not more than 1 wide and high.
    static QList<PackItem> fillWithWebcam(QList<PackItem> items, const PackItem &camera);

    // Brings one picture or video of the pack into the store: a video
    // (by its extension) through the store's video import; a still picture
    // with a crop as a new PNG of the cropped part; anything else through the
    // store's picture import. Never throws an ImportError: a failure becomes
    // one line of problems and gives nothing. loop is the video's own flag
    // (a cached video is given back with it).
    // A video conversion stops once cancel (when given) is set, throwing
    // ImportCancelled.
    std::optional<Media> importMedia(const QString &path, const std::optional<QRectF> &crop, bool loop,
                                     QStringList &problems, MediaState &media,
                                     const CancellationToken *cancel = nullptr);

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

    QStringList installFonts(const QStringList &fonts, const CancellationToken &cancel);
    void importScenes(const PackScan &scan, const QSet<QUuid> &sceneIDs, bool fillWithWebcam, double canvasWidth,
                      const Progress &progress, const CancellationToken &cancel, ImportResult &result,
                      MediaState &media);
    void importFiles(const PackScan &scan, const QSet<QString> &files, bool combineFiles, const Progress &progress,
                     const CancellationToken &cancel, ImportResult &result, MediaState &media);

    PackAssetStore &m_store;
    FontFamilyCache *m_fontFamilies = nullptr;
};

} // namespace quorvel
