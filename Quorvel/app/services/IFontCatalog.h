#pragma once

#include <QStringList>

namespace quorvel {

class FontFamilyCache;

// The font families the process can use, and the list the text-style editors
// offer (computed at start-up, after the store's fonts are registered).
class IFontCatalog {
public:
    virtual ~IFontCatalog() = default;

    // Reads the shipped aliases (families the built-in templates name, mapped
    // to free ones of the same kind) into the process's font configuration;
    // a missing file is logged, and named families still fall back.
    virtual void loadAliases() = 0;
    // The families as the system lists them now.
    virtual QStringList availableFamilies() const = 0;
    // The list the text-style editors offer; any thread.
    virtual QStringList cachedFamilies() const = 0;
    virtual void setCachedFamilies(const QStringList &families) = 0;
    // The same list as an object: text editors follow its familiesChanged,
    // and a pack import that installs fonts refreshes it.
    virtual FontFamilyCache &familyCache() = 0;
};

} // namespace quorvel
