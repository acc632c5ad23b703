#pragma once

#include "Quorvel/app/services/IFontCatalog.h"
#include "Quorvel/store/FontFamilyCache.h"

namespace quorvel {

// The families of Qt's font database (which reads fontconfig and the fonts
// the process registered), and the cached choices the text-style editors
// offer. Main thread, except the cached list.
class SystemFontCatalog final : public IFontCatalog {
public:
    // The alias file: the installed share/quorvel/fontconfig beside the
    // program, else the source tree's resources/fontconfig.
    explicit SystemFontCatalog(const QString &aliasFile = defaultAliasFile());

    static QString defaultAliasFile();
    // The same for a given program, before the application object exists.
    static QString aliasFileFor(const QString &programPath);

    void loadAliases() override;
    QStringList availableFamilies() const override;
    QStringList cachedFamilies() const override { return m_cache.families(); }
    void setCachedFamilies(const QStringList &families) override { m_cache.replace(families); }

    FontFamilyCache &familyCache() override { return m_cache; }

private:
    QString m_aliasFile;
    FontFamilyCache m_cache;
};

} // namespace quorvel
