/*
 * Turns an OBS scene collection, a JSON file, into a PackScan whose scenes share one 16:9 canvas.
 * OBSReader::read first settles the names and order of the scenes, Canvases tells which canvas
 * each is on, and readScenes makes their items in one pass. Sizes the collection doesn't state are
 * guessed from that pass, so a second one may follow when items depended on a size. Both passes
 * share the plan and the probe cache, but each starts its own reader with fresh notes and budget.
 * At the end place brings the items into the shared canvas.
 */
#include "Quorvel/importer/OBSReader.h"

#include "Quorvel/importer/CancellationToken.h"
#include "Quorvel/importer/FileIndex.h"
#include "Quorvel/importer/ImportLimits.h"
#include "Quorvel/importer/OBSCollectionReader.h"
#include "Quorvel/importer/PackFileBytes.h"
#include "Quorvel/importer/PackJSON.h"
#include "Quorvel/importer/PackNames.h"
#include "Quorvel/importer/PackProbeCache.h"
#include "Quorvel/importer/PackReadBudget.h"
#include "Quorvel/importer/StreamlabsReader.h"
#include "Quorvel/model/ImportError.h"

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

// The uuid libobs gives its main canvas in every collection.
const QLatin1String mainCanvasUUID("6c69626f-6273-4c00-9d88-c5136d61696e");

// A canvas size as a collection may state it: both sides finite and between
// 16 and 16,384 pixels.
std::optional<QSizeF> saneSize(const QJsonObject &object, const char *width, const char *height)
{
    const auto w = jsonDouble(object.value(key(width))), h = jsonDouble(object.value(key(height)));
    // Each range test is negated as a whole, so a NaN, which fails both comparisons, is refused as
    // well.
    if (!w || !h || !(*w >= 16 && *w <= 16'384) || !(*h >= 16 && *h <= 16'384))
        return std::nullopt;
    return QSizeF(*w, *h);
}

// Which canvas each scene belongs to: "" for the main one, else the uuid of
// a second canvas (OBS 32's "canvases"), with its size when the collection
// states it (OBS itself does not).
class Canvases {
public:
    // Lists the second canvases and their stated sizes first, since the start scenes can add a
    // uuid to the main canvas only when it isn't among those listed.
    Canvases(const QJsonObject &collection, const OBSCollectionReader &reader)
    {
        m_main.insert(mainCanvasUUID);
        QSet<QString> listed;
        for (const QJsonObject &entry :
             jsonObjectList(collection.value(key("canvases"))).value_or(QList<QJsonObject>())) {
            const QJsonObject info = entry.value(key("info")).toObject();
            const QString uuid = jsonString(entry.value(key("uuid")), jsonString(info.value(key("uuid"))));
            if (uuid.isEmpty())
                continue;
            listed.insert(uuid);
            for (const QJsonObject &part : {entry, info}) {
                // A later insert replaces an earlier one, so info wins over the entry and the base
                // size over the plain one: width and height of 1080 × 1920 beside a base size of
                // 720 × 1280 give 720 × 1280.
                for (const auto &[width, height] : {std::pair{"width", "height"}, {"base_width", "base_height"}}) {
                    if (const auto size = saneSize(part, width, height))
                        m_sizes.insert(uuid, *size);
                }
            }
        }
        // The scenes OBS shows on start are on the main canvas.
        for (const char *current : {"current_scene", "current_program_scene"}) {
            if (const auto scene = reader.sourceNamed(jsonString(collection.value(key(current))))) {
                const QString uuid = jsonString(scene->value(key("canvas_uuid")));
                // A canvas listed in "canvases" stays a second one even when a start scene is on
                // it; an unlisted uuid becomes one more name for the main canvas.
                if (!uuid.isEmpty() && !listed.contains(uuid))
                    m_main.insert(uuid);
            }
        }
    }

    // A uuid that "canvases" doesn't list still comes back as a second canvas, unless the
    // constructor counted it as the main one.
    QString of(const QJsonObject &scene) const
    {
        const QString uuid = jsonString(scene.value(key("canvas_uuid")));
        return m_main.contains(uuid) ? QString() : uuid;
    }

