#pragma once

#include "Quorvel/importer/PackItem.h"

#include <QStringList>

namespace quorvel {

struct ImportNotes;

// How much one read of a pack may walk and make (ImportLimits), with a
// counted note for everything it leaves out for that reason. Both readers
// keep one per read, so a group or scene that nests itself many times over
// ends at once with bounded memory. The items to walk are shared among the
// scenes: a scene may take what earlier scenes left, but never the half of
// its fair share that each later scene keeps, so one runaway scene stops
// alone and the others are still read.
class PackReadBudget {
public:
    explicit PackReadBudget(ImportNotes &notes) : m_notes(notes) { }

    // The number of top-level scenes the read is going to try (those past
    // ImportLimits::maxScenesPerRead do not count).
    void planScenes(qsizetype count);

    // Asked before every scene item is looked at (a group or nested scene
    // counts once, before its own items). False once the current scene has
    // walked its share: the item is then left out, and noted, without being
    // expanded.
    bool takeItem();

    // Whether another scene may be read: fewer than the most scenes made,
    // and items left to walk. A scene that may not is noted.
    bool mayReadScene();
    // Begins the layers and the share of a top-level scene.
    void startScene();
    // Asked before an item is placed in the current scene; false (noted)
    // once the scene has the most layers.
    bool takeLayer();
    // A scene that yielded items was made.
    void sceneMade() { ++m_scenes; }

    // Whether a placed item's numbers can be used: a finite centre, size and
    // rotation, and a size above 0 and within ImportLimits::maxItemExtent. An
    // item that cannot is noted and must be left out.
    bool isUsable(const PackItem &item);

    // The note lines of what this budget left out.
    QStringList lines() const;
    // An error message that ends a read (and drops its notes) with what this
    // budget left out, when it left anything out.
    QString explained(const QString &message) const { return explained(message, lines()); }
    // The message followed by the note lines of what was left out, if any.
    static QString explained(const QString &message, const QStringList &leftOut);

private:
    ImportNotes &m_notes;
    qsizetype m_planned = 1;
    qsizetype m_started = 0;
    int m_walked = 0;
    int m_sceneLimit = 0;
    int m_scenes = 0;
    int m_layers = 0;
};

} // namespace quorvel
