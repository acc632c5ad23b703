/*
 * Hands each call on to the template store given at construction and adds no caching, locking or
 * checks, so results and the order of saves are the store's own.
 */
#include "Quorvel/app/services/TemplateStoreService.h"

#include "Quorvel/store/TemplateStore.h"

namespace quorvel {

std::optional<QList<Template>> TemplateStoreService::loadTemplates(std::optional<UnreadableTemplates> *unreadable)
{
    // The out parameter goes through untouched, so what it holds afterwards is up to the store.
    return m_store.loadTemplates(unreadable);
}

void TemplateStoreService::saveTemplates(const QList<Template> &templates)
{
    m_store.saveTemplates(templates);
}

void TemplateStoreService::waitForSaves()
{
    m_store.waitForSaves();
}

void TemplateStoreService::removeUnusedAssets(const QList<Template> &templates, const QSet<QString> &alsoKeep)
{
    m_store.removeUnusedAssets(templates, alsoKeep);
}

void TemplateStoreService::saveTemplatesThenRemoveUnusedAssets(const QList<Template> &templates,
                                                               const QList<Template> &inUse,
                                                               const QSet<QString> &alsoKeep)
{
    // Passed on as one call, not split into a save and a removal here, so the store itself can
    // keep the two in order.
    m_store.saveTemplatesThenRemoveUnusedAssets(templates, inUse, alsoKeep);
}

void TemplateStoreService::registerInstalledFonts()
{
    m_store.registerInstalledFonts();
}

} // namespace quorvel
