#pragma once

#include <QSet>
#include <QSizeF>
#include <QString>
#include <QUuid>

namespace quorvel {

// What the import sheet asks an import run to bring in, and how.
struct ImportOptions {
    // Ids of the chosen scenes (OBS and Streamlabs packs).
    QSet<QUuid> sceneIDs;
    // Paths of the chosen loose files, entries of the scan's looseFiles.
    QSet<QString> fileURLs;
    // The pack canvas the scenes were made for, in pack pixels.
    QSizeF canvas = QSizeF(1920, 1080);
    // Scale each scene until its webcam box fills the picture.
    bool fillWithWebcam = true;
    // Loose files as layers of one template rather than a template each.
    bool combineFiles = false;

    bool operator==(const ImportOptions &) const = default;
};

} // namespace quorvel
