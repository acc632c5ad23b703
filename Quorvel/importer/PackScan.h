#pragma once

#include "Quorvel/importer/ExtractionBudget.h"
#include "Quorvel/importer/PackScene.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

class CancellationToken;
struct PackReaders;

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

    // Reads what the user chose: a pack folder; a .zip or ".overlay" archive,
    // unpacked into a new "QuorvelImport-<UUID>" folder in the temporary
    // folder; or an OBS scene collection (.json), read with an index of the
    // folder around it. Synchronous: run it on a worker thread. Throws
    // ImportError, or ImportCancelled at the next archive entry or file once
    // cancel is set; either way every folder the scan made is gone again.
    // Every archive of the pack, a ".overlay" inside a .zip included, draws
    // on one budget of these limits.
    static PackScan scan(const QString &chosen, const PackReaders &readers, const CancellationToken &cancel,
                         const ExtractionBudget::Limits &limits = {});

    // Reads a pack folder: a Streamlabs "config.json", else a ".overlay"
    // inside it (unpacked into "overlay-<UUID>", inside temporaryFolder when
    // given), else an OBS scene collection, else the loose pictures and
    // videos. The pack's font files are registered for this process before
    // the readers run, so text set in them is measured in them and keeps its
    // family. temporaryFolder is a folder the caller made for this pack; it
    // becomes the result's, and absolute paths written in the pack are then
    // refused.
    static PackScan scanFolder(const QString &folder, const QString &name,
                               const std::optional<QString> &temporaryFolder, const PackReaders &readers,
                               const CancellationToken &cancel, const ExtractionBudget::Limits &limits = {});
};

// 1280 × 720, 1920 × 1080, 2560 × 1440 and 3840 × 2160, in this order.
const QList<QSizeF> &standardCanvasSizes();

} // namespace quorvel
