/*
 * Shortens a name with Qt's own middle elision, and rebuilds it as shortened stem plus extension
 * when that result would cut into the extension.
 */
#include "Quorvel/importer/sheet/FileNameElision.h"

namespace quorvel {

QString FileNameElision::elide(const QString &name, const QFontMetricsF &metrics, double width)
{
    if (metrics.horizontalAdvance(name) <= width)
        return name;
    // The last extension, when there is a short one after a name.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The 8 includes the dot: ".overlay" counts, a longer ending does not, nor does the leading
    // dot of ".profile".
    const QString extension = dot > 0 && name.size() - dot <= 8 ? name.mid(dot) : QString();

    const QString middle = metrics.elidedText(name, Qt::ElideMiddle, width);
    if (!middle.isEmpty() && middle.endsWith(extension) && middle != QStringLiteral("…"))
        return middle;

    const QString stem = name.left(name.size() - extension.size());
    const double room = width - metrics.horizontalAdvance(extension);
    // With no room for even an ellipsis, the result can be wider than width.
    const QString shortStem = room > metrics.horizontalAdvance(QStringLiteral("…"))
        ? metrics.elidedText(stem, Qt::ElideMiddle, room)
        : QString();
    return (shortStem.isEmpty() ? QStringLiteral("…") : shortStem) + extension;
}

} // namespace quorvel
