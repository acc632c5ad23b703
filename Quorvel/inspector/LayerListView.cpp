/*
 * Shows the layer rows with a toolbar and a context menu, and turns clicks, drops and menu choices
 * into changes of the template or the selection. Changes to existing layers follow one path: read
 * the template through the lens, let LayerOps work out the changed one, and pass it to write().
 * Copy, paste and copying to another template go through the edits model instead. The operations
 * do not touch the rows themselves; those follow when refresh() is called after a change.
 */
#include "Quorvel/inspector/LayerListView.h"

#include "Quorvel/app/TemplateEdits.h"
#include "Quorvel/app/TemplateList.h"
#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/IconButton.h"
#include "Quorvel/controls/PlainText.h"
#include "Quorvel/editor/EditorSelection.h"
#include "Quorvel/editor/LayerOps.h"
#include "Quorvel/inspector/InspectorKit.h"
#include "Quorvel/inspector/InspectorRows.h"
#include "Quorvel/inspector/LayerListModel.h"
#include "Quorvel/inspector/LayerRowRules.h"
#include "Quorvel/inspector/LayerRowsView.h"

#include <QBoxLayout>
#include <QMenu>
#include <QPointer>

#include <functional>

namespace quorvel {

LayerListView::LayerListView(TemplateEdits &model, const TemplateLens &lens, EditorSelection &selection,
                             QWidget *parent)
    : InspectorPart(parent),
      m_model(model),
      m_lens(lens),
      m_selection(selection),
      m_list(new InspectorRows(this)),
      m_empty(InspectorKit::note(LayerRowRules::emptyText, UiTextStyle::body)),
      m_rowsModel(new LayerListModel(this)),
      m_rows(new LayerRowsView(m_rowsModel))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    m_list->setCard(false);
    m_list->addRow(m_empty);
    m_list->addRows(m_rows);
    m_list->addRow(makeToolbar());

    // The rule keeps its own copy of the lens and reads the template each time it is asked, so a
    // drop edge is worked out from the layers as they are then. Without a template there is no
    // edge.
    m_rows->setDropEdgeRule([lens = m_lens](const std::optional<QUuid> &dragged, const QUuid &target) {
        const std::optional<Template> tpl = lens.read();
        return tpl ? LayerRowRules::dropEdge(tpl->layers, dragged, target) : std::nullopt;
    });
    connect(m_rows, &LayerRowsView::rowClicked, this, &LayerListView::select);
    connect(m_rows, &LayerRowsView::eyeClicked, this, &LayerListView::toggleHidden);
    // The answer travels back through the pointer while the signal is being emitted, so this must
    // stay a direct connection; a queued one would write after the sender had moved on.
    connect(m_rows, &LayerRowsView::dropped, this,
            [this](const QString &text, const QUuid &target, bool *accepted) { *accepted = dropLayer(text, target); });
    connect(m_rows, &LayerRowsView::contextMenuRequested, this, [this](const QUuid &layerID, const QPoint &at) {
        QMenu *menu = makeContextMenu(layerID, m_rows);
        // popup() returns at once, so the menu can't be deleted here and has to delete itself when
        // it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(at);
    });
    // Comes after makeToolbar(), because refresh() sets the toolbar's visibility.
    refresh();
}

QWidget *LayerListView::makeToolbar()
{
    m_toolbar = new QWidget;
    auto *row = new QHBoxLayout(m_toolbar);
    row->setContentsMargins(0, 0, 0, 0);
    m_forward = new IconButton(QStringLiteral("arrow.up"),
                               QStringLiteral("Bring forward \u2013 move the layer up the list, in front of the one "
                                              "above"));
    m_backward = new IconButton(QStringLiteral("arrow.down"),
                                QStringLiteral("Send backward \u2013 move the layer down the list, behind the one "
                                               "below"));
    m_duplicate = new IconButton(QStringLiteral("plus.square.on.square"),
                                 QStringLiteral("Duplicate the selected layer (Ctrl+D)"));
    m_delete = new IconButton(QStringLiteral("trash"), QStringLiteral("Delete the selected layer (Backspace)"));
    m_delete->setSymbolRole(UiColorRole::red);
    for (IconButton *button : {m_forward, m_backward, m_duplicate, m_delete})
        InspectorKit::clickFocus(button);
    row->addWidget(m_forward);
    row->addWidget(m_backward);
    row->addWidget(m_duplicate);
    row->addStretch(1);
    row->addWidget(m_delete);
    // The buttons act on the selection as it is when clicked.
    const auto selected = [this]() { return m_selection.selectedLayerID(); };
    // The id is copied out of the selection before the call, so the operation may change the
    // selection while it still uses the id. With nothing selected a click does nothing.
    connect(m_forward, &IconButton::clicked, this, [this, selected] {
        if (const auto id = selected())
            bringForward(*id);
    });
    connect(m_backward, &IconButton::clicked, this, [this, selected] {
        if (const auto id = selected())
            sendBackward(*id);
    });
    connect(m_duplicate, &IconButton::clicked, this, [this, selected] {
        if (const auto id = selected())
            duplicateLayer(*id);
    });
    connect(m_delete, &IconButton::clicked, this, [this, selected] {
        if (const auto id = selected())
            deleteLayer(*id);
    });
    return m_toolbar;
}

