/*
 * Adapts the concrete template store to the interface the application model uses. It holds no
 * templates itself, so several of these over one store would show the same data.
 */
#pragma once

#include "Quorvel/app/services/ITemplateStore.h"

namespace quorvel {

class TemplateStore;

// The template store as the application model sees it.
class TemplateStoreService final : public ITemplateStore {
public:
    explicit TemplateStoreService(TemplateStore &store) : m_store(store) { }

    std::optional<QList<Template>> loadTemplates(std::optional<UnreadableTemplates> *unreadable) override;
    void saveTemplates(const QList<Template> &templates) override;
    void waitForSaves() override;
    void removeUnusedAssets(const QList<Template> &templates, const QSet<QString> &alsoKeep) override;
    void saveTemplatesThenRemoveUnusedAssets(const QList<Template> &templates, const QList<Template> &inUse,
                                             const QSet<QString> &alsoKeep) override;
    void registerInstalledFonts() override;

    // Gives the wrapped store itself, for callers that need more than the interface offers.
    TemplateStore &store() { return m_store; }

private:
    // Not owned. The store must outlive this object.
    TemplateStore &m_store;
};

} // namespace quorvel
