#pragma once

#include "Quorvel/app/TemplateLens.h"
#include "Quorvel/controls/MaterialSurface.h"
#include "Quorvel/inspector/LayerInspector.h"
#include "Quorvel/inspector/PictureAccess.h"

#include <QPointer>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace quorvel {

class BackgroundSection;
class EditorSelection;
class HotkeyControl;
class TemplateEdits;
class TemplateEditor;
class InspectorSection;
class LayerListView;
class TemplatePropertiesSection;

// The inspector column of the template editor: one grouped form of the
// "Template" section, the "Layers" section, the selected layer's sections
// (or a hint when no layer of the template is selected) and the background
// section. It keeps no copy of the template: every change of the model or
// of the selected layer refreshes what it shows (one refresh path), and
// every edit goes through the template's lens by id as an undoable edit of
// the draft, the shortcut alone being stored in the saved template at once.
class InspectorView : public MaterialSurface {
    Q_OBJECT
public:
    // The model's parts and the selection outlive the view. Without picture
    // access, the application's picture panel and store are used.
    InspectorView(TemplateEdits &edits, HotkeyControl &hotkeys, const QUuid &templateID, EditorSelection &selection,
                  std::optional<PictureAccess> pictures = std::nullopt, QWidget *parent = nullptr);
    // Over the parts of the application model, handed out by `model`.
    template<typename Model>
    InspectorView(Model &model, const QUuid &templateID, EditorSelection &selection,
                  std::optional<PictureAccess> pictures = std::nullopt, QWidget *parent = nullptr)
        : InspectorView(model.edits(), model.hotkeys(), templateID, selection, std::move(pictures), parent)
    { }

    // What the editor window builds its inspector column with: a view of
    // each template it opens, over the window's selection.
    static std::function<QWidget *(TemplateEditor &)> editorFactory(TemplateEdits &edits, HotkeyControl &hotkeys,
                                                                    EditorSelection &selection);
    template<typename Model>
    static std::function<QWidget *(TemplateEditor &)> editorFactory(Model &model, EditorSelection &selection)
    {
        return editorFactory(model.edits(), model.hotkeys(), selection);
    }

    const QUuid &templateID() const { return m_lens.templateID(); }
    void refresh();

    QScrollArea *scrollArea() const { return m_scroll; }
    // The form inside the scroll area.
    QWidget *form() const { return m_form; }
    TemplatePropertiesSection *templateSection() const { return m_templateSection; }
    InspectorSection *layersSection() const { return m_layersSection; }
    LayerListView *layerList() const { return m_layerList; }
    // The selected layer's inspector; none while the hint shows.
    LayerInspector *layerInspector() const { return m_layerInspector; }
    InspectorSection *hint() const { return m_hint; }
    BackgroundSection *backgroundSection() const { return m_background; }

private:
    TemplateEdits &m_edits;
    TemplateLens m_lens;
    EditorSelection &m_selection;

    QScrollArea *m_scroll;
    QWidget *m_form;
    QVBoxLayout *m_layerSlot;
    TemplatePropertiesSection *m_templateSection;
    InspectorSection *m_layersSection;
    LayerListView *m_layerList;
    QPointer<LayerInspector> m_layerInspector;
    InspectorSection *m_hint;
    BackgroundSection *m_background;
};

} // namespace quorvel
