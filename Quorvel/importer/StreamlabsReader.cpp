/*
 * Turns a Streamlabs “config.json” into a PackScan in two steps: open reads and checks the file,
 * then read walks its scenes with an index of the pack's files. The walk goes down through nested
 * scenes and carries a transform along, so their items end up in the top-level scene's own list,
 * in canvas pixels. One OverlayReader holds the scene table, notes, probes and budget of a read.
 * The table has to be full before the first scene is walked, since a scene may nest one that
 * stands later in the file.
 */
#include "Quorvel/importer/StreamlabsReader.h"

#include "Quorvel/importer/CancellationToken.h"
#include "Quorvel/importer/FileIndex.h"
#include "Quorvel/importer/ImportLimits.h"
#include "Quorvel/importer/ImportNotes.h"
#include "Quorvel/importer/PackFileBytes.h"
#include "Quorvel/importer/PackJSON.h"
#include "Quorvel/importer/PackNames.h"
#include "Quorvel/importer/PackProbeCache.h"
#include "Quorvel/importer/PackReadBudget.h"
#include "Quorvel/importer/StreamlabsConfigError.h"
#include "Quorvel/model/ImportError.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvel {

namespace {

// The pack canvas, the same at every level of nesting.
constexpr double canvasWidth = 1920;
constexpr double canvasHeight = 1080;

// Wraps the pointer without copying, so the text must outlive the result; string literals do.
QLatin1String key(const char *name)
{
    return QLatin1String(name);
}

// Turns the x axis towards +y (clockwise on screen).
QTransform rotation(double degrees)
{
    const double radians = degrees * std::numbers::pi / 180;
    const double c = std::cos(radians), s = std::sin(radians);
    // QTransform takes the matrix row by row and maps row vectors: at 90 degrees (1, 0) becomes
    // (0, 1), which is down on screen.
    return QTransform(c, s, -s, c, 0, 0);
}

// Where a node puts its source: position as a fraction of the canvas, scale
// per canvas pixel (absent: 1 for an item), degrees, and source pixels
// cropped from each side.
struct Placement {
    double x = 0, y = 0;
    // Kept apart from 0 when absent, because the default depends on the use: placed takes 1,
    // nestedScene fits the nested scene's size to the canvas.
    std::optional<double> scaleX, scaleY;
    double rotation = 0;
    double left = 0, top = 0, right = 0, bottom = 0;

