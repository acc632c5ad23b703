#pragma once

#include "Quorvel/model/Template.h"
#include "Quorvel/store/UnreadableTemplates.h"

#include <QList>
#include <QSet>

#include <optional>

namespace quorvel {

// What the application model needs of the template store.
class ITemplateStore {
public:
    virtual ~ITemplateStore() = default;

    // The saved list; absent when there is no readable file. Templates that
    // could not be read are reported in `unreadable` (when given).
    virtual std::optional<QList<Template>> loadTemplates(std::optional<UnreadableTemplates> *unreadable) = 0;
    // Hands the list to the store's save thread; failures are logged there.
    virtual void saveTemplates(const QList<Template> &templates) = 0;
    // Returns once every list handed over so far is written.
    virtual void waitForSaves() = 0;
    // Deletes the asset files none of the templates uses, except `alsoKeep`.
    virtual void removeUnusedAssets(const QList<Template> &templates, const QSet<QString> &alsoKeep) = 0;
    // Hands the list to the save thread and, once it is written, deletes the
    // asset files that none of `inUse` used at the moment of the call, except
    // `alsoKeep` and held ones; nothing when the write fails.
    virtual void saveTemplatesThenRemoveUnusedAssets(const QList<Template> &templates, const QList<Template> &inUse,
                                                     const QSet<QString> &alsoKeep)
        = 0;
    // Makes the fonts installed in the store available to the process.
    virtual void registerInstalledFonts() = 0;
};

} // namespace quorvel
