#pragma once

#include "Quorvel/editor/EditorBackdrop.h"
#include "Quorvel/editor/MediaServices.h"
#include "Quorvel/editor/TemplateEditorStatus.h"
#include "Quorvel/model/Template.h"

#include "platform/Clock.h"

#include <QPointer>
#include <QUuid>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace quorvel {

class BusyCapsule;
class CanvasView;
class EditorCommands;
class EditorSelection;
class EditorSettings;
class SaveAsSheet;
class EditorStatusHeader;
class TemplateBinding;
class ModelTemplateBinding;
class OutputControl;
class TemplateEdits;

// The open template's editor: the toolbar slot, the status header with
// Revert, Save, Save As… and Go Live, and the design canvas with the busy
// capsule over it. Every edit of the template, from the canvas, the toolbar,
// the inspector or the keys, goes through its one template binding into the
// model's draft. Made afresh for every template that is opened.
class TemplateEditor : public EditorBackdrop {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 380;

    // The model's parts, selection and settings outlive the editor.
    TemplateEditor(TemplateEdits &edits, OutputControl &output, const QUuid &templateID, EditorSelection &selection,
                   EditorSettings &settings, const Clock &clock = MonotonicClock::instance(),
                   QWidget *parent = nullptr);
    // Over the parts of the application model, handed out by `model`.
    template<typename Model>
    TemplateEditor(Model &model, const QUuid &templateID, EditorSelection &selection, EditorSettings &settings,
                   const Clock &clock = MonotonicClock::instance(), QWidget *parent = nullptr)
        : TemplateEditor(model.edits(), model.output(), templateID, selection, settings, clock, parent)
    { }
    ~TemplateEditor() override;

    const QUuid &templateID() const { return m_templateID; }
    // The template binding: reads the draft (else the saved template),
    // writes record an edit of the draft.
    TemplateBinding &templateBinding();
    CanvasView *canvas() const { return m_canvas; }
    EditorStatusHeader *header() const { return m_header; }
    BusyCapsule *busyCapsule() const { return m_busy; }

    // The toolbar row above the header; the editor owns it.
    void setToolbar(QWidget *toolbar);
    QWidget *toolbar() const { return m_toolbar; }
    // What the toolbar, the keys and the canvas drops do.
    EditorCommands &commands() const { return *m_commands; }
    // Where media is imported from and asked for (the application's store and
    // file dialogs unless replaced).
    const MediaServices &mediaServices() const { return m_media; }
    void setMediaServices(const MediaServices &services) { m_media = services; }

    // Derived on every use: built-in, unsaved changes, live.
    TemplateEditorStatus::State status() const;
    bool isLive() const;

    // When the canvas's fades start (Play Fades) and whether it shows the
    // camera; the toolbar sets them.
    double previewActivatedAt() const { return m_previewActivatedAt; }
    void setPreviewActivatedAt(double activatedAt);
    bool showCamera() const { return m_showCamera; }
    void setShowCamera(bool show);

    // Save (a built-in template opens Save As instead), Save As…, and what
    // the Save As sheet commits.
    void save();
    void beginSaveAs();
    void commitSaveAs(const QString &name);
    SaveAsSheet *saveAsSheet() const;
    const QString &saveAsName() const { return m_saveAsName; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool isBuiltIn() const;
    void refreshStatus();
    void placeBusyCapsule();

    TemplateEdits &m_edits;
    OutputControl &m_output;
    const QUuid m_templateID;
    EditorSelection &m_selection;
    EditorSettings &m_settings;
    std::unique_ptr<ModelTemplateBinding> m_binding;

    QVBoxLayout *m_column = nullptr;
    QWidget *m_toolbarSlot = nullptr;
    QWidget *m_toolbar = nullptr;
    EditorStatusHeader *m_header = nullptr;
    CanvasView *m_canvas = nullptr;
    BusyCapsule *m_busy = nullptr;
    QPointer<SaveAsSheet> m_sheet;
    EditorCommands *m_commands = nullptr;
    MediaServices m_media = MediaServices::production();

    double m_previewActivatedAt = 0;
    bool m_showCamera = true;
    QString m_saveAsName;
};

} // namespace quorvel