    std::optional<QSizeF> statedSize(const QString &canvas) const
    {
        const auto found = m_sizes.constFind(canvas);
        if (found == m_sizes.cend())
            return std::nullopt;
        return *found;
    }

private:
    // Holds the empty string from the start, so a scene without a canvas_uuid is on the main
    // canvas.
    QSet<QString> m_main{QString()};
    QHash<QString, QSizeF> m_sizes;
};

// A scene source to read, with its canvas.
struct SceneSource {
    QString name;
    QJsonObject source;
    QString canvas;
};

// The scenes in reading order, each an index into the distinct scene sources:
// a name listed a million times costs a million numbers, no more.
struct Planned {
    QList<SceneSource> sources;
    QList<qsizetype> order;
};

// What one pass over the scenes made.
struct Pass {
    QList<PackScene> scenes;
    // Per scene: its canvas and its mirrored items.
    QStringList canvases;
    // Kept per scene because read may still drop scenes, whose mirrored items must not be counted
    // in the final notes.
    QList<int> mirrored;
    ImportNotes notes;
    // What the budget left out, for an error that drops the notes.
    QStringList budgetLines;
    // True when a canvas size entered into the items, so that other sizes would give another
    // result.
    bool sizedByCanvas = false;
};

// Reads the planned scenes with the given canvas sizes. The lists scenes, canvases and mirrored in
// the result run in parallel, one entry for each scene that has items.
Pass readScenes(const QList<QJsonObject> &sources, const Planned &planned, const Canvases &canvases,
                const QHash<QString, QSizeF> &sizes, const FileIndex &index, PackProbeCache &probes,
                const CancellationToken *cancel)
{
    // A canvas without a size of its own is read at the main canvas's size, so sizes must hold an
    // entry for the empty key.
    const auto sizeOf = [&](const QString &canvas) { return sizes.value(canvas, sizes.value(QString())); };
    OBSCollectionReader reader(sources, index, probes, cancel,
                               [&](const QJsonObject &scene) { return sizeOf(canvases.of(scene)); });
    Pass pass;
    reader.budget.planScenes(planned.order.size());
    for (const qsizetype index : planned.order) {
        const SceneSource &scene = planned.sources[index];
        if (cancel)
            cancel->throwIfCancelled();
        if (!reader.budget.mayReadScene())
            continue;
        reader.budget.startScene();
        reader.setCanvas(sizeOf(scene.canvas));
        // The reader counts mirrored items over the whole pass; the difference is this scene's
        // share, so 3 before and 5 after give 2.
        const int mirroredBefore = reader.notes.mirrored;
        PackScene made;
        made.name = PackNames::shown(scene.name);
        // A scene without items is skipped before any of the three lists grows, which keeps their
        // indexes matched, and it isn't reported to the budget as made.
        made.items = reader.items(scene.source, QTransform(), 0);
        if (made.items.isEmpty())
            continue;
        reader.budget.sceneMade();
        pass.scenes << std::move(made);
        pass.canvases << scene.canvas;
        pass.mirrored << reader.notes.mirrored - mirroredBefore;
    }
    pass.notes = reader.notes;
    pass.budgetLines = reader.budget.lines();
    pass.sizedByCanvas = reader.sizedByCanvas();
    return pass;
}

// Serves as the key under which the notes count such scenes and as the text of the error line, so
// both uses must take it from here.
const QString &unsizedCanvasNote()
{
    static const QString text
        = QStringLiteral("scene(s) of a second canvas left out – the collection doesn't say how large that canvas is");
    return text;
}

// Scales a scene's items about the origin and moves them.
void place(PackScene &scene, double factor, QPointF offset)
{
    for (PackItem &item : scene.items) {
        // The centre is scaled before the offset is added, so the offset is in the units of the
        // target canvas.
        item.center = item.center * factor + offset;
        item.size *= factor;
        // Font size and stroke width are lengths of their own, apart from the item's size, and
        // would keep their old scale without this.
        if (auto *text = std::get_if<PackItem::Text>(&item.kind)) {
            text->content.style.fontSize *= factor;
            text->content.style.stroke.width *= factor;
        }
    }
}

} // namespace

