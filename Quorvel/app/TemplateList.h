#pragma once

#include "Quorvel/app/services/AppServices.h"
#include "Quorvel/model/Template.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace quorvel {

class TemplateEdits;

// The saved template list, its folders and the live template, and the
// debounced save that writes the list. A part of the application model.
//
// Every published field is a property with a notify signal of its own, sent
// on every assignment (also of an equal value), followed by `changed()`.
// Main thread only. The edits of the templates (drafts and history) attach
// themselves: the list keeps their drafts in step where it must.
class TemplateList final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<quorvel::Template> templates READ templates WRITE setTemplates NOTIFY templatesChanged)
    Q_PROPERTY(std::optional<QUuid> activeTemplateID READ activeTemplateID NOTIFY activeTemplateIDChanged)

public:
    // The services outlive the list.
    explicit TemplateList(const AppServices &services, QObject *parent = nullptr);
    // A change still waiting for its save is handed to the store.
    ~TemplateList() override;

    // While loading, a change of the list is neither saved nor followed up.
    bool isLoading() const { return m_isLoading; }
    void endLoading() { m_isLoading = false; }
    // The start-up steps: the saved list merged with the built-in library,
    // and the live template of the last run.
    void load();
    void restoreActiveTemplate();
    // What load() could not read of the saved templates; none when
    // everything loaded.
    const std::optional<UnreadableTemplates> &unreadableTemplates() const { return m_unreadableTemplates; }

    const QList<Template> &templates() const { return m_templates; }
    // Every write of the list is followed by its follow-ups: the live
    // template is refreshed and the list is saved 0.5 s after the last
    // change. Nothing while loading.
    void setTemplates(const QList<Template> &templates);
    const std::optional<QUuid> &activeTemplateID() const { return m_activeTemplateID; }

    // The saved template with that id (drafts not consulted); none when no
    // saved template has it.
    std::optional<Template> savedTemplate(const QUuid &id) const;
    // The saved version of the live template.
    std::optional<Template> activeTemplate() const;
    // The draft of the template, else its saved version.
    std::optional<Template> editableTemplate(const QUuid &id) const;
    qsizetype indexOfTemplate(const QUuid &id) const;

    // The live template.
    // Puts the template (its draft when it has one) on the camera; none, or
    // an id no template has, takes the overlay off. Remembered for the next
    // start.
    void setActiveTemplate(const std::optional<QUuid> &id);
    // The live template goes off, any other goes live.
    void toggleActiveTemplate(const QUuid &id);
    // The next (+1) or previous (-1) saved template goes live, round the
    // list; with none live, the first or the last.
    void cycleActiveTemplate(int step);

    // Hands the current list to the store at once (instead of the waiting
    // save) and returns once everything handed over is written. For quitting.
    void flush();
    // Writes the template over the saved one of its id when they differ.
    void replaceTemplate(const Template &tpl);
    // The name, or the name followed by " 2", " 3", ... that no saved
    // template has.
    QString uniqueTemplateName(const QString &name) const;
    // "New Template" (made unique) with no layers, after the folder's last
    // template, else at the end.
    Template newTemplate(const std::optional<QString> &folder = std::nullopt);
    // A copy of the saved template (not its draft) right after it.
    std::optional<Template> duplicateTemplate(const QUuid &id);
    // The built-in library's template of that entry, at the end.
    std::optional<Template> addLibraryTemplate(const QString &entryID);
    // A template read from a file, at the end of the list, its name made
    // unique (and its id new when one is already listed); returns it as added.
    Template appendTemplate(const Template &tpl);
    // Takes the live one off the camera, drops the templates with their
    // drafts and history, saves the list at once and then deletes the asset
    // files nothing uses any more (nothing that the saved templates, the
    // edits and imports in flight use).
    void deleteTemplates(const QSet<QUuid> &ids);
    // Reorders the templates shown in one section (their ids in shown order)
    // by a list move; they trade the places they hold in the full list.
    // Ids that are not all saved and distinct, or offsets out of range,
    // change nothing.
    void moveTemplates(const QList<QUuid> &shownIDs, const QList<int> &fromOffsets, int toOffset);
    // One template built from the layers of several (drafts where they
    // exist), after the last of them; none when no id names a template.
    std::optional<Template> combineTemplates(const QList<QUuid> &ids,
                                             const std::optional<QString> &name = std::nullopt);
    // Appends templates from an import, named uniquely, all in the folder
    // (made unique) or in none; an id already listed is replaced by a new one.
    QList<Template> addImportedTemplates(const QList<Template> &templates, const std::optional<QString> &folder);
    // Sets a template's shortcut in the saved list (and its draft), saved
    // at once: never an unsaved edit.
    void setTemplateHotkey(const std::optional<Hotkey> &hotkey, const QUuid &id);

    // Folders: the `folder` names that saved templates carry.
    QStringList folderNames() const;
    QList<Template> templatesInFolder(const QString &name) const;
    // Trimmed ("Folder" when blank), numbered until no folder has it.
    QString uniqueFolderName(const QString &name) const;
    // Moves user templates into the folder (after its last template), or out
    // of every folder for none; built-in templates keep folder and place.
    void setFolder(const std::optional<QString> &folder, const QList<QUuid> &ids);
    void renameFolder(const QString &oldName, const QString &newName);
    void deleteFolder(const QString &name);
    void ungroupFolder(const QString &name);
    std::optional<Template> combineFolder(const QString &name);

signals:
    void templatesChanged();
    void activeTemplateIDChanged();
    void changed();

private:
    friend class TemplateEdits;

    // What follows every write of the list.
    void templatesDidChange();
    // The debounced save; a change within 0.5 s replaces the waiting one.
    void scheduleSave();
    void cancelPendingSave();
    // The asset sweep after the list is saved.
    void removeUnusedAssets();
    // The index after the last template of `list` in the folder, else the
    // list's end.
    static qsizetype placeAfterFolder(const QList<Template> &list, const QString &folder);
    // The base, else the base, a space and the first number from 2 on, that
    // `taken` does not hold.
    static QString numberedName(const QString &base, const QSet<QString> &taken);

    AppServices m_services;
    // Attached by the edits, which outlive no list.
    TemplateEdits *m_edits = nullptr;
    bool m_isLoading = true;
    QList<Template> m_templates;
    std::optional<QUuid> m_activeTemplateID;
    std::optional<UnreadableTemplates> m_unreadableTemplates;
    // The debounced save waiting to run.
    std::optional<Scheduler::TaskID> m_saveWorkItem;
};

} // namespace quorvel
