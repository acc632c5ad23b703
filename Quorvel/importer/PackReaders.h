#pragma once

#include "Quorvel/importer/FileIndex.h"
#include "Quorvel/importer/PackScan.h"

#include <QString>

#include <functional>

namespace quorvel {

class CancellationToken;

// The scene readers the pack scan hands a pack to. They run on the scan's
// worker thread, one at a time; a reader that wants to stop on cancellation
// holds the scan's token itself.
struct PackReaders {
    // Reads a Streamlabs overlay, with an index of the files it may use.
    using StreamlabsRead = std::function<PackScan(const FileIndex &index)>;

    // Checks a "config.json" and returns its reading; throws ImportError
    // ("This doesn't look like a Streamlabs overlay.") when the file is no
    // Streamlabs configuration.
    std::function<StreamlabsRead(const QString &configPath)> openStreamlabs;

    // Reads an OBS scene collection with an index of the folder around it;
    // throws ImportError.
    std::function<PackScan(const QString &collectionPath, const FileIndex &index)> readOBS;

    // The Streamlabs and OBS readers, which stop with ImportCancelled at
    // their next item once cancel is set. The token must outlive the scan.
    static PackReaders standard(const CancellationToken &cancel);
};

} // namespace quorvel
