/*
 * Turns instants into text with ICU. The constructor does the fallible work once, building the
 * formatter from pattern and locale and settling the zone; format then only converts, and returns
 * empty text if the pattern failed. knownZone decides what counts as a real zone for both the
 * constructor and isKnownTimeZone.
 */
#include "Quorvel/pipeline/ClockFormatter.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/strenum.h>
#include <unicode/timezone.h>
#include <unicode/ucal.h>
#include <unicode/unistr.h>

namespace quorvel {

namespace {

icu::UnicodeString toIcu(const QString &text)
{
    // Both sides hold UTF-16, so the length is in code units and no conversion is needed; the
    // constructor copies them.
    return icu::UnicodeString(reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// ICU hands back a zone for any id; one it does not know comes back as the
// "unknown" zone, which behaves as GMT.
std::unique_ptr<icu::TimeZone> knownZone(const QString &id)
{
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(toIcu(id)));
    if (!zone)
        return nullptr;
    icu::UnicodeString resolved;
    zone->getID(resolved);
    if (resolved == icu::UnicodeString(UCAL_UNKNOWN_ZONE_ID))
        return nullptr;
    return zone;
}

} // namespace

struct ClockFormatter::Icu {
    std::unique_ptr<icu::SimpleDateFormat> format;
};

ClockFormatter::ClockFormatter(const QString &pattern, const std::optional<QString> &timeZoneID,
                               const QString &localeName)
    : m_icu(std::make_unique<Icu>())
{
    const icu::Locale locale
        = localeName.isEmpty() ? icu::Locale::getDefault() : icu::Locale(localeName.toUtf8().constData());
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(toIcu(pattern), locale, status);
    std::unique_ptr<icu::TimeZone> zone;
    // With no zone asked for, m_usesRequestedZone keeps its initial true; it turns false only when
    // an id was given and names no zone.
    if (timeZoneID) {
        zone = knownZone(*timeZoneID);
        m_usesRequestedZone = zone != nullptr;
    }
    if (!zone)
        zone.reset(icu::TimeZone::createDefault());
    icu::UnicodeString id;
    zone->getID(id);
    m_zoneID = fromIcu(id);
    if (U_SUCCESS(status)) {
        // adoptTimeZone takes ownership, hence the release; the id had to be read before it.
        format->adoptTimeZone(zone.release());
        m_icu->format = std::move(format);
    }
}

ClockFormatter::~ClockFormatter() = default;

bool ClockFormatter::isValid() const
{
    return m_icu->format != nullptr;
}

QString ClockFormatter::format(const QDateTime &instant)
{
    if (!m_icu->format || !instant.isValid())
        return QString();
    icu::UnicodeString text;
    // Milliseconds since 1970 in UTC, so the QDateTime's own zone plays no part: 3600000 with
    // "HH:mm" in a zone one hour ahead gives 02:00.
    m_icu->format->format(UDate(instant.toMSecsSinceEpoch()), text);
    return fromIcu(text);
}

bool ClockFormatter::isKnownTimeZone(const QString &id)
{
    return knownZone(id) != nullptr;
}

QStringList ClockFormatter::knownTimeZoneIDs()
{
    QStringList ids;
    UErrorCode status = U_ZERO_ERROR;
    // Zones of places, each once under its canonical id, without aliases.
    std::unique_ptr<icu::StringEnumeration> all(
        icu::TimeZone::createTimeZoneIDEnumeration(UCAL_ZONE_TYPE_CANONICAL_LOCATION, nullptr, nullptr, status));
    if (!all || U_FAILURE(status))
        return ids;
    while (const icu::UnicodeString *id = all->snext(status)) {
        if (U_FAILURE(status))
            break;
        ids.append(fromIcu(*id));
    }
    return ids;
}

} // namespace quorvel