    explicit Placement(const QJsonObject &node)
    {
        x = jsonDouble(node.value(key("x"))).value_or(0);
        y = jsonDouble(node.value(key("y"))).value_or(0);
        scaleX = jsonDouble(node.value(key("scaleX")));
        scaleY = jsonDouble(node.value(key("scaleY")));
        rotation = jsonDouble(node.value(key("rotation"))).value_or(0);
        // Without a “crop” object this is an empty one, and all four sides fall back to 0.
        const QJsonObject crop = node.value(key("crop")).toObject();
        left = jsonDouble(crop.value(key("left"))).value_or(0);
        top = jsonDouble(crop.value(key("top"))).value_or(0);
        right = jsonDouble(crop.value(key("right"))).value_or(0);
        bottom = jsonDouble(crop.value(key("bottom"))).value_or(0);
    }
};

// The item a node makes of a source of `source` pixels, under parent; none
// when the source or what its crop leaves is empty. The cropped source's
// top-left corner lands on the node's position and the item turns about it.
std::optional<PackItem> placed(QSizeF source, const Placement &at, const QTransform &parent, bool keepCrop)
{
    const double w = source.width(), h = source.height();
    // Written as a negation so that NaN is turned away too; the cropped size is tested the same
    // way.
    if (!(w > 0) || !(h > 0))
        return std::nullopt;
    const double croppedWidth = w - at.left - at.right, croppedHeight = h - at.top - at.bottom;
    if (!(croppedWidth > 0) || !(croppedHeight > 0))
        return std::nullopt;
    // The scale is stored per canvas pixel: a scaleX of 1/1920 shows the source at its own width,
    // 1/960 at twice that.
    const double sx = at.scaleX ? *at.scaleX * canvasWidth : 1;
    const double sy = at.scaleY ? *at.scaleY * canvasHeight : 1;
    // QTransform applies the leftmost factor first: scale, turn about the corner, move to the
    // node's position, then everything the parent does. In another order the turn would also swing
    // the position around the canvas origin.
    const QTransform m = QTransform::fromScale(sx, sy) * rotation(at.rotation)
        * QTransform::fromTranslate(at.x * canvasWidth, at.y * canvasHeight) * parent;

    PackItem item;
    // The cropped source starts at (0, 0), so its middle is mapped. A 400 × 200 source at x 0.5
    // and y 0.5, unscaled and unturned, has its corner at (960, 540) and its centre at (1160,
    // 640).
    item.center = m.map(QPointF(croppedWidth / 2, croppedHeight / 2));
    // The lengths of the matrix rows are the scales along the item's own axes, parents included,
    // and the direction of the first row is its angle. Scale 2 turned by 30 degrees gives m11 =
    // 1.732 and m12 = 1: length 2, angle 30.
    item.size = QSizeF(std::hypot(m.m11(), m.m12()) * croppedWidth, std::hypot(m.m21(), m.m22()) * croppedHeight);
    item.rotation = std::atan2(m.m12(), m.m11()) * 180 / std::numbers::pi;
    // The crop stays in source pixels, while size and centre above already describe only the part
    // that is left.
    if (keepCrop && at.left + at.top + at.right + at.bottom > 0)
        item.crop = QRectF(at.left, at.top, croppedWidth, croppedHeight);
    return item;
}

// The state of one read: the scene table, the notes, the probes and the
// budget.
class OverlayReader {
public:
    OverlayReader(const QString &folder, const FileIndex &index, const CancellationToken *cancel)
        : m_folder(folder), m_index(index), m_cancel(cancel)
    { }

    ImportNotes notes;
    // Shares the notes above, so what the budget refuses and what the walk leaves out are counted
    // in one place.
    PackReadBudget budget{notes};
    // Top-level scenes by their “sceneId”, filled by StreamlabsReader::read and looked up by
    // nestedScene.
    QHash<QString, QJsonObject> scenes;

    // A scene's items in node order, a nested scene's standing at its node.
    QList<PackItem> items(const QJsonObject &scene, const QTransform &parent, int depth)
    {
        QList<PackItem> result;
        // Ends scenes that nest each other in a circle: the top-level scene has depth 0, so at
        // most seven levels of nesting below it are walked.
        if (depth >= 8)
            return result;
        const auto nodes = jsonObjectList(scene.value(key("slots")).toObject().value(key("items")));
        if (!nodes)
            return result;
        for (const QJsonObject &node : *nodes) {
            if (m_cancel)
                m_cancel->throwIfCancelled();
            // Goes on instead of stopping, so that each remaining node of the list is counted in
            // the note.
            if (!budget.takeItem())
                continue;
            // A node without a type counts as an item. Other types are skipped here but have
            // already used up one item of the budget.
            if (jsonString(node.value(key("sceneNodeType")), QStringLiteral("item")) != QLatin1String("item"))
                continue;
            const QJsonValue contentValue = node.value(key("content"));
            if (!contentValue.isObject())
                continue;
            const QJsonObject content = contentValue.toObject();
            const QString nodeType = jsonString(content.value(key("nodeType")));
            const QString name = PackNames::shown(jsonString(node.value(key("name")), QStringLiteral("Layer")));
            const bool visible = jsonBool(node.value(key("visible"))).value_or(true);
            const QJsonValue filters = node.value(key("filters"));
            // Only noted: the item itself is still imported, without its filters.
            if (filters.isArray() && !filters.toArray().isEmpty())
                notes.count(QStringLiteral("filter(s) ignored (effects like chroma key or masks)"));
            const Placement at(node);

            if (nodeType == QLatin1String("SceneSourceNode")) {
                // The nested scene takes no layer itself; its items have each taken theirs from
                // the same top-level scene's count.
                result += nestedScene(content, at, parent, depth, visible);
                continue;
            }
            const auto made = nodeItem(nodeType, content, name);
            if (!made)
                continue;
            // Only a picture keeps its crop rectangle; for other kinds the crop just shapes size
            // and centre.
            const bool isPicture = std::holds_alternative<PackItem::Image>(made->first);
            auto item = placed(made->second, at, parent, isPicture);
            if (!item)
                continue;
            item->name = name;
            item->kind = made->first;
            item->visible = visible;
            // isUsable is asked first, so an item with impossible numbers does not use up a layer.
            if (budget.isUsable(*item) && budget.takeLayer())
                result << *item;
        }
        return result;
    }

private:
    using Made = std::pair<PackItem::Kind, QSizeF>;

