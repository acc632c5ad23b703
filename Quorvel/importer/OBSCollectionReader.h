#pragma once

#include "Quorvel/importer/ImportNotes.h"
#include "Quorvel/importer/PackItem.h"
#include "Quorvel/importer/PackReadBudget.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <functional>
#include <optional>

namespace quorvel {

class CancellationToken;
class FileIndex;
class PackProbeCache;

// One pass over the scenes of an OBS scene collection: the sources by name
// and uuid, the notes, the budget, and the items of a scene with its groups
// and nested scenes expanded. OBSReader::read runs it once, or twice when the
// canvas it then knows sizes nested scenes differently.
class OBSCollectionReader {
public:
    // The canvas size of the canvas a scene source belongs to: the size of
    // the scene where another scene nests it.
    using SceneCanvas = std::function<QSizeF(const QJsonObject &scene)>;

    // sources: the collection's sources followed by its groups; a later one
    // of the same name or uuid replaces an earlier one.
    OBSCollectionReader(const QList<QJsonObject> &sources, const FileIndex &index, PackProbeCache &probes,
                        const CancellationToken *cancel, SceneCanvas sceneCanvas);

    ImportNotes notes;
    PackReadBudget budget{notes};

    std::optional<QJsonObject> sourceNamed(const QString &name) const;

    // The canvas of the top-level scene read next: the size of its groups
    // that do not say theirs.
    void setCanvas(QSizeF canvas) { m_canvas = canvas; }
    // Whether some nested scene or group was sized by a canvas.
    bool sizedByCanvas() const { return m_sizedByCanvas; }

    // A scene's or group's items, the first lowest, under parent; hidden
    // when the container is, and left out past seven levels of nesting.
    // Throws ImportCancelled at the next item once cancel is set.
    QList<PackItem> items(const QJsonObject &container, const QTransform &parent, int depth);

private:
    struct Source {
        PackItem::Kind kind;
        QSizeF size;
    };

    std::optional<QJsonObject> sourceOf(const QJsonObject &sceneItem) const;
    // kind is the source's "id"; versioned its "versioned_id" (else the id),
    // which tells versions apart whose defaults differ.
    std::optional<Source> sourceItem(const QString &kind, const QString &versioned, const QJsonObject &settings);
    std::optional<Source> media(const QString &path, const QJsonObject &settings);
    std::optional<Source> text(const QString &kind, const QJsonObject &settings);
    std::optional<QString> resolve(const QString &path);

    QHash<QString, QJsonObject> m_byName;
    QHash<QString, QJsonObject> m_byUUID;
    const FileIndex &m_index;
    PackProbeCache &m_probes;
    const CancellationToken *m_cancel;
    SceneCanvas m_sceneCanvas;
    QSizeF m_canvas = QSizeF(1920, 1080);
    bool m_sizedByCanvas = false;
};

} // namespace quorvel
