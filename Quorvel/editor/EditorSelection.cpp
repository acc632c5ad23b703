/*
 * Keeps the selected templates, the open template and the selected layer in step, and derives from
 * them which detail and card to show. A changed selection can open a template, and a newly opened
 * one clears the layer. The setters return early on an equal value, which keeps selecting and
 * opening from chasing each other. Templates are looked up by id when asked for, not cached.
 */
#include "Quorvel/editor/EditorSelection.h"

namespace quorvel {

EditorSelection::EditorSelection(TemplateLookup lookup, QObject *parent) : QObject(parent), m_lookup(std::move(lookup))
{ }

void EditorSelection::setSelectedTemplateIDs(const QSet<QUuid> &ids)
{
    if (ids == m_selected)
        return;
    m_selected = ids;
    // Listeners hear of the new selection while the old template is still open; another signal
    // follows if handleSelectionChange opens one.
    emit selectedTemplateIDsChanged();
    handleSelectionChange(ids);
}

void EditorSelection::setOpenTemplateID(const std::optional<QUuid> &id)
{
    if (id == m_open)
        return;
    m_open = id;
    emit openTemplateIDChanged();
    setSelectedLayerID(std::nullopt);
}

void EditorSelection::openTemplate(const std::optional<QUuid> &id)
{
    // Open first: the selection change then finds its one id already open and stops. The other way
    // round, with another template open, one in a folder would count as a mere preview for a
    // moment.
    setOpenTemplateID(id);
    setSelectedTemplateIDs(id ? QSet<QUuid>{*id} : QSet<QUuid>{});
}

void EditorSelection::setSelectedLayerID(const std::optional<QUuid> &id)
{
    if (id == m_layer)
        return;
    m_layer = id;
    emit selectedLayerIDChanged();
}

std::optional<Template> EditorSelection::openTemplateValue() const
{
    return m_open ? m_lookup(*m_open) : std::nullopt;
}

std::optional<Template> EditorSelection::previewedTemplate() const
{
    if (!openTemplateValue() || m_selected.size() != 1)
        return std::nullopt;
    const QUuid only = *m_selected.cbegin();
    if (only == m_open)
        return std::nullopt;
    return m_lookup(only);
}

EditorSelection::Detail EditorSelection::detail() const
{
    if (openTemplateValue())
        return Detail::editor;
    if (m_selected.size() >= 2)
        return Detail::multipleTemplates;
    return Detail::placeholder;
}

EditorSelection::Card EditorSelection::card() const
{
    if (!openTemplateValue())
        return Card::none;
    if (previewedTemplate())
        return Card::preview;
    if (m_selected.size() >= 2)
        return Card::selectionActions;
    return Card::none;
}

void EditorSelection::handleSelectionChange(const QSet<QUuid> &ids)
{
    if (ids.size() != 1)
        return;
    const QUuid only = *ids.cbegin();
    if (only == m_open)
        return;
    const std::optional<Template> chosen = m_lookup(only);
    if (!chosen)
        return;
    // The lookup matters: when the open id no longer names a saved template, a template in a
    // folder opens too.
    if (chosen->folder && openTemplateValue())
        return;
    setOpenTemplateID(only);
}

void EditorSelection::openPreviewed()
{
    if (const std::optional<Template> previewed = previewedTemplate())
        openTemplate(previewed->id);
}

void EditorSelection::closePreview()
{
    if (m_open)
        setSelectedTemplateIDs({*m_open});
}

void EditorSelection::layersAdded(const QList<QUuid> &layerIDs)
{
    if (m_open)
        setSelectedTemplateIDs({*m_open});
    if (!layerIDs.isEmpty())
        setSelectedLayerID(layerIDs.last());
}

void EditorSelection::openInitial(const std::optional<QUuid> &liveTemplateID,
                                  const std::optional<QUuid> &firstTemplateID)
{
    if (m_open)
        return;
    const std::optional<QUuid> id = liveTemplateID ? liveTemplateID : firstTemplateID;
    if (id)
        openTemplate(id);
}

} // namespace quorvel