// Throws ImportError when the file can't be read as a collection or when no scene is left at the
// end. A set cancel token stops it between scenes.
PackScan OBSReader::read(const QString &path, const FileIndex &index, const CancellationToken *cancel)
{
    const QFileInfo info(path);
    const QString notACollection = QStringLiteral("“%1” isn't an OBS scene collection.").arg(info.fileName());
    QJsonObject collection;
    {
        // The limit passed is the largest size accepted, so a file of exactly
        // maxSceneCollectionBytes is already refused.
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
    // Checked before the sources are looked at, so that such a collection gets its own message
    // instead of the general one.
    if (StreamlabsReader::isDesktopCollection(collection))
        throw ImportError(StreamlabsReader::desktopCollectionMessage());
    const auto sceneSources = jsonObjectList(collection.value(key("sources")));
    if (!sceneSources)
        throw ImportError(notACollection);
    // Groups join the sources so that the readers can look them up too; the search for unlisted
    // scenes below goes through the plain sources alone.
    const QList<QJsonObject> sources
        = *sceneSources + jsonObjectList(collection.value(key("groups"))).value_or(QList<QJsonObject>());

    // Names from scene_order come first and keep their repeats; scenes it doesn't mention follow
    // once each, in source order. With A, B, A listed and scenes B and C among the sources, the
    // order is A, B, A, C.
    QStringList order;
    QSet<QString> listed;
    for (const QJsonObject &entry :
         jsonObjectList(collection.value(key("scene_order"))).value_or(QList<QJsonObject>())) {
        if (const QJsonValue name = entry.value(key("name")); name.isString()) {
            order << name.toString();
            listed.insert(name.toString());
        }
    }
    for (const QJsonObject &source : *sceneSources) {
        const QJsonValue name = source.value(key("name"));
        if (source.value(key("id")).toString() == QLatin1String("scene") && name.isString()
            && !listed.contains(name.toString())) {
            order << name.toString();
            listed.insert(name.toString());
        }
    }

    PackProbeCache probes;
    // Used to find sources by name, never to read items, so it gets no function for canvas sizes.
    const OBSCollectionReader lookUp(sources, index, probes, cancel, {});
    const Canvases canvases(collection, lookUp);
    Planned planned;
    QHash<QString, qsizetype> planIndex;
    // Each name that leads to a scene is looked up once and then reused by index: A, B, A gives
    // the sources A, B and the order 0, 1, 0. Names without a source, or whose source isn't a
    // scene, drop out.
    for (const QString &name : std::as_const(order)) {
        auto known = planIndex.constFind(name);
        if (known == planIndex.cend()) {
            const auto source = lookUp.sourceNamed(name);
            if (!source || source->value(key("id")).toString() != QLatin1String("scene"))
                continue;
            planned.sources << SceneSource{name, *source, canvases.of(*source)};
            known = planIndex.insert(name, planned.sources.size() - 1);
        }
        planned.order << *known;
    }

    // Canvas sizes as the collection states them; the others are guessed
    // from a first reading and, when nested scenes depended on them, the
    // scenes are read once more.
    QHash<QString, QSizeF> sizes;
    // The canvases whose size comes from the collection; a guess must not replace these.
    QSet<QString> stated;
    const std::optional<QSizeF> resolution = saneSize(collection.value(key("resolution")).toObject(), "x", "y");
    // The main canvas needs a size for the first pass. 1920 × 1080 stands in when none is stated,
    // and as it isn't marked as stated, a guess may replace it.
    sizes.insert(QString(), resolution.value_or(QSizeF(1920, 1080)));
    if (resolution)
        stated.insert(QString());
    for (const SceneSource &scene : std::as_const(planned.sources)) {
        if (scene.canvas.isEmpty() || sizes.contains(scene.canvas))
            continue;
        if (const auto size = canvases.statedSize(scene.canvas)) {
            sizes.insert(scene.canvas, *size);
            stated.insert(scene.canvas);
        }
    }
    Pass pass = readScenes(sources, planned, canvases, sizes, index, probes, cancel);

    // One entry per canvas that has scenes in the first pass: its stated size, else the guess,
    // which is empty when none could be made.
    QHash<QString, std::optional<QSizeF>> guessed;
    QHash<QString, QList<PackScene>> byCanvas;
    for (qsizetype i = 0; i < pass.scenes.size(); ++i)
        byCanvas[pass.canvases[i]] << pass.scenes[i];
    for (auto it = byCanvas.cbegin(); it != byCanvas.cend(); ++it) {
        if (stated.contains(it.key()))
            guessed.insert(it.key(), sizes.value(it.key()));
        else if (it.key().isEmpty())
            guessed.insert(it.key(), guessCanvas(it.value()));
        else
            guessed.insert(it.key(), guessSecondCanvas(it.value()));
    }
    // Starts from the sizes already used, so a failed guess leaves the main canvas at its earlier
    // size.
    QHash<QString, QSizeF> better = sizes;
    for (auto it = guessed.cbegin(); it != guessed.cend(); ++it) {
        if (*it)
            better.insert(it.key(), **it);
    }
    // The new pass replaces the first one whole, with its notes and budget lines, so nothing is
    // counted twice. The guesses aren't made again from it.
    if (pass.sizedByCanvas && better != sizes)
        pass = readScenes(sources, planned, canvases, better, index, probes, cancel);

    // Second canvases fitted into the main one; everything centred in the
    // 16:9 canvas that holds the main one.
    const QSizeF main = better.value(QString());
    // The narrower direction is widened to 16:9. A main canvas of 2560 × 1080 gets a box of 2560 ×
    // 1440 and a margin of 180 above and below; 1080 × 1920 gets a box about 3413 wide and a
    // margin at the sides.
    const double boxWidth = std::max(main.width(), main.height() * 16 / 9);
    const QSizeF box(boxWidth, boxWidth * 9 / 16);
    const QPointF margin((box.width() - main.width()) / 2, (box.height() - main.height()) / 2);
    PackScan scan;
    scan.format = PackScan::Format::obs;
    scan.name = PackNames::shown(info.completeBaseName());
    scan.canvas = box;
    ImportNotes notes = pass.notes;
    notes.mirrored = 0;
    QStringList leftOut = pass.budgetLines;
    for (qsizetype i = 0; i < pass.scenes.size(); ++i) {
        PackScene scene = pass.scenes[i];
        const QString &canvas = pass.canvases[i];
        if (!canvas.isEmpty()) {
            const std::optional<QSizeF> own = guessed.value(canvas);
            if (!own) {
                notes.count(unsizedCanvasNote());
                continue;
            }
            // The smaller ratio makes the whole second canvas fit. For 1080 × 1920 in 1920 × 1080
            // it is 0.5625: the canvas becomes 607.5 wide and moves 656.25 to the right, so its
            // centre (540, 960) lands on (960, 540).
            const double factor = std::min(main.width() / own->width(), main.height() / own->height());
            place(scene, factor,
                  QPointF((main.width() - own->width() * factor) / 2, (main.height() - own->height() * factor) / 2));
        }
        // Comes after the fitting, which works in the main canvas's coordinates; the margin then
        // shifts main and second scenes alike.
        place(scene, 1, margin);
        notes.mirrored += pass.mirrored[i];
        scan.scenes << std::move(scene);
    }
    // The error carries no notes, so the count of scenes without a canvas size joins the budget
    // lines as a reason for the empty result.
    if (scan.scenes.isEmpty()) {
        if (const int unsized = notes.counts.value(unsizedCanvasNote()))
            leftOut << QStringLiteral("%1 × %2").arg(QString::number(unsized), unsizedCanvasNote());
        throw ImportError(PackReadBudget::explained(
            QStringLiteral("No scenes with images, videos or text were found in “%1”.").arg(info.fileName()), leftOut));
    }
    scan.notes = notes.lines();
    return scan;
}

} // namespace quorvel
