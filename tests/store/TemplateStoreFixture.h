/*
 * Test classes derive from the fixture, call makeFolders() before makeStore() and removeFolders()
 * at the end. The stores read their time from a counter in the fixture, so a test moves the clock
 * by changing that number.
 */
#pragma once

// A store in a folder of its own for each test, and the files and layers the
// store tests hand it.

#include "Quorvel/store/TemplateStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace quorvel::testing {

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failure here leaves only this helper; the calling test goes on, already marked as failed.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline Layer imageLayer(const std::optional<QString> &asset)
{
    ImageContent image;
    image.assetID = asset;
    return Layer(QStringLiteral("Picture"), image, LayerFrame{0, 0, 10, 10});
}

inline Layer videoLayer(const QString &asset)
{
    VideoContent video;
    video.assetID = asset;
    return Layer(QStringLiteral("Video"), video, LayerFrame{0, 0, 10, 10});
}

class TemplateStoreFixture {
protected:
    std::unique_ptr<QTemporaryDir> m_temp;
    QString m_base;
    QString m_resources;
    qint64 m_seconds = 1700000000;
    std::unique_ptr<TemplateStore> makeStore()
    {
        // The clock refers back to the fixture, which must outlive the store. Two stores made one
        // after the other share the same folders, as after a restart.
        return std::make_unique<TemplateStore>(m_base, m_resources, [this] { return m_seconds; });
    }

    void makeFolders()
    {
        m_temp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_temp->isValid());
        // Only the path is set; unlike the resources folder, this one is not created here.
        m_base = m_temp->filePath(QStringLiteral("data/Quorvel"));
        m_resources = m_temp->filePath(QStringLiteral("resources"));
        QDir().mkpath(m_resources);
        m_seconds = 1700000000;
    }

    void removeFolders() { m_temp.reset(); }
};

} // namespace quorvel::testing
