/*
 * A font catalog held in memory: both lists are plain public fields that a test fills beforehand,
 * and setCachedFamilies replaces the cached one outright.
 */
#pragma once

#include "Quorvel/app/services/IFontCatalog.h"

namespace quorvel::testing {

// The families the test lists.
class FakeFontCatalog final : public IFontCatalog {
public:
    QStringList families;
    QStringList cached;

    QStringList availableFamilies() const override { return families; }
    QStringList cachedFamilies() const override { return cached; }
    void setCachedFamilies(const QStringList &list) override { cached = list; }
};

} // namespace quorvel::testing
