#pragma once

// Stub pack readers that record what the scan handed them.

#include "Quorvel/importer/FileIndex.h"
#include "Quorvel/importer/PackReaders.h"
#include "Quorvel/importer/StreamlabsConfigError.h"
#include "Quorvel/model/ImportError.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

namespace quorvel::test {

// What the scan's stubs were asked, one line per call: "streamlabs <file>"
// for a configuration taken, "obs <file>" for a collection read; with the
// kind of folder the index looked at ("chosen", "QuorvelImport-",
// "overlay-").
class StubReaders {
public:
    QStringList calls;
    // The last index a reader was handed.
    FileIndex lastIndex;
    // Runs inside every read (to cancel, say).
    std::function<void()> duringRead;

    PackReaders readers()
    {
        PackReaders readers;
        readers.openStreamlabs = [this](const QString &config) -> PackReaders::StreamlabsRead {
            const QJsonObject object = json(config);
            // Streamlabs' own file that is no overlay it can read.
            if (const QJsonValue reason = object.value(QLatin1String("unreadable")); reason.isString())
                throw StreamlabsConfigError(reason.toString());
            if (!object.value(QLatin1String("scenes")).isObject())
                throw ImportError(QStringLiteral("This doesn't look like a Streamlabs overlay."));
            return [this, config, object](const FileIndex &index) {
                record(QStringLiteral("streamlabs"), config, index);
                if (object.contains(QLatin1String("fail")))
                    throw ImportError(QStringLiteral("No scenes were found."));
                PackScan scan;
                scan.format = PackScan::Format::streamlabs;
                scan.name = QStringLiteral("set by the reader");
                return scan;
            };
        };
        readers.readOBS = [this](const QString &collection, const FileIndex &index) {
            record(QStringLiteral("obs"), collection, index);
            if (json(collection).contains(QLatin1String("fail")))
                throw ImportError(QStringLiteral("No scenes with images, videos or text were found."));
            PackScan scan;
            scan.format = PackScan::Format::obs;
            scan.canvas = QSizeF(3840, 2160);
            scan.name = QStringLiteral("set by the reader");
            return scan;
        };
        return readers;
    }

    static QString folderKind(const QString &root)
    {
        const QString name = QFileInfo(root).fileName();
        if (name.startsWith(QLatin1String("QuorvelImport-")))
            return QStringLiteral("QuorvelImport-");
        if (name.startsWith(QLatin1String("overlay-")))
            return QStringLiteral("overlay-");
        return QStringLiteral("chosen");
    }

private:
    static QJsonObject json(const QString &path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    void record(const QString &reader, const QString &file, const FileIndex &index)
    {
        calls << QStringLiteral("%1 %2 in %3").arg(reader, QFileInfo(file).fileName(), folderKind(index.root()));
        lastIndex = index;
        if (duringRead)
            duringRead();
    }
};

} // namespace quorvel::test
