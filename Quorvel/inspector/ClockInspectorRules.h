#pragma once

#include "Quorvel/model/ClockContent.h"

#include <QDateTime>
#include <QStringList>

namespace quorvel {

// The rules of the clock inspector, apart from any widget. The preview is
// made by the renderer's own formatter, so it shows what the layer draws:
// the same patterns, zones and unknown-zone rule.
class ClockInspectorRules {
public:
    // The Preset pop-up's rows: every preset, then "Custom" tagged with the
    // format itself when no preset's format is exactly it.
    static QList<ClockContent::Preset> presetRows(const QString &format);
    // The row showing the format in presetRows(format).
    static int presetRow(const QString &format);

    // The format's text for `now` in the layer's zone; the system's own zone
    // when the id is absent or names no zone. An empty locale name is the
    // user's locale.
    static QString formattedPreview(const QString &format, const std::optional<QString> &timeZoneID,
                                    const QDateTime &now, const QString &localeName = {});

    // "Europe/London" → "London (Europe)", "America/Argentina/Buenos_Aires"
    // → "Buenos Aires (America)", "UTC" stays.
    static QString timeZoneDisplayName(const QString &identifier);
    // The Time zone pop-up's tag: the id, or the empty text for the
    // system's own zone; and back.
    static QString zoneTag(const std::optional<QString> &timeZoneID);
    static std::optional<QString> zoneFromTag(const QString &tag);

    static inline const QString timeHeader = QStringLiteral("Time & Date");
    static inline const QString timeFooter = QStringLiteral("Updates live every second.");
    static inline const QString presetTitle = QStringLiteral("Preset");
    static inline const QString presetHelp = QStringLiteral("Common time and date layouts");
    static inline const QString customTitle = QStringLiteral("Custom");
    static inline const QString formatTitle = QStringLiteral("Format");
    static inline const QString formatHelp = QStringLiteral("Type your own layout using the patterns below");
    static inline const QString previewPrefix = QStringLiteral("Preview: ");
    static inline const QString patternHelp = QStringLiteral(
        "Patterns: HH 24-hour \u00B7 h 12-hour \u00B7 mm minutes \u00B7 ss seconds \u00B7 a AM/PM \u00B7 EEEE weekday "
        "\u00B7 d day \u00B7 MMMM month \u00B7 yyyy year. Put literal text in 'single quotes'.");
    static inline const QString zoneTitle = QStringLiteral("Time zone");
    static inline const QString zoneHelp
        = QStringLiteral("Show the time somewhere else \u2013 handy for colleagues in other countries");
    static inline const QString ownZoneTitle = QStringLiteral("This Computer");
    static inline const QString textHeader = QStringLiteral("Clock Text");
    static inline const QString backgroundHeader = QStringLiteral("Clock Background");
    static inline const QString paddingTitle = QStringLiteral("Padding");
    static inline const QString paddingHelp
        = QStringLiteral("Space between the time and the edge of its background box");
};

} // namespace quorvel
