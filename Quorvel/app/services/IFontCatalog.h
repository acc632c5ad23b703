#pragma once

#include <QStringList>

namespace quorvel {

// The font families the process can use, and the list the text-style editors
// offer (computed at start-up, after the store's fonts are registered).
class IFontCatalog {
public:
    virtual ~IFontCatalog() = default;

    // The families as the system lists them now.
    virtual QStringList availableFamilies() const = 0;
    virtual QStringList cachedFamilies() const = 0;
    virtual void setCachedFamilies(const QStringList &families) = 0;
};

} // namespace quorvel
