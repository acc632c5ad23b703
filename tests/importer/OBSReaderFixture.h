#pragma once

// The pack folder the OBS reader tests read their collections from.

#include "Quorvel/importer/CancellationToken.h"
#include "Quorvel/importer/FileIndex.h"
#include "Quorvel/importer/OBSReader.h"
#include "Quorvel/model/ImportError.h"
#include "tests/importer/PackBuilders.h"
#include "tests/importer/PackFixtures.h"
#include "tests/store/TestPictures.h"

#include <QTemporaryDir>
#include <QTest>

namespace quorvel::test {

class OBSReaderFixture {
protected:
    static QByteArray png(int width, int height)
    {
        return testpictures::encoded(testpictures::solid(QSize(width, height), Qt::darkCyan), "PNG");
    }

    static QSizeF textSize(const QJsonObject &settings, const QString &kind)
    {
        return PackItem::textContent(settings, kind).size;
    }

    QTemporaryDir m_dir;

    QString packFolder() const { return m_dir.filePath("pack"); }

    // Writes the collection into the pack folder and reads it with the
    // folder's index, as a collection chosen directly is read.
    QStringList read(const QByteArray &collection, const CancellationToken *cancel = nullptr)
    {
        const QString path = packFolder() + "/scenes.json";
        if (!writeFileAt(path, collection))
            return {"could not write"};
        try {
            return outcome(OBSReader::read(path, FileIndex(packFolder(), FileIndex::AbsolutePaths::allowed), cancel));
        } catch (const ImportError &error) {
            return {"error: " + error.message()};
        }
    }

    // A picture, a logo, a file that is none and a video in the pack, and a
    // picture beside it.
    void writePack()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(writeFiles(packFolder(),
                           {{"pic.png", png(200, 100)},
                            {"logo.png", png(400, 200)},
                            {"broken.png", "not a picture"},
                            {"clip.webm", mediaFixture("opaque.webm")}}));
        // Beside the pack, never inside it.
        QVERIFY(writeFileAt(m_dir.filePath("secret.png"), png(10, 10)));
    }
};

} // namespace quorvel::test
