#pragma once

#include "Quorvel/app/services/AppServices.h"
#include "Quorvel/model/Template.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvel {

class TemplateList;

// Unsaved edited copies of templates, by template id.
using TemplateDrafts = QHash<QUuid, Template>;

// How TemplateEdits::addLayers adds copies of layers.
struct AddLayersOptions {
    // Added to x and y of every copy's frame (design-canvas units).
    double offset = 0;
    // True: one undoable edit of the template's draft. False ("Copy to
    // Template"): a user template without a draft changes in the saved list
    // at once; any other still becomes a draft edit.
    bool recordUndo = true;
};

// The edits of the saved templates: drafts, their undo and redo history, the
// layer clipboard and the message of long edit work. A part of the
// application model, over its template list (which it reaches through
// `list()`, for the views that edit).
//
// Every template edited since start-up has an undo and a redo stack (in
// memory only); an edited copy that differs from the saved template is its
// draft. Published fields notify like the list's. Main thread only.
class TemplateEdits final : public QObject {
    Q_OBJECT
    Q_PROPERTY(quorvel::TemplateDrafts drafts READ drafts NOTIFY draftsChanged)
    Q_PROPERTY(qint64 historyVersion READ historyVersion NOTIFY historyVersionChanged)
    Q_PROPERTY(std::optional<QString> busyMessage READ busyMessage WRITE setBusyMessage NOTIFY busyMessageChanged)
    Q_PROPERTY(
        QList<quorvel::Layer> layerClipboard READ layerClipboard WRITE setLayerClipboard NOTIFY layerClipboardChanged)

public:
    // Attaches itself to the list, which it must not outlive.
    TemplateEdits(TemplateList &list, const AppServices &services, QObject *parent = nullptr);
    ~TemplateEdits() override;

    TemplateList &list() const { return m_list; }
    // The font families and the list the text editors offer.
    IFontCatalog &fonts() const { return m_services.fonts; }

    const TemplateDrafts &drafts() const { return m_drafts; }
    qint64 historyVersion() const { return m_historyVersion; }
    const std::optional<QString> &busyMessage() const { return m_busyMessage; }
    void setBusyMessage(const std::optional<QString> &message);
    const QList<Layer> &layerClipboard() const { return m_layerClipboard; }
    void setLayerClipboard(const QList<Layer> &layers);

    // The saved template with that id (drafts not consulted).
    std::optional<Template> savedTemplate(const QUuid &id) const;
    // The draft of the template, else its saved version; none for an id that
    // names neither.
    std::optional<Template> editableTemplate(const QUuid &id) const;
    // A draft exists and differs from the saved template (or none is saved).
    bool hasUnsavedChanges(const QUuid &id) const;
    bool canUndo(const QUuid &id) const;
    bool canRedo(const QUuid &id) const;
    // Stores an edit of the template (a whole new value) as its draft, with
    // an undo step; edits less than 0.6 s apart extend one step. An edit
    // equal to the editable version, or of an unknown template, does nothing.
    void recordEdit(const Template &edited);
    void undo(const QUuid &id);
    void redo(const QUuid &id);
    // Revert: the draft goes, and undo brings it back.
    void discardDraft(const QUuid &id);
    // Save: the draft replaces the saved template (keeping its shortcut and
    // folder). Refused for a built-in template, whose draft stays.
    void saveDraft(const QUuid &id);
    // Save As: a copy of the editable template with new ids, the trimmed name
    // (its own " Copy" name when blank) made unique, placed right after the
    // source, whose draft and history go. None for an unknown or unsaved id.
    std::optional<Template> saveDraftAsNew(const QUuid &id, const QString &name);
    // Appends the layer, unchanged, to the editable template as an undoable
    // edit.
    void addLayer(const Layer &layer, const QUuid &id);
    // Adds copies with new ids (moved by the offset): a webcam layer only
    // when the template has none yet, at the bottom; the others on top.
    // Returns the new ids in the order of `layers`; nothing changes when
    // none was added.
    QList<QUuid> addLayers(const QList<Layer> &layers, const QUuid &id, AddLayersOptions options = {});

signals:
    void draftsChanged();
    void historyVersionChanged();
    void busyMessageChanged();
    void layerClipboardChanged();
    void changed();

private:
    friend class TemplateList;

    // What the list asks of the edits.
    // Changes the drafts of those templates in step with the saved list
    // (a shortcut, a folder: never an unsaved edit); notifies when one had a
    // draft.
    void keepDraftsInStep(const QSet<QUuid> &ids, const std::function<void(Template &)> &change);
    // The drafts and history of deleted templates go.
    void forgetTemplates(const QSet<QUuid> &ids);
    // Every template that may still be shown again: drafts and every undo
    // and redo step.
    QList<Template> snapshots() const;

    // Stores the template as the draft of its id (none when it equals the
    // saved one), keeping the saved shortcut and folder; the live output
    // follows.
    void storeDraft(const Template &tpl);
    using HistoryStacks = QHash<QUuid, QList<Template>>;
    // The shared body of undo and redo.
    void applyHistoryStep(const QUuid &id, HistoryStacks &from, HistoryStacks &to);
    void bumpHistoryVersion();
    void forgetHistory(const QUuid &id);
    // The live output shows the saved version of the template, if it is live.
    void showSavedIfLive(const QUuid &id);

    TemplateList &m_list;
    AppServices m_services;
    TemplateDrafts m_drafts;
    qint64 m_historyVersion = 0;
    std::optional<QString> m_busyMessage;
    QList<Layer> m_layerClipboard;
    HistoryStacks m_undoStacks;
    HistoryStacks m_redoStacks;
    // Media-clock seconds of each template's last recorded edit.
    QHash<QUuid, double> m_lastEditTime;
};

} // namespace quorvel
