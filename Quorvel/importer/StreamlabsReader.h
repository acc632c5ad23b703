#pragma once

#include "Quorvel/importer/PackScan.h"

#include <QJsonObject>
#include <QString>

namespace quorvel {

class CancellationToken;
class FileIndex;

// Reads a Streamlabs overlay: the folder that holds its "config.json".
class StreamlabsReader {
public:
    // Reads a "config.json" of fewer than ImportLimits::maxSceneCollectionBytes
    // bytes; throws ImportError ("This doesn't look like a Streamlabs
    // overlay.") for anything whose top level is not an object with a
    // "scenes" object, and StreamlabsConfigError for a file too large or
    // nested too deeply to read and for a Streamlabs Desktop scene
    // collection.
    static StreamlabsReader open(const QString &configPath);

    // Streamlabs Desktop's own scene collection: "scenes" and "sources" nodes
    // with a "schemaVersion", and no overlay's "slots" in its scenes.
    static bool isDesktopCollection(const QJsonObject &json);
    // Whether a .json file of fewer than ImportLimits::maxSceneCollectionBytes
    // bytes is one. Never blocks on a FIFO.
    static bool isDesktopCollectionFile(const QString &path);
    // What the user is told about one.
    static QString desktopCollectionMessage();

    // One pack scene for every scene that yields an item, on a 1920 × 1080
    // canvas; file names are tried in the configuration's folder first, then
    // through index. Synchronous: run it on a worker thread. Throws
    // ImportError when no scene yields an item, and ImportCancelled at the
    // next node once cancel is set.
    PackScan read(const FileIndex &index, const CancellationToken *cancel = nullptr) const;

    const QString &config() const { return m_config; }
    const QJsonObject &json() const { return m_json; }

private:
    StreamlabsReader(QString config, QJsonObject json) : m_config(std::move(config)), m_json(std::move(json)) { }

    QString m_config;
    QJsonObject m_json;
};

} // namespace quorvel
