#pragma once

#include "Quorvel/importer/PackItem.h"

#include <QList>
#include <QUuid>

namespace quorvel {

struct PackScene {
    // New for every scene a reader makes; the import sheet selects by it.
    QUuid id = QUuid::createUuid();
    QString name;
    QList<PackItem> items;

    // "5 layers · 2 videos · webcam"
    QString summary() const;

    bool operator==(const PackScene &) const = default;
};

} // namespace quorvel
