/*
 * Recognises OBS scene collections by their content and reads a camera's picture size from its
 * settings text. isSceneCollection goes from cheap to costly, with the extension first, then a
 * read with a size limit, then the parse. Every failure on the way simply means false.
 */
#include "Quorvel/importer/OBSReader.h"

#include "Quorvel/importer/ImportLimits.h"
#include "Quorvel/importer/PackFileBytes.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace quorvel {

bool OBSReader::isSceneCollection(const QString &path)
{
    if (QFileInfo(path).suffix().toLower() != QLatin1String("json"))
        return false;
    // One less, because a file of exactly the maximum is already too large.
    const PackFileBytes file = PackFileBytes::read(path, ImportLimits::maxSceneCollectionBytes - 1);
    if (!file.isRead())
        return false;
    // Qt's parser refuses deep nesting instead of running out of stack.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject collection = document.object();
    if (!collection.value(QLatin1String("sources")).isArray())
        return false;
    return collection.contains(QLatin1String("scene_order")) || collection.contains(QLatin1String("current_scene"));
}

QSizeF OBSReader::cameraSize(const QJsonObject &settings)
{
    for (const char *name : {"resolution", "preset", "res"}) {
        const QJsonValue value = settings.value(QLatin1String(name));
        if (!value.isString())
            continue;
        const QString text = value.toString();
        QList<double> numbers;
        qsizetype start = -1;
        // Runs one step past the end so that a number closing the text is finished too:
        // "1920x1080" gives 1920 at the "x" and 1080 at i = 9.
        for (qsizetype i = 0; i <= text.size(); ++i) {
            const bool number = i < text.size() && text[i].isNumber();
            if (number && start < 0)
                start = i;
            if (!number && start >= 0) {
                bool ok = false;
                const double parsed = text.mid(start, i - start).toDouble(&ok);
                if (ok && std::isfinite(parsed))
                    numbers << parsed;
                start = -1;
            }
        }
        // Numbers in front are passed over: "Cam 2 1280x720" gives 2, 1280 and 720, hence 1280 ×
        // 720.
        if (numbers.size() >= 2 && numbers[numbers.size() - 2] > 0 && numbers.last() > 0)
            return QSizeF(numbers[numbers.size() - 2], numbers.last());
    }
    return QSizeF(1920, 1080);
}

} // namespace quorvel