    // Gives the item's kind with its source size in pixels, before crop and scale, which placed
    // then applies. Node types without a counterpart here only add to a note and give nothing.
    std::optional<Made> nodeItem(const QString &nodeType, const QJsonObject &content, const QString &name)
    {
        if (nodeType == QLatin1String("ImageNode")) {
            const auto file = findFile(content, name);
            if (!file)
                return std::nullopt;
            const auto size = m_probes.imageSize(*file);
            if (!size)
                return std::nullopt;
            return Made{PackItem::Image{*file}, *size};
        }
        if (nodeType == QLatin1String("VideoNode")) {
            const auto file = findFile(content, name);
            if (!file)
                return std::nullopt;
            const auto size = m_probes.videoSize(*file);
            // Counted for each node that uses the video, although the file itself is probed only
            // once.
            if (!size) {
                notes.count(QStringLiteral("video(s) Quorvel couldn't read"));
                return std::nullopt;
            }
            const QJsonObject settings = content.value(key("settings")).toObject();
            return Made{PackItem::Video{*file, jsonBool(settings.value(key("looping"))).value_or(false)}, *size};
        }
        if (nodeType == QLatin1String("TextNode")) {
            const PackItem::TextItem text
                = PackItem::textContent(content.value(key("settings")).toObject(), QStringLiteral("text_gdiplus"));
            if (!notes.keepsText(text))
                return std::nullopt;
            // The text's own size serves as the source size, so position, scale and crop work as
            // they do for a picture.
            return Made{PackItem::Text{text.content}, text.size};
        }
        if (nodeType == QLatin1String("WebcamNode"))
            return Made{PackItem::Camera{}, sourceSize(content)};
        if (nodeType == QLatin1String("WidgetNode") || nodeType == QLatin1String("SmartBrowserNode"))
            notes.count(QStringLiteral("alert, chat or other widget(s) – these need a live web page, so they're left "
                                       "out"));
        else if (nodeType == QLatin1String("StreamlabelNode"))
            notes.count(QStringLiteral("stream label(s) (live follower or tip counts)"));
        else if (nodeType == QLatin1String("GameCaptureNode"))
            notes.count(QStringLiteral("game capture(s) – not needed on a webcam"));
        else if (nodeType == QLatin1String("IconLibraryNode"))
            notes.count(QStringLiteral("icon library item(s)"));
        else
            notes.countDetail(QStringLiteral("unsupported item(s)"), nodeType);
        return std::nullopt;
    }

    // "width" × "height" of a webcam or nested scene, 1920 × 1080 by default.
    static QSizeF sourceSize(const QJsonObject &content)
    {
        // A size of 0 written in the node is passed on; for a webcam, placed then makes no item.
        return QSizeF(jsonDouble(content.value(key("width"))).value_or(canvasWidth),
                      jsonDouble(content.value(key("height"))).value_or(canvasHeight));
    }

