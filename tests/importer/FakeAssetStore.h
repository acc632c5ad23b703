#pragma once

// A template store in memory for the media import's tests: it records every
// call, and pictures are read from their files the way the real store would.

#include "Quorvel/importer/PackAssetStore.h"
#include "Quorvel/model/ImportError.h"

#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QSet>
#include <QStringList>

#include <functional>

namespace quorvel::test {

class FakeAssetStore final : public PackAssetStore {
public:
    QStringList calls;
    // Asset id → the picture written or imported for it.
    QHash<QString, QImage> pictures;
    QHash<QString, int> held;
    QSet<QString> removed;
    // Writing PNG assets fails with this message when set.
    QString writeFailure;
    // Font files (by name) that install; every other one fails.
    QSet<QString> installableFonts;
    // Runs inside every video import, with its cancel check (to cancel, or to
    // fail as a store would).
    std::function<void(const CancelCheck &cancelled)> duringVideo;
    // Runs inside every picture import (to fail as a full disk would).
    std::function<void(const QString &path)> duringImage;
    // Sizes of videos by file name; 64 × 48 for any other.
    QHash<QString, QSize> videoSizes;

    QString importImage(const QString &path) override
    {
        calls << QStringLiteral("importImage ") + QFileInfo(path).fileName();
        if (duringImage)
            duringImage(path);
        QImageReader reader(path);
        if (!reader.canRead())
            throw ImportError(QStringLiteral("The file “%1” couldn't be opened because it isn't a picture that "
                                             "Quorvel can read.")
                                  .arg(QFileInfo(path).fileName()));
        const QString id
            = QStringLiteral("IMG-%1.%2").arg(QString::number(++m_count), QFileInfo(path).suffix().toLower());
        // A file named "undecodable" copies but never decodes, like a PNG whose
        // data is broken after its header.
        pictures.insert(id, path.contains(QLatin1String("undecodable")) ? QImage() : reader.read());
        return id;
    }

    ImportedVideo importVideo(const QString &path, const CancelCheck &cancelled) override
    {
        calls << QStringLiteral("importVideo ") + QFileInfo(path).fileName();
        if (duringVideo)
            duringVideo(cancelled);
        if (!QFileInfo(path).isFile())
            throw ImportError(QStringLiteral("“%1” couldn't be read.").arg(QFileInfo(path).fileName()));
        return ImportedVideo{QStringLiteral("VID-%1.mov").arg(++m_count),
                             videoSizes.value(QFileInfo(path).fileName(), QSize(64, 48))};
    }

    QString newAssetID(const QString &extension) override
    {
        return QStringLiteral("NEW-%1.%2").arg(QString::number(++m_count), extension);
    }

    void writePNG(const QImage &image, const QString &assetID) override
    {
        calls << QStringLiteral("writePNG %1×%2").arg(image.width()).arg(image.height());
        if (!writeFailure.isEmpty())
            throw ImportError(writeFailure);
        pictures.insert(assetID, image);
    }

    QImage image(const QString &assetID) override { return pictures.value(assetID); }

    void holdAsset(const QString &assetID) override { ++held[assetID]; }
    void releaseAsset(const QString &assetID) override
    {
        if (--held[assetID] == 0)
            held.remove(assetID);
    }
    void removeAsset(const QString &assetID) override
    {
        removed.insert(assetID);
        pictures.remove(assetID);
    }

    bool installFont(const QString &path) override
    {
        calls << QStringLiteral("installFont ") + QFileInfo(path).fileName();
        return installableFonts.contains(QFileInfo(path).fileName());
    }

private:
    int m_count = 0;
};

} // namespace quorvel::test
