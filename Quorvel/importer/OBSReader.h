#pragma once

#include "Quorvel/importer/PackScan.h"
#include "Quorvel/importer/PackScene.h"

#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <optional>

namespace quorvel {

class CancellationToken;
class FileIndex;

// Reads OBS Studio scene collections.
class OBSReader {
public:
    // The collection's scenes as pack scenes, one for every scene that yields
    // a usable item, in "scene_order" and then "sources" order; paths written
    // in it are found through index. The canvas is the collection's
    // "resolution" when it has a usable one, else guessed; nested scenes are
    // as large as their canvas. Scenes of a second canvas (OBS 32) are read
    // on their own canvas and fitted into the main one, centred, or left out
    // with a note when its size cannot be told. A canvas that is not 16:9
    // lies centred in the 16:9 canvas that holds it. Synchronous: run it on a
    // worker thread. Throws ImportError for a file that is no collection
    // (also one of ImportLimits::maxSceneCollectionBytes bytes or more, and a
    // Streamlabs Desktop collection, with its own message) or one without
    // usable scenes, and ImportCancelled at the next item once cancel is set.
    static PackScan read(const QString &path, const FileIndex &index, const CancellationToken *cancel = nullptr);

    // The picture size of a camera source: the last two numbers of its
    // "resolution", "preset" or "res" text ("1920x1080"), the first key that
    // has two above 0; else 1920 × 1080.
    static QSizeF cameraSize(const QJsonObject &settings);

    // Whether a file is an OBS scene collection: a .json file of fewer than
    // ImportLimits::maxSceneCollectionBytes bytes (checked before it is read)
    // whose top level is an object with a "sources" list and a "scene_order"
    // or "current_scene" key. Never blocks on a FIFO.
    static bool isSceneCollection(const QString &path);

    // ---- scene-item geometry
    //
    // Transforms map (x, y) to (m11·x + m21·y + dx, m12·x + m22·y + dy), and
    // A * B applies A first; canvas y grows downwards, so positive angles turn
    // clockwise on screen.

    // How a scene item places its source in the scene that holds it.
    struct ItemTransform {
        // From the cropped source's pixels (origin at the top left of what the
        // crop leaves) to the scene's coordinates.
        QTransform matrix;
        // (crop left, crop top) in source pixels.
        QPointF cropOrigin;
        // What the crop leaves of the source, in source pixels.
        QSizeF croppedSize;
        // The item's own scale turns it upside down without mirroring it
        // left to right.
        bool flipsVertically = false;
    };

    // An item's transform from its "crop_*", "pos", "scale", "rot", "align",
    // "bounds_type", "bounds" and "bounds_align" keys over a source of
    // sourceSize pixels; none when the crop leaves nothing. A negative scale
    // flips the item as OBS draws it: about its position, so that it extends
    // the other way from the alignment point; inside a bounding box it stays
    // where the box puts it.
    static std::optional<ItemTransform> transform(const QJsonObject &item, QSizeF sourceSize);

    // Where an item lands on the pack canvas.
    struct ItemGeometry {
        QPointF center;
        QSizeF size;
        // Degrees, clockwise on screen.
        double rotation = 0;
        // Pictures: the crop in source pixels, when the item shows less than
        // the whole source.
        std::optional<QRectF> crop;
        // The pack shows it mirrored. A layer cannot be: its rotation is then
        // the one that shows the picture upright and unmirrored in the place
        // the pack draws it.
        bool mirrored = false;
    };

    // The item under its parent's transform (identity at the top of a
    // scene). keepCrop is true for picture items only.
    static ItemGeometry geometry(const ItemTransform &item, const QTransform &parent, QSizeF sourceSize, bool keepCrop);

    // The canvas the pack was made for: the first unrotated item that fills
    // a standard canvas, else the smallest of 1920 × 1080, 2560 × 1440 and
    // 3840 × 2160 that holds every item with 5 % to spare, else 1920 × 1080.
    static QSizeF guessCanvas(const QList<PackScene> &scenes);
    // The canvas of scenes made for a second canvas, whose size OBS does not
    // save: the first unrotated item that fills a standard canvas of either
    // orientation (1080 × 1920 and the like), else the smallest of those but
    // 1280 × 720 and 720 × 1280 that holds every item with 5 % to spare;
    // none when none does.
    static std::optional<QSizeF> guessSecondCanvas(const QList<PackScene> &scenes);
};

} // namespace quorvel
