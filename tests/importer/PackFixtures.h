#pragma once

// Pack folders and archives written by the import tests.

#include "tests/importer/ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace quorvel::test {

using Files = QMap<QString, QByteArray>;

inline bool writeFileAt(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Writes every relative path of files under folder.
inline bool writeFiles(const QString &folder, const Files &files)
{
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (!writeFileAt(folder + QLatin1Char('/') + it.key(), it.value()))
            return false;
    }
    return true;
}

// A ZIP archive of the files, DEFLATE-compressed.
inline QByteArray zipOf(const Files &files)
{
    ZipWriter zip;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        zip.entries << ZipWriter::Entry::deflated(it.key().toUtf8(), it.value());
    return zip.build();
}

inline QByteArray streamlabsConfig()
{
    return R"({"scenes":{"items":[]}})";
}

// Streamlabs Desktop's own scene collection (not an overlay).
inline QByteArray streamlabsDesktopCollection()
{
    return R"({"nodeType":"RootNode","schemaVersion":1,"sources":{"nodeType":"SourcesNode","schemaVersion":4,
               "items":[]},"scenes":{"nodeType":"ScenesNode","schemaVersion":1,"items":[{"id":"scene_1",
               "name":"Live","sceneItems":{"items":[]}}]}})";
}

inline QByteArray obsCollection()
{
    return R"({"current_scene":"Main","scene_order":[{"name":"Main"}],"sources":[]})";
}

} // namespace quorvel::test
