#include "Quorvel/importer/PackNames.h"

namespace quorvel::PackNames {

namespace {

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// LRE, RLE, PDF, LRO, RLO and LRI, RLI, FSI, PDI.
bool isDirectionOverride(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString shown(const QString &name)
{
    QString result;
    result.reserve(name.size());
    for (const QChar c : name) {
        if (isDirectionOverride(c.unicode()))
            continue;
        result += isControl(c.unicode()) ? QChar(u' ') : c;
    }
    return result;
}

QString shortened(const QString &name, qsizetype length)
{
    QString result = shown(name);
    if (result.size() <= length || length < 1)
        return result;
    qsizetype keep = length - 1;
    if (keep > 0 && result[keep - 1].isHighSurrogate())
        --keep; // a character is not split in half
    result.truncate(keep);
    return result + QChar(u'…');
}

} // namespace quorvel::PackNames
