#pragma once

#include "Quorvel/importer/PackScene.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// The neutral description of one overlay pack, made before anything is
// copied or converted.
struct PackScan {
    enum class Format { obs, streamlabs, files };

    Format format = Format::files;
    // The chosen folder's name, or the chosen file's name without extension.
    QString name;
    // In the order the reader found them; empty for loose files.
    QList<PackScene> scenes;
    // Loose files only: picture and video files, sorted by path.
    QStringList looseFiles;
    // Font files of the scanned folder, in index order.
    QStringList fonts;
    // The pack canvas in pack pixels.
    QSizeF canvas = QSizeF(1920, 1080);
    QStringList notes;
    // A folder the scan made for this pack, to delete once it is let go.
    std::optional<QString> temporaryFolder;

    bool operator==(const PackScan &) const = default;
};

// 1280 × 720, 1920 × 1080, 2560 × 1440 and 3840 × 2160, in this order.
const QList<QSizeF> &standardCanvasSizes();

} // namespace quorvel