    // Calls items again with the node's placement folded into the transform, so the nested items
    // come back already in canvas pixels.
    QList<PackItem> nestedScene(const QJsonObject &content, const Placement &at, const QTransform &parent, int depth,
                                bool visible)
    {
        const QJsonValue id = content.value(key("sceneId"));
        const auto scene = id.isString() ? scenes.constFind(id.toString()) : scenes.cend();
        // An id that is no string or names no known scene yields no items.
        if (scene == scenes.cend())
            return {};
        const QSizeF size = sourceSize(content);
        // The nested items are laid out on the full canvas, so a missing scale fits that canvas
        // into the scene's size: a width of 960 gives 960 / 1920 = 0.5. A scaleX of 1/1920 at that
        // width gives 0.5 as well.
        const double sx = at.scaleX ? *at.scaleX * size.width() : size.width() / canvasWidth;
        const double sy = at.scaleY ? *at.scaleY * size.height() : size.height() / canvasHeight;
        // Only the left and top crops count: they move the nested items,
        // which are not clipped.
        const QTransform placement = QTransform::fromTranslate(-at.left, -at.top) * QTransform::fromScale(sx, sy)
            * rotation(at.rotation) * QTransform::fromTranslate(at.x * canvasWidth, at.y * canvasHeight) * parent;
        QList<PackItem> nested = items(*scene, placement, depth + 1);
        // A hidden scene hides everything in it; a visible one leaves each item's own setting
        // alone.
        if (!visible) {
            for (PackItem &item : nested)
                item.visible = false;
        }
        return nested;
    }

    // The file of a picture or video node: its "filename" inside the
    // configuration's folder (never outside it), else through the index;
    // what is not found goes among the missing files.
    std::optional<QString> findFile(const QJsonObject &content, const QString &layerName)
    {
        const QString filename = jsonString(content.value(key("filename")));
        if (!filename.isEmpty()) {
            if (auto file = FileIndex::containedFile(m_folder, filename))
                return file;
            if (auto file = m_index.resolve(filename))
                return file;
        }
        // A node without a file name is listed by its layer name, so the entry still says
        // something.
        notes.missing.insert(filename.isEmpty() ? layerName : filename);
        return std::nullopt;
    }

    QString m_folder;
    // Held by reference, so the index must outlive this reader.
    const FileIndex &m_index;
    // May be null; the read then cannot be cancelled.
    const CancellationToken *m_cancel;
    PackProbeCache m_probes;
};

} // namespace

// The kind of error matters to the scan: for an .overlay the user chose, StreamlabsConfigError
// ends the scan with its message, while a plain ImportError from here lets it look for other
// content.
StreamlabsReader StreamlabsReader::open(const QString &configPath)
{
    const ImportError notAnOverlay(QStringLiteral("This doesn't look like a Streamlabs overlay."));
    const PackFileBytes file = PackFileBytes::read(configPath, ImportLimits::maxSceneCollectionBytes - 1);
    if (file.status == PackFileBytes::Status::tooLarge)
        throw StreamlabsConfigError(QStringLiteral("This Streamlabs overlay's “config.json” is too large to read: "
                                                   "Quorvel reads overlay settings of up to 50 MB."));
    if (!file.isRead())
        throw notAnOverlay;
    // Qt's parser refuses deep nesting instead of running out of stack.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.bytes, &error);
    // Tested before the general parse error, which would otherwise hide the reason behind the
    // plain message.
    if (error.error == QJsonParseError::DeepNesting)
        throw StreamlabsConfigError(
            QStringLiteral("This Streamlabs overlay's “config.json” is nested too deeply to read."));
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw notAnOverlay;
    QJsonObject json = document.object();
    // Has to come before the next check, which a desktop collection would pass because it has a
    // “scenes” object too.
    if (isDesktopCollection(json))
        throw StreamlabsConfigError(desktopCollectionMessage());
    if (!json.value(key("scenes")).isObject())
        throw notAnOverlay;
    return StreamlabsReader(configPath, std::move(json));
}

