#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace quorvel {

// Formats instants with a Unicode date pattern ("HH:mm", "EEEE d MMMM") in a
// time zone, for clock layers and their inspector. A zone id that names no
// zone is detected and the system's own zone is used instead. Not safe to
// share between threads: each thread keeps its own formatters.
class ClockFormatter {
public:
    // `localeName` like "en_US"; empty = the user's locale from the environment.
    ClockFormatter(const QString &pattern, const std::optional<QString> &timeZoneID,
                   const QString &localeName = QString());
    ~ClockFormatter();
    ClockFormatter(const ClockFormatter &) = delete;
    ClockFormatter &operator=(const ClockFormatter &) = delete;

    // The text for `instant`; empty when the pattern cannot be used.
    QString format(const QDateTime &instant);

    bool isValid() const;
    // False when a zone id was given but names no zone.
    bool usesRequestedZone() const { return m_usesRequestedZone; }
    // The id of the zone in use.
    QString zoneID() const { return m_zoneID; }

    static bool isKnownTimeZone(const QString &id);
    // Every zone id the system knows, in its own order.
    static QStringList knownTimeZoneIDs();

private:
    struct Icu;
    std::unique_ptr<Icu> m_icu;
    bool m_usesRequestedZone = true;
    QString m_zoneID;
};

} // namespace quorvel
