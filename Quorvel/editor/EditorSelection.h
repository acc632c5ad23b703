#pragma once

#include "Quorvel/model/Template.h"

#include <QObject>
#include <QSet>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvel {

// The editor window's selection: the templates selected in the list, the
// template open in the editor and the selected layer, with the rules that
// tie them together. No widgets: the window shows what this decides.
class EditorSelection : public QObject {
    Q_OBJECT
public:
    // The saved template with an id (drafts are not consulted), or none.
    using TemplateLookup = std::function<std::optional<Template>(const QUuid &id)>;

    enum class Detail { editor, multipleTemplates, placeholder };
    enum class Card { none, preview, selectionActions };

    explicit EditorSelection(TemplateLookup lookup, QObject *parent = nullptr);

    const QSet<QUuid> &selectedTemplateIDs() const { return m_selected; }
    // A changed selection runs handleSelectionChange.
    void setSelectedTemplateIDs(const QSet<QUuid> &ids);

    const std::optional<QUuid> &openTemplateID() const { return m_open; }
    // Opening through this selects the opened template alone (nothing for
    // none); every child that opens a template goes through it.
    void openTemplate(const std::optional<QUuid> &id);

    const std::optional<QUuid> &selectedLayerID() const { return m_layer; }
    void setSelectedLayerID(const std::optional<QUuid> &id);

    // The saved template that is open; none when its id names none.
    std::optional<Template> openTemplateValue() const;
    // Another single selected template while one is open: shown in the
    // preview card.
    std::optional<Template> previewedTemplate() const;
    Detail detail() const;
    Card card() const;

    // One template selected: opens it, unless it is in a folder and another
    // template is open (then it only shows in the preview card).
    void handleSelectionChange(const QSet<QUuid> &ids);

    // The cards' callbacks: open the previewed template; close the preview;
    // layers were added to the open template (the last one gets selected).
    void openPreviewed();
    void closePreview();
    void layersAdded(const QList<QUuid> &layerIDs);

    // When the window appears with nothing open: opens the live template,
    // else the first of the list, else nothing.
    void openInitial(const std::optional<QUuid> &liveTemplateID, const std::optional<QUuid> &firstTemplateID);

signals:
    void selectedTemplateIDsChanged();
    void openTemplateIDChanged();
    void selectedLayerIDChanged();

private:
    // Written directly: the selection stays as it is.
    void setOpenTemplateID(const std::optional<QUuid> &id);

    TemplateLookup m_lookup;
    QSet<QUuid> m_selected;
    std::optional<QUuid> m_open;
    std::optional<QUuid> m_layer;
};

} // namespace quorvel
