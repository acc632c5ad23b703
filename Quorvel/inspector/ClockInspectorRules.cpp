/*
 * Translates between stored clock values and what the pop-ups and the preview show. presetRow()
 * decides whether a format is a preset, and presetRows() builds on its answer, so the list and the
 * selected row agree.
 */
#include "Quorvel/inspector/ClockInspectorRules.h"

#include "Quorvel/pipeline/ClockFormatter.h"

namespace quorvel {

QList<ClockContent::Preset> ClockInspectorRules::presetRows(const QString &format)
{
    // A copy, so the extra row never reaches the presets themselves. With five presets and no
    // match, presetRow() gives 5, which is exactly the index the appended row takes.
    QList<ClockContent::Preset> rows = ClockContent::presets();
    if (presetRow(format) == rows.size())
        rows.append({customTitle, format});
    return rows;
}

int ClockInspectorRules::presetRow(const QString &format)
{
    const QList<ClockContent::Preset> &presets = ClockContent::presets();
    for (qsizetype i = 0; i < presets.size(); ++i)
        if (presets[i].format == format)
            return int(i);
    return int(presets.size());
}

QString ClockInspectorRules::formattedPreview(const QString &format, const std::optional<QString> &timeZoneID,
                                              const QDateTime &now, const QString &localeName)
{
    if (format.isEmpty())
        return QString();
    ClockFormatter formatter(format, timeZoneID, localeName);
    return formatter.format(now);
}

QString ClockInspectorRules::timeZoneDisplayName(const QString &identifier)
{
    // Only the first and last pieces are used, so a middle one is dropped, and underscores become
    // spaces in the last piece alone. A single piece is shown whole.
    const QStringList pieces = identifier.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const auto spaced = [](QString text) { return text.replace(QLatin1Char('_'), QLatin1Char(' ')); };
    if (pieces.size() >= 2)
        return spaced(pieces.last()) + QStringLiteral(" (") + pieces.first() + QLatin1Char(')');
    return spaced(identifier);
}

QString ClockInspectorRules::zoneTag(const std::optional<QString> &timeZoneID)
{
    return timeZoneID.value_or(QString());
}

// Undoes zoneTag(): an absent zone becomes the empty tag and comes back as absent, while any other
// id returns unchanged.
std::optional<QString> ClockInspectorRules::zoneFromTag(const QString &tag)
{
    if (tag.isEmpty())
        return std::nullopt;
    return tag;
}

} // namespace quorvel
