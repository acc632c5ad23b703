/*
 * Sums up a scene in one line: the layer count is there even at 0, videos and webcam only when the
 * scene has them.
 */
#include "Quorvel/importer/PackScene.h"

#include <QStringList>

namespace quorvel {

QString PackScene::summary() const
{
    QStringList parts;
    parts << (items.size() == 1 ? QStringLiteral("1 layer") : QStringLiteral("%1 layers").arg(items.size()));

    qsizetype videos = 0;
    bool camera = false;
    for (const PackItem &item : items) {
        videos += std::holds_alternative<PackItem::Video>(item.kind) ? 1 : 0;
        // Only whether there is a camera matters: two of them still give one “webcam”.
        camera = camera || std::holds_alternative<PackItem::Camera>(item.kind);
    }
    if (videos == 1)
        parts << QStringLiteral("1 video");
    else if (videos > 1)
        parts << QStringLiteral("%1 videos").arg(videos);
    if (camera)
        parts << QStringLiteral("webcam");
    return parts.join(QStringLiteral(" · "));
}

} // namespace quorvel