// A template that can't be read is treated like one without layers: the rows are emptied and the
// note takes their place.
void LayerListView::refresh()
{
    const std::optional<Template> tpl = m_lens.read();
    const QList<Layer> layers = tpl ? tpl->layers : QList<Layer>();
    // The rows come before the selection, so a layer that was just added has its row by the time
    // its id is set as the selected one.
    m_rowsModel->setRows(LayerListModel::rowsFor(layers));
    m_rows->setSelectedLayerID(m_selection.selectedLayerID());
    m_empty->setVisible(layers.isEmpty());
    m_rows->setVisible(!layers.isEmpty());
    m_toolbar->setVisible(m_selection.selectedLayerID().has_value());
}

// An empty optional means that there is nothing to change, and skipping it keeps an edit without
// effect out of the draft. Otherwise the whole template is replaced, so the value must come from a
// template read immediately before; an older one would undo whatever changed in between.
void LayerListView::write(const std::optional<Template> &changed) const
{
    if (changed)
        m_lens.edit([&changed](Template &tpl) { tpl = *changed; });
}

void LayerListView::select(const QUuid &layerID)
{
    m_selection.setSelectedLayerID(layerID);
}

void LayerListView::toggleHidden(const QUuid &layerID)
{
    if (const std::optional<Template> tpl = m_lens.read())
        write(LayerOps::toggleHidden(*tpl, layerID));
}

// The result tells whether the text was a layer payload, not whether a layer moved: a valid id is
// accepted even if moveLayer() then finds nothing to do.
bool LayerListView::dropLayer(const QString &text, const QUuid &targetID)
{
    const std::optional<QUuid> dragged = LayerRowRules::parsePayload(text);
    if (!dragged)
        return false;
    moveLayer(*dragged, targetID);
    return true;
}

void LayerListView::moveLayer(const QUuid &draggedID, const QUuid &targetID)
{
    const std::optional<Template> tpl = m_lens.read();
    if (!tpl)
        return;
    const std::optional<Template> moved = LayerOps::move(*tpl, draggedID, targetID);
    // Without a move the selection stays as it was too, so a drop without effect does not select
    // the dragged layer.
    if (!moved)
        return;
    write(moved);
    m_selection.setSelectedLayerID(draggedID);
}

// Forward is up in the list but towards the end of the template's layers, since the rows show them
// in reverse.
void LayerListView::bringForward(const QUuid &layerID)
{
    if (const std::optional<Template> tpl = m_lens.read())
        write(LayerOps::bringForward(*tpl, layerID));
}

void LayerListView::sendBackward(const QUuid &layerID)
{
    if (const std::optional<Template> tpl = m_lens.read())
        write(LayerOps::sendBackward(*tpl, layerID));
}

void LayerListView::duplicateLayer(const QUuid &layerID)
{
    const std::optional<Template> tpl = m_lens.read();
    if (!tpl)
        return;
    const std::optional<LayerOps::Duplicate> duplicate = LayerOps::duplicate(*tpl, layerID);
    if (!duplicate)
        return;
    // The copy has to be in the template before its id is selected, as listeners to the selection
    // look the id up there at once.
    write(duplicate->tpl);
    m_selection.setSelectedLayerID(duplicate->copyID);
}

// The selection is cleared only if it was this layer, so deleting another one from the context
// menu leaves the selected layer alone.
void LayerListView::deleteLayer(const QUuid &layerID)
{
    if (const std::optional<Template> tpl = m_lens.read())
        write(LayerOps::remove(*tpl, layerID));
    // Also for an id the template no longer has.
    if (m_selection.selectedLayerID() == layerID)
        m_selection.setSelectedLayerID(std::nullopt);
}

