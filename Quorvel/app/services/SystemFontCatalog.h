#pragma once

#include "Quorvel/app/services/IFontCatalog.h"

namespace quorvel {

// The families of Qt's font database (which reads fontconfig and the fonts
// the process registered). Main thread.
class SystemFontCatalog final : public IFontCatalog {
public:
    QStringList availableFamilies() const override;
    QStringList cachedFamilies() const override { return m_cached; }
    void setCachedFamilies(const QStringList &families) override { m_cached = families; }

private:
    QStringList m_cached;
};

} // namespace quorvel
