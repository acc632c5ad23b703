/*
 * A template store in memory: a save replaces `stored`, so the next load returns what was saved
 * last. Saves and sweeps are also kept in order, with their arguments, and nothing is written to
 * disk or removed.
 */
#pragma once

#include "Quorvel/app/services/ITemplateStore.h"
#include "tools/fakes/CallLog.h"

namespace quorvel::testing {

// Answers loadTemplates with `stored` and remembers every save and sweep.
class FakeTemplateStore final : public ITemplateStore {
public:
    explicit FakeTemplateStore(CallLog &log) : m_log(log) { }

    struct Sweep {
        QList<Template> templates; // those in use
        QSet<QString> alsoKeep;
        bool afterSave = false; // after writing the list handed over with it
    };

    std::optional<QList<Template>> stored; // absent: no readable file
    std::optional<UnreadableTemplates> unreadable; // what the load reports as set aside
    QList<QList<Template>> saves;
    QList<Sweep> sweeps;
    int fontRegistrations = 0;
    int waits = 0;

    std::optional<QList<Template>> loadTemplates(std::optional<UnreadableTemplates> *setAside) override
    {
        m_log.add(QStringLiteral("store.loadTemplates"));
        // Assigned even when `unreadable` is empty, which clears whatever the caller's variable
        // held before.
        if (setAside)
            *setAside = unreadable;
        return stored;
    }
    void saveTemplates(const QList<Template> &templates) override
    {
        m_log.add(QStringLiteral("store.saveTemplates ") + QString::number(templates.size()));
        saves << templates;
        // Saving an empty list leaves a present, empty list, which a load tells apart from no
        // readable file.
        stored = templates;
    }
    void waitForSaves() override
    {
        // Saves take effect at once here, so there is nothing to wait for and the call is just
        // counted.
        m_log.add(QStringLiteral("store.waitForSaves"));
        ++waits;
    }
    void removeUnusedAssets(const QList<Template> &templates, const QSet<QString> &alsoKeep) override
    {
        m_log.add(QStringLiteral("store.removeUnusedAssets"));
        sweeps << Sweep{templates, alsoKeep};
    }
    void saveTemplatesThenRemoveUnusedAssets(const QList<Template> &templates, const QList<Template> &inUse,
                                             const QSet<QString> &alsoKeep) override
    {
        m_log.add(QStringLiteral("store.saveTemplatesThenRemoveUnusedAssets ") + QString::number(templates.size()));
        saves << templates;
        stored = templates;
        // The sweep records `inUse`, not the saved list. Saving 2 templates with 3 in use logs 2,
        // adds a list of 2 to `saves` and a sweep of 3.
        sweeps << Sweep{inUse, alsoKeep, true};
    }
    void registerInstalledFonts() override
    {
        m_log.add(QStringLiteral("store.registerInstalledFonts"));
        ++fontRegistrations;
    }

private:
    CallLog &m_log;
};

} // namespace quorvel::testing