// Hands over the layer as it is now, leaving the template and the selection unchanged. An id that
// is not found copies nothing.
void LayerListView::copyLayer(const QUuid &layerID)
{
    const std::optional<Template> tpl = m_lens.read();
    if (!tpl)
        return;
    if (const std::optional<Layer> layer = LayerOps::layer(*tpl, layerID))
        LayerOps::copy(m_model, *layer);
}

// Several layers may arrive at once, while only one can be selected: if X and Y are added in that
// order, Y is selected. If nothing was added, the selection stays.
void LayerListView::pasteLayers()
{
    const QList<QUuid> added = LayerOps::paste(m_model, m_lens.templateID());
    if (!added.isEmpty())
        m_selection.setSelectedLayerID(added.last());
}

// The layer is read from this template, but the one with targetID receives it, so the selection
// here stays as it is.
void LayerListView::copyToTemplate(const QUuid &layerID, const QUuid &targetID)
{
    const std::optional<Template> tpl = m_lens.read();
    if (!tpl)
        return;
    if (const std::optional<Layer> layer = LayerOps::layer(*tpl, layerID))
        LayerOps::copyToTemplate(m_model, *layer, targetID);
}

// The entries act on the layer the menu was opened for, which need not be the selected one, unlike
// the toolbar buttons. The menu belongs to the given parent, and the caller decides when it is
// shown and whether it goes earlier.
QMenu *LayerListView::makeContextMenu(const QUuid &layerID, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // Actions hold the ids and this list weakly: the list may be rebuilt
    // while the menu is open, and the layer may be gone when one is chosen.
    const QPointer<LayerListView> self(this);
    const auto add = [menu, self](QMenu *into, const QString &title, std::function<void(LayerListView &)> operation) {
        QAction *action = into->addAction(title);
        // With the menu as context, the connection ends along with it; the operation is copied
        // into the handler because add() returns long before an entry is chosen.
        connect(action, &QAction::triggered, menu, [self, operation] {
            if (self)
                operation(*self);
        });
        return action;
    };
    add(menu, QStringLiteral("Copy"), [layerID](LayerListView &list) { list.copyLayer(layerID); });
    add(menu, QStringLiteral("Paste"), [](LayerListView &list) {
        // Decided when the menu is built; a clipboard that changes while it is open does not alter
        // the entry.
        list.pasteLayers();
    })->setEnabled(!m_model.layerClipboard().isEmpty());

    // The targets are likewise gathered once, for this showing of the menu.
    const LayerOps::CopyTargets targets
        = LayerOps::copyTargets(m_model.list().templates(), m_lens.templateID(), m_model.list().folderNames());
    QMenu *copyTo = menu->addMenu(QStringLiteral("Copy to Template"));
    // Capturing by reference is fine for this helper, which runs only within this function. The
    // operation it passes on lives longer and therefore copies both ids.
    const auto addTarget = [&](QMenu *into, const LayerOps::CopyTarget &target) {
        // Menus read an ampersand as the mark of a shortcut letter, so names of templates and
        // folders are made safe before they become titles.
        add(into, PlainText::mnemonicSafe(target.name),
            [layerID, targetID = target.id](LayerListView &list) { list.copyToTemplate(layerID, targetID); });
    };
    for (const LayerOps::CopyTarget &target : targets.loose)
        addTarget(copyTo, target);
    for (const LayerOps::CopyTargetFolder &folder : targets.folders) {
        QMenu *sub = copyTo->addMenu(PlainText::mnemonicSafe(folder.name));
        for (const LayerOps::CopyTarget &target : folder.targets)
            addTarget(sub, target);
    }
    // With no target the submenu stays visible but disabled, so the menu keeps the same layout.
    copyTo->setEnabled(!targets.isEmpty());
    menu->addSeparator();
    add(menu, QStringLiteral("Duplicate"), [layerID](LayerListView &list) { list.duplicateLayer(layerID); });
    add(menu, QStringLiteral("Bring Forward"), [layerID](LayerListView &list) { list.bringForward(layerID); });
    add(menu, QStringLiteral("Send Backward"), [layerID](LayerListView &list) { list.sendBackward(layerID); });
    menu->addSeparator();
    add(menu, QStringLiteral("Delete"), [layerID](LayerListView &list) { list.deleteLayer(layerID); });
    return menu;
}

} // namespace quorvel
