/*
 * Flattens the items of an OBS scene into pack items placed in the top scene's coordinates. The
 * constructor indexes the sources; items then looks up the source of each scene item and either
 * calls itself for a nested scene or group, with the transforms combined, or has sourceItem find
 * the content and size that the geometry is worked out from. Notes, budget and the sized-by-canvas
 * flag keep adding up over all calls on one reader. setCanvas has to come before items, or groups
 * without a size of their own take the canvas set earlier.
 */
#include "Quorvel/importer/OBSCollectionReader.h"

#include "Quorvel/importer/CancellationToken.h"
#include "Quorvel/importer/FileIndex.h"
#include "Quorvel/importer/OBSReader.h"
#include "Quorvel/importer/PackJSON.h"
#include "Quorvel/importer/PackNames.h"
#include "Quorvel/importer/PackProbeCache.h"
#include "Quorvel/store/FileExtensions.h"

#include <QFileInfo>
#include <QJsonArray>

namespace quorvel {

namespace {

// QLatin1String keeps the pointer without copying the characters, so name must outlive the result;
// the calls here pass literals.
QLatin1String key(const char *name)
{
    return QLatin1String(name);
}

bool isOneOf(const QString &kind, std::initializer_list<const char *> kinds)
{
    for (const char *candidate : kinds) {
        if (kind == QLatin1String(candidate))
            return true;
    }
    return false;
}

} // namespace

// index, probes and the token behind cancel are kept by reference or pointer and must outlive the
// reader. A source whose name or uuid is not a string is simply absent from that table.
OBSCollectionReader::OBSCollectionReader(const QList<QJsonObject> &sources, const FileIndex &index,
                                         PackProbeCache &probes, const CancellationToken *cancel,
                                         SceneCanvas sceneCanvas)
    : m_index(index), m_probes(probes), m_cancel(cancel), m_sceneCanvas(std::move(sceneCanvas))
{
    for (const QJsonObject &source : sources) {
        if (const QJsonValue name = source.value(key("name")); name.isString())
            m_byName.insert(name.toString(), source);
        if (const QJsonValue uuid = source.value(key("uuid")); uuid.isString())
            m_byUUID.insert(uuid.toString(), source);
    }
}

std::optional<QJsonObject> OBSCollectionReader::sourceNamed(const QString &name) const
{
    const auto found = m_byName.constFind(name);
    if (found == m_byName.cend())
        return std::nullopt;
    return *found;
}

QList<PackItem> OBSCollectionReader::items(const QJsonObject &container, const QTransform &parent, int depth)
{
    QList<PackItem> result;
    // Ends the recursion when scenes contain each other, as with A in B in A. Started at depth 0,
    // containers at depths 0 to 7 are read and one at depth 8 gives nothing.
    if (depth > 7)
        return result;
    const QJsonObject settings = container.value(key("settings")).toObject();
    const auto sceneItems = jsonObjectList(settings.value(key("items")));
    if (!sceneItems)
        return result;
    for (const QJsonObject &sceneItem : *sceneItems) {
        if (m_cancel)
            m_cancel->throwIfCancelled();
        // Copies of a group's items that OBS writes into the scene holding
        // the group for its older versions, and skips itself.
        if (jsonBool(sceneItem.value(key("group_item_backup"))).value_or(false))
            continue;
        // Asked before the source is looked up, so items that yield nothing count as well. The
        // depth limit alone would not bound the work: a nested scene is expanded anew wherever it
        // is placed, and ten placements on each of seven levels already make ten million items.
        if (!budget.takeItem())
            continue;
        const auto source = sourceOf(sceneItem);
        if (!source)
            continue;
        const QString kind = jsonString(source->value(key("id")));
        const QString versioned = jsonString(source->value(key("versioned_id")), kind);
        const QJsonObject sourceSettings = source->value(key("settings")).toObject();
        const QString name = PackNames::shown(
            jsonString(sceneItem.value(key("name")), jsonString(source->value(key("name")), QStringLiteral("Layer"))));
        const bool visible = jsonBool(sceneItem.value(key("visible"))).value_or(true);
        // Counted before the kind is known, so also for an item that is left out further down.
        if (!source->value(key("filters")).toArray().isEmpty())
            notes.count(QStringLiteral("filter(s) ignored (OBS effects like chroma key or masks)"));

        if (kind == QLatin1String("scene") || kind == QLatin1String("group")) {
            // A scene is as large as its canvas; a group says its size, or
            // takes that of the canvas it lies on.
            std::optional<QSizeF> size;
            if (kind == QLatin1String("group")) {
                const auto cx = jsonDouble(sourceSettings.value(key("cx")));
                const auto cy = jsonDouble(sourceSettings.value(key("cy")));
                // Both sides must be above 0: a group with "cx" 800 and "cy" 0 takes the canvas
                // size instead.
                if (cx && cy && *cx > 0 && *cy > 0)
                    size = QSizeF(*cx, *cy);
            }
            if (!size) {
                size = kind == QLatin1String("group") ? m_canvas : m_sceneCanvas(*source);
                // Raised only where a canvas decided the size. A group that states 800 × 600 has
                // that size whatever the canvas, so it does not raise the flag itself.
                m_sizedByCanvas = true;
            }
            const auto transform = OBSReader::transform(sceneItem, *size);
            if (!transform)
                continue;
            // The container's own placement applies first, then its parent's: with no scaling or
            // rotation, an item at x 10 in a group at x 100 lands at x 110.
            QList<PackItem> nested = items(*source, transform->matrix * parent, depth + 1);
            // Flags only ever change to hidden here, so an item hidden inside a visible group
            // stays hidden.
            if (!visible) {
                for (PackItem &item : nested)
                    item.visible = false;
            }
            // Appended at the container's own place in the list, which keeps the nested items
            // above the siblings before it and below those after it.
            result += nested;
            continue;
        }

        const auto made = sourceItem(kind, versioned, sourceSettings);
        if (!made)
            continue;
        const auto transform = OBSReader::transform(sceneItem, made->size);
        if (!transform)
            continue;
        const bool isPicture = std::holds_alternative<PackItem::Image>(made->kind);
        const OBSReader::ItemGeometry geometry = OBSReader::geometry(*transform, parent, made->size, isPicture);
        PackItem item;
        item.name = name;
        item.kind = made->kind;
        item.center = geometry.center;
        item.size = geometry.size;
        item.rotation = geometry.rotation;
        item.crop = geometry.crop;
        item.visible = visible;
        // The order matters: an item that is not usable must not take a layer from the budget.
        // Mirroring is noted only for items that are kept.
        if (budget.isUsable(item) && budget.takeLayer()) {
            result << item;
            if (geometry.mirrored)
                ++notes.mirrored;
        }
    }
    return result;
}

std::optional<QJsonObject> OBSCollectionReader::sourceOf(const QJsonObject &sceneItem) const
{
    // A string "source_uuid" that names a source wins; else the "name".
    if (const QJsonValue uuid = sceneItem.value(key("source_uuid")); uuid.isString()) {
        if (const auto found = m_byUUID.constFind(uuid.toString()); found != m_byUUID.cend())
            return *found;
    }
    if (const QJsonValue name = sceneItem.value(key("name")); name.isString())
        return sourceNamed(name.toString());
    return std::nullopt;
}

std::optional<OBSCollectionReader::Source>
OBSCollectionReader::sourceItem(const QString &kind, const QString &versioned, const QJsonObject &settings)
{
    if (kind == QLatin1String("image_source")) {
        const auto file = resolve(jsonString(settings.value(key("file"))));
        if (!file)
            return std::nullopt;
        const auto size = m_probes.imageSize(*file);
        if (!size) {
            // The file was found but gave no picture size; it is listed among the missing ones
            // under the name it was found by.
            notes.missing.insert(QFileInfo(*file).fileName());
            return std::nullopt;
        }
        return Source{PackItem::Image{*file}, *size};
    }
    if (kind == QLatin1String("slideshow") || kind == QLatin1String("slideshow_v2")) {
        const QJsonArray files = settings.value(key("files")).toArray();
        if (files.isEmpty())
            return std::nullopt;
        const auto file = resolve(jsonString(files.first().toObject().value(key("value"))));
        if (!file)
            return std::nullopt;
        const auto size = m_probes.imageSize(*file);
        if (!size)
            return std::nullopt;
        // Counted only once there is a picture to show, so a slideshow that yields nothing is not
        // reported as imported.
        notes.count(QStringLiteral("slideshow(s) imported as their first picture"));
        return Source{PackItem::Image{*file}, *size};
    }
    if (kind == QLatin1String("ffmpeg_source"))
        return media(jsonString(settings.value(key("local_file"))), settings);
    if (kind == QLatin1String("vlc_source")) {
        const QJsonArray playlist = settings.value(key("playlist")).toArray();
        // An empty playlist becomes an empty path, which resolve turns down without listing a
        // missing file.
        return media(playlist.isEmpty() ? QString() : jsonString(playlist.first().toObject().value(key("value"))),
                     settings);
    }
    if (kind.startsWith(QLatin1String("text_")))
        return text(kind, settings);
    if (kind.startsWith(QLatin1String("color_source"))) {
        // OBS's defaults differ by version: the first was a 400 × 400 white
        // square, the third is light grey.
        const bool first = versioned == QLatin1String("color_source");
        // Versions other than the first two, later ones included, get the third's defaults:
        // "color_source_v3" without settings gives 1920 × 1080 in 0xFFD1D1D1, "color_source_v2"
        // the same size in white. Without a "versioned_id" the id stands in, so a plain
        // "color_source" counts as the first.
        const bool grey = !first && versioned != QLatin1String("color_source_v2");
        const double width = jsonDouble(settings.value(key("width"))).value_or(first ? 400 : 1920);
        const double height = jsonDouble(settings.value(key("height"))).value_or(first ? 400 : 1080);
        const std::uint32_t colour = jsonUInt32(settings.value(key("color"))).value_or(grey ? 0xFFD1D1D1 : 0xFFFFFFFF);
        return Source{PackItem::Color{PackItem::abgrColor(colour)}, QSizeF(width, height)};
    }
    // Only the picture size is taken from the settings; the device chosen in OBS is not carried
    // over.
    if (isOneOf(kind,
                {"av_capture_input", "av_capture_input_v2", "macos-avcapture", "macos-avcapture-fast", "dshow_input",
                 "v4l2_input", "pipewire-camera-source"}))
        return Source{PackItem::Camera{}, OBSReader::cameraSize(settings)};
    if (kind == QLatin1String("browser_source")) {
        notes.count(QStringLiteral("web page source(s) such as alerts or chat – these need a live web page, so "
                                   "they're left out"));
        return std::nullopt;
    }
    if (isOneOf(kind,
                {"game_capture", "window_capture", "monitor_capture", "display_capture", "screen_capture",
                 "screen_capture_kit", "xcomposite_input", "xshm_input"})) {
        notes.count(QStringLiteral("screen or game capture(s) – not needed on a webcam"));
        return std::nullopt;
    }
    // Left out without a note, unlike the captures above.
    if (isOneOf(kind,
                {"syphon-input", "wasapi_input_capture", "wasapi_output_capture", "coreaudio_input_capture",
                 "coreaudio_output_capture", "pulse_input_capture", "pulse_output_capture", "sck_audio_capture"}))
        return std::nullopt;
    // Reached by kinds that no branch above knows; the id goes along as the note's detail.
    notes.countDetail(QStringLiteral("unsupported source(s)"), kind);
    return std::nullopt;
}

std::optional<OBSCollectionReader::Source> OBSCollectionReader::media(const QString &path, const QJsonObject &settings)
{
    const auto file = resolve(path);
    if (!file)
        return std::nullopt;
    // The extension only decides what is tried first: a file that the picture probe cannot measure
    // still gets its chance as a video.
    if (imageExtensions().contains(QFileInfo(*file).suffix().toLower())) {
        if (const auto size = m_probes.imageSize(*file))
            return Source{PackItem::Image{*file}, *size};
    }
    const auto size = m_probes.videoSize(*file);
    if (!size) {
        notes.count(QStringLiteral("video(s) Quorvel couldn't read"));
        return std::nullopt;
    }
    // "looping" wins whenever it holds a boolean, even false: with "looping" false and "loop" true
    // the video does not loop.
    const bool loop
        = jsonBool(settings.value(key("looping"))).value_or(jsonBool(settings.value(key("loop"))).value_or(false));
    return Source{PackItem::Video{*file, loop}, *size};
}

std::optional<OBSCollectionReader::Source> OBSCollectionReader::text(const QString &kind, const QJsonObject &settings)
{
    // The size comes along with the content, as there is no file to probe for it.
    const PackItem::TextItem text = PackItem::textContent(settings, kind);
    if (!notes.keepsText(text))
        return std::nullopt;
    return Source{PackItem::Text{text.content}, text.size};
}

std::optional<QString> OBSCollectionReader::resolve(const QString &path)
{
    // A path written in the collection: the file it names, or its last part
    // among the missing files.
    if (path.isEmpty())
        return std::nullopt;
    if (auto file = m_index.resolve(path))
        return file;
    // Windows paths are split at backslashes on every platform, so "C:\Pics\logo.png" is listed as
    // "logo.png". A path of nothing but slashes has no parts and is listed as written.
    QString written = path;
    written.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = written.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    notes.missing.insert(parts.isEmpty() ? path : parts.last());
    return std::nullopt;
}

} // namespace quorvel
