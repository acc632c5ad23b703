#pragma once

#include "Quorvel/importer/PackItem.h"

namespace quorvel {

struct ImportNotes;

// How much one read of a pack may walk and make (ImportLimits), with a
// counted note for everything it leaves out for that reason. Both readers
// keep one per read, so a group or scene that nests itself many times over
// ends at once with bounded memory.
class PackReadBudget {
public:
    explicit PackReadBudget(ImportNotes &notes) : m_notes(notes) { }

    // Asked before every scene item is looked at (a group or nested scene
    // counts once, before its own items). False once the read has walked its
    // share: the item is then left out, and noted, without being expanded.
    bool takeItem();

    // Whether another scene may be read: fewer than the most scenes made,
    // and items left to walk. A scene that may not is noted.
    bool mayReadScene();
    // Begins the layers of a top-level scene.
    void startScene();
    // Asked before an item is placed in the current scene; false (noted)
    // once the scene has the most layers.
    bool takeLayer();
    // A scene that yielded items was made.
    void sceneMade() { ++m_scenes; }

    // Whether a placed item's numbers can be used: a finite centre, size and
    // rotation, and a size within ImportLimits::maxItemExtent. An item that
    // cannot is noted and must be left out.
    bool isUsable(const PackItem &item);

private:
    ImportNotes &m_notes;
    int m_walked = 0;
    int m_scenes = 0;
    int m_layers = 0;
};

} // namespace quorvel
