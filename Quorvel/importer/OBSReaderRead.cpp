#include "Quorvel/importer/OBSReader.h"

#include "Quorvel/importer/CancellationToken.h"
#include "Quorvel/importer/FileIndex.h"
#include "Quorvel/importer/ImportLimits.h"
#include "Quorvel/importer/ImportNotes.h"
#include "Quorvel/importer/PackFileBytes.h"
#include "Quorvel/importer/PackJSON.h"
#include "Quorvel/importer/PackProbeCache.h"
#include "Quorvel/importer/PackReadBudget.h"
#include "Quorvel/model/ImportError.h"
#include "Quorvel/store/FileExtensions.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <cmath>

namespace quorvel {

namespace {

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

// What a source shows and its size before the item's transform.
struct Source {
    PackItem::Kind kind;
    QSizeF size;
};

// The state of one read: sources by name and uuid, the notes, the probes
// and the budget.
class CollectionReader {
public:
    CollectionReader(const QList<QJsonObject> &sources, const FileIndex &index, const CancellationToken *cancel)
        : m_index(index), m_cancel(cancel)
    {
        for (const QJsonObject &source : sources) {
            if (const QJsonValue name = source.value(key("name")); name.isString())
                m_byName.insert(name.toString(), source);
            if (const QJsonValue uuid = source.value(key("uuid")); uuid.isString())
                m_byUUID.insert(uuid.toString(), source);
        }
    }

    ImportNotes notes;
    PackReadBudget budget{notes};

    std::optional<QJsonObject> sourceNamed(const QString &name) const
    {
        const auto found = m_byName.constFind(name);
        if (found == m_byName.cend())
            return std::nullopt;
        return *found;
    }

    // A scene's or group's items, the first lowest, under parent.
    QList<PackItem> items(const QJsonObject &container, const QTransform &parent, int depth)
    {
        QList<PackItem> result;
        if (depth > 7)
            return result;
        const QJsonObject settings = container.value(key("settings")).toObject();
        const auto sceneItems = jsonObjectList(settings.value(key("items")));
        if (!sceneItems)
            return result;
        for (const QJsonObject &sceneItem : *sceneItems) {
            if (m_cancel)
                m_cancel->throwIfCancelled();
            if (!budget.takeItem())
                continue;
            const auto source = sourceOf(sceneItem);
            if (!source)
                continue;
            const QString kind = jsonString(source->value(key("id")));
            const QJsonObject sourceSettings = source->value(key("settings")).toObject();
            const QString name = jsonString(sceneItem.value(key("name")),
                                            jsonString(source->value(key("name")), QStringLiteral("Layer")));
            const bool visible = jsonBool(sceneItem.value(key("visible"))).value_or(true);
            if (!source->value(key("filters")).toArray().isEmpty())
                notes.count(QStringLiteral("filter(s) ignored (OBS effects like chroma key or masks)"));

            if (kind == QLatin1String("scene") || kind == QLatin1String("group")) {
                QSizeF size(1920, 1080);
                if (kind == QLatin1String("group")) {
                    const auto cx = jsonDouble(sourceSettings.value(key("cx")));
                    const auto cy = jsonDouble(sourceSettings.value(key("cy")));
                    if (cx && cy && *cx > 0 && *cy > 0)
                        size = QSizeF(*cx, *cy);
                }
                const auto transform = OBSReader::transform(sceneItem, size);
                if (!transform)
                    continue;
                QList<PackItem> nested = items(*source, transform->matrix * parent, depth + 1);
                if (!visible) {
                    for (PackItem &item : nested)
                        item.visible = false;
                }
                result += nested;
                continue;
            }

            const auto made = sourceItem(kind, sourceSettings);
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
            if (budget.isUsable(item) && budget.takeLayer())
                result << item;
        }
        return result;
    }

private:
    // A string "source_uuid" that names a source wins; else the "name".
    std::optional<QJsonObject> sourceOf(const QJsonObject &sceneItem) const
    {
        if (const QJsonValue uuid = sceneItem.value(key("source_uuid")); uuid.isString()) {
            if (const auto found = m_byUUID.constFind(uuid.toString()); found != m_byUUID.cend())
                return *found;
        }
        if (const QJsonValue name = sceneItem.value(key("name")); name.isString())
            return sourceNamed(name.toString());
        return std::nullopt;
    }

