/*
 * Turns the name stored for an archive entry into a list of relative path parts, or rejects it
 * whole.
 */
#include "Quorvel/importer/ZipEntryName.h"

#include "Quorvel/importer/ImportLimits.h"

namespace quorvel {

std::optional<ZipEntryName> ZipEntryName::clean(const QString &stored)
{
    QString path = stored;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    for (const QChar c : std::as_const(path)) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return std::nullopt;
    }

    ZipEntryName name;
    // Read before the split, which drops the empty part after the last slash: "a/b/" gives a and b
    // with isFolder true.
    name.isFolder = path.endsWith(QLatin1Char('/'));
    qsizetype bytes = 0;
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // Dropped, not resolved: "a/../b" becomes a, b and not b alone.
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            continue;
        if (part.startsWith(QLatin1String("._")))
            return std::nullopt;
        const qsizetype length = part.toUtf8().size();
        if (length > ImportLimits::maxNameComponentBytes)
            return std::nullopt;
        // Each part but the first adds one byte for its slash: "ab/cd" counts 2, then 3, 5 in all.
        bytes += length + (name.components.isEmpty() ? 0 : 1);
        if (bytes > ImportLimits::maxPathBytes)
            return std::nullopt;
        name.components << part;
    }
    if (name.components.isEmpty() || name.components.first() == QLatin1String("__MACOSX"))
        return std::nullopt;
    return name;
}

} // namespace quorvel