// Needs three signs together: “scenes” and “sources” as objects, a schema version at the top or
// inside either, and no scene with “slots”.
bool StreamlabsReader::isDesktopCollection(const QJsonObject &json)
{
    const QJsonValue scenes = json.value(key("scenes")), sources = json.value(key("sources"));
    if (!scenes.isObject() || !sources.isObject())
        return false;
    const QLatin1String version("schemaVersion");
    if (!json.contains(version) && !scenes.toObject().contains(version) && !sources.toObject().contains(version))
        return false;
    // An overlay keeps each scene's items in "slots".
    const QJsonArray items = scenes.toObject().value(key("items")).toArray();
    // Also true for an empty list, so a desktop collection without scenes is still recognized.
    return std::none_of(items.cbegin(), items.cend(), [](const QJsonValue &scene) {
        return scene.toObject().value(QLatin1String("slots")).isObject();
    });
}

// Lets the scan explain a folder without usable media; a file that cannot be read simply counts as
// no collection.
bool StreamlabsReader::isDesktopCollectionFile(const QString &path)
{
    const PackFileBytes file = PackFileBytes::read(path, ImportLimits::maxSceneCollectionBytes - 1);
    if (!file.isRead())
        return false;
    // A failed parse gives a null document, which is no object, so the error needs no look of its
    // own.
    const QJsonDocument document = QJsonDocument::fromJson(file.bytes);
    return document.isObject() && isDesktopCollection(document.object());
}

QString StreamlabsReader::desktopCollectionMessage()
{
    return QStringLiteral("This is a Streamlabs Desktop scene collection. Quorvel imports Streamlabs .overlay files; "
                          "export the theme as an overlay file first.");
}

// Keeps nothing between calls: every read starts with a fresh OverlayReader, and so with an unused
// budget.
PackScan StreamlabsReader::read(const FileIndex &index, const CancellationToken *cancel) const
{
    const QString folder = QFileInfo(m_config).absolutePath();
    OverlayReader reader(folder, index, cancel);
    // A missing list is treated as an empty one and ends in the error at the bottom.
    const QList<QJsonObject> scenes
        = jsonObjectList(m_json.value(key("scenes")).toObject().value(key("items"))).value_or(QList<QJsonObject>());
    for (const QJsonObject &scene : scenes) {
        // A later scene of the same id replaces an earlier one.
        if (const QJsonValue id = scene.value(key("sceneId")); id.isString())
            reader.scenes.insert(id.toString(), scene);
    }

    PackScan scan;
    scan.format = PackScan::Format::streamlabs;
    scan.name = PackNames::shown(QFileInfo(folder).fileName());
    // Must precede the first startScene, which divides the items by this number.
    reader.budget.planScenes(scenes.size());
    for (const QJsonObject &scene : scenes) {
        if (cancel)
            cancel->throwIfCancelled();
        // Goes on so that every scene past the limit is counted in the note.
        if (!reader.budget.mayReadScene())
            continue;
        // Resets the layer count and sets how far this scene may walk, so it has to come before
        // items.
        reader.budget.startScene();
        PackScene made;
        made.name = PackNames::shown(jsonString(scene.value(key("name")), QStringLiteral("Scene")));
        made.items = reader.items(scene, QTransform(), 0);
        // An empty scene does not count towards the most scenes, but the items walked in it stay
        // spent.
        if (made.items.isEmpty())
            continue;
        reader.budget.sceneMade();
        scan.scenes << std::move(made);
    }
    scan.canvas = QSizeF(canvasWidth, canvasHeight);
    // Taken after the last scene, when the walk has counted everything.
    scan.notes = reader.notes.lines();
    // Throwing drops the scan together with its notes, so the message itself has to tell what the
    // budget left out; that may be why no scene remained.
    if (scan.scenes.isEmpty())
        throw ImportError(reader.budget.explained(
            QStringLiteral("No scenes with images, videos or text were found in this Streamlabs overlay.")));
    return scan;
}

} // namespace quorvel
