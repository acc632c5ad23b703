#include "Quorvel/importer/OBSReader.h"

#include "Quorvel/importer/ImportLimits.h"
#include "Quorvel/importer/PackFileBytes.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace quorvel {

bool OBSReader::isSceneCollection(const QString &path)
{
    if (QFileInfo(path).suffix().toLower() != QLatin1String("json"))
        return false;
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

} // namespace quorvel