    std::optional<Source> sourceItem(const QString &kind, const QJsonObject &settings)
    {
        if (kind == QLatin1String("image_source")) {
            const auto file = resolve(jsonString(settings.value(key("file"))));
            if (!file)
                return std::nullopt;
            const auto size = m_probes.imageSize(*file);
            if (!size) {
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
            notes.count(QStringLiteral("slideshow(s) imported as their first picture"));
            return Source{PackItem::Image{*file}, *size};
        }
        if (kind == QLatin1String("ffmpeg_source"))
            return media(jsonString(settings.value(key("local_file"))), settings);
        if (kind == QLatin1String("vlc_source")) {
            const QJsonArray playlist = settings.value(key("playlist")).toArray();
            return media(playlist.isEmpty() ? QString() : jsonString(playlist.first().toObject().value(key("value"))),
                         settings);
        }
        if (kind.startsWith(QLatin1String("text_")))
            return text(kind, settings);
        if (kind.startsWith(QLatin1String("color_source"))) {
            const double width = jsonDouble(settings.value(key("width"))).value_or(1920);
            const double height = jsonDouble(settings.value(key("height"))).value_or(1080);
            const std::uint32_t colour = jsonUInt32(settings.value(key("color"))).value_or(0xFFFFFFFF);
            return Source{PackItem::Color{PackItem::abgrColor(colour)}, QSizeF(width, height)};
        }
        if (isOneOf(kind,
                    {"av_capture_input", "av_capture_input_v2", "macos-avcapture", "macos-avcapture-fast",
                     "dshow_input", "v4l2_input"}))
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
        if (isOneOf(kind,
                    {"syphon-input", "wasapi_input_capture", "wasapi_output_capture", "coreaudio_input_capture",
                     "coreaudio_output_capture", "pulse_input_capture", "pulse_output_capture", "sck_audio_capture"}))
            return std::nullopt;
        notes.count(QStringLiteral("unsupported source(s) (%1)").arg(kind));
        return std::nullopt;
    }

    // A media source's file as a picture (by its extension, when it reads as
    // one) or a video.
    std::optional<Source> media(const QString &path, const QJsonObject &settings)
    {
        const auto file = resolve(path);
        if (!file)
            return std::nullopt;
        if (imageExtensions().contains(QFileInfo(*file).suffix().toLower())) {
            if (const auto size = m_probes.imageSize(*file))
                return Source{PackItem::Image{*file}, *size};
        }
        const auto size = m_probes.videoSize(*file);
        if (!size) {
            notes.count(QStringLiteral("video(s) Quorvel couldn't read"));
            return std::nullopt;
        }
        const bool loop
            = jsonBool(settings.value(key("looping"))).value_or(jsonBool(settings.value(key("loop"))).value_or(false));
        return Source{PackItem::Video{*file, loop}, *size};
    }

    std::optional<Source> text(const QString &kind, const QJsonObject &settings)
    {
        const PackItem::TextItem text = PackItem::textContent(settings, kind);
        if (text.unknownFont)
            notes.fonts.insert(*text.unknownFont);
        if (text.content.text.trimmed().isEmpty())
            return std::nullopt;
        if (text.shortened)
            notes.count(QStringLiteral("long text(s) shortened to 20,000 characters and 500 lines"));
        return Source{PackItem::Text{text.content}, text.size};
    }

    // A path written in the collection: the file it names, or its last part
    // among the missing files.
    std::optional<QString> resolve(const QString &path)
    {
        if (path.isEmpty())
            return std::nullopt;
        if (auto file = m_index.resolve(path))
            return file;
        QString written = path;
        written.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QStringList parts = written.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        notes.missing.insert(parts.isEmpty() ? path : parts.last());
        return std::nullopt;
    }

    QHash<QString, QJsonObject> m_byName;
    QHash<QString, QJsonObject> m_byUUID;
    const FileIndex &m_index;
    const CancellationToken *m_cancel;
    PackProbeCache m_probes;
};

} // namespace

QSizeF OBSReader::cameraSize(const QJsonObject &settings)
{
    for (const char *name : {"resolution", "preset", "res"}) {
        const QJsonValue value = settings.value(key(name));
        if (!value.isString())
            continue;
        const QString text = value.toString();
        QList<double> numbers;
        qsizetype start = -1;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            const bool number = i < text.size() && text[i].isNumber();
            if (number && start < 0)
                start = i;
            if (!number && start >= 0) {
                bool ok = false;
                const double value = text.mid(start, i - start).toDouble(&ok);
                if (ok && std::isfinite(value))
                    numbers << value;
                start = -1;
            }
        }
        if (numbers.size() >= 2 && numbers[numbers.size() - 2] > 0 && numbers.last() > 0)
            return QSizeF(numbers[numbers.size() - 2], numbers.last());
    }
    return QSizeF(1920, 1080);
}

PackScan OBSReader::read(const QString &path, const FileIndex &index, const CancellationToken *cancel)
{
    const QFileInfo info(path);
    const QString notACollection = QStringLiteral("“%1” isn't an OBS scene collection.").arg(info.fileName());
    QJsonObject collection;
    {
        const PackFileBytes file = PackFileBytes::read(path, ImportLimits::maxSceneCollectionBytes - 1);
        if (!file.isRead())
            throw ImportError(notACollection);
        // Qt's parser refuses deep nesting instead of running out of stack.
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.bytes, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            throw ImportError(notACollection);
        collection = document.object();
    }
    const auto sources = jsonObjectList(collection.value(key("sources")));
    if (!sources)
        throw ImportError(notACollection);

    CollectionReader reader(*sources + jsonObjectList(collection.value(key("groups"))).value_or(QList<QJsonObject>()),
                            index, cancel);

    QStringList order;
    QSet<QString> listed;
    for (const QJsonObject &entry :
         jsonObjectList(collection.value(key("scene_order"))).value_or(QList<QJsonObject>())) {
        if (const QJsonValue name = entry.value(key("name")); name.isString()) {
            order << name.toString();
            listed.insert(name.toString());
        }
    }
    for (const QJsonObject &source : *sources) {
        const QJsonValue name = source.value(key("name"));
        if (source.value(key("id")).toString() == QLatin1String("scene") && name.isString()
            && !listed.contains(name.toString())) {
            order << name.toString();
            listed.insert(name.toString());
        }
    }

    PackScan scan;
    scan.format = PackScan::Format::obs;
    scan.name = info.completeBaseName();
    for (const QString &name : order) {
        if (cancel)
            cancel->throwIfCancelled();
        const auto source = reader.sourceNamed(name);
        if (!source || source->value(key("id")).toString() != QLatin1String("scene"))
            continue;
        if (!reader.budget.mayReadScene())
            continue;
        reader.budget.startScene();
        PackScene scene;
        scene.name = name;
        scene.items = reader.items(*source, QTransform(), 0);
        if (scene.items.isEmpty())
            continue;
        reader.budget.sceneMade();
        scan.scenes << std::move(scene);
    }
    if (scan.scenes.isEmpty())
        throw ImportError(
            QStringLiteral("No scenes with images, videos or text were found in “%1”.").arg(info.fileName()));
    scan.canvas = guessCanvas(scan.scenes);
    scan.notes = reader.notes.lines();
    return scan;
}

} // namespace quorvel
