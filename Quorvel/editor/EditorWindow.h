#pragma once

#include "Quorvel/controls/MaterialSurface.h"
#include "Quorvel/editor/EditorSelection.h"
#include "Quorvel/editor/MediaServices.h"

#include "platform/Clock.h"

#include <QPointer>

#include <functional>
#include <memory>

class QSplitter;
class QStackedWidget;

namespace quorvel {

class EditorSettings;
class ISettings;
class OutputControl;
class TemplateEdits;
class TemplateEditor;

// The "Template Editor" window: the template list, the open template's
// editor (or the multi-selection view, or a placeholder) and the inspector,
// side by side, with a floating card over the editor. While in front of the
// user it asks for previews with camera snapshots and counts as an open
// window (its view demand); shown with nothing open, it opens the live
// template, else the first one.
class EditorWindow : public MaterialSurface {
    Q_OBJECT
public:
    static constexpr QSize minimumWindowSize{980, 620};
    static constexpr QSize defaultWindowSize{1360, 840};
    static constexpr int sidebarMinimum = 180, sidebarIdeal = 200, sidebarMaximum = 280;
    static constexpr int inspectorMinimum = 280, inspectorIdeal = 300, inspectorMaximum = 420;
    static constexpr int cardInsetTrailing = 22, cardInsetBottom = 34;

    // Builds the inspector column's content for a newly opened template.
    using InspectorFactory = std::function<QWidget *(TemplateEditor &editor)>;
    // Builds the floating card of a kind over the open template's editor.
    using CardFactory = std::function<QWidget *(EditorSelection::Card kind, QWidget *parent)>;

    // The model's parts and the settings outlive the window.
    EditorWindow(TemplateEdits &edits, OutputControl &output, ISettings &settings,
                 const Clock &clock = MonotonicClock::instance(), QWidget *parent = nullptr);
    // Over the parts of the application model, handed out by `model`.
    template<typename Model>
    EditorWindow(Model &model, ISettings &settings, const Clock &clock = MonotonicClock::instance(),
                 QWidget *parent = nullptr)
        : EditorWindow(model.edits(), model.output(), settings, clock, parent)
    { }
    ~EditorWindow() override;

    EditorSelection &selection() { return *m_selection; }
    EditorSettings &editorSettings() { return *m_settings; }
    // The open template's editor; none while no template is open.
    TemplateEditor *templateEditor() const;
    QSplitter *splitter() const { return m_splitter; }
    EditorSelection::Detail detail() const { return m_detailShown; }
    QWidget *card() const { return m_card; }
    bool isInspectorShown() const;

    // The sidebar column's content (a stub until the template list comes).
    void setSidebar(QWidget *sidebar);
    // The detail for several selected templates.
    void setMultipleTemplatesView(QWidget *view);
    void setInspectorFactory(InspectorFactory factory);
    void setCardFactory(CardFactory factory);
    // Where the editors import media and ask for files (tests hand in fakes).
    void setMediaServices(const MediaServices &services);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshDetail();
    void openEditor();
    void refreshInspector();
    void refreshCard();
    void placeCard();
    void replacePane(QWidget *holder, QWidget *content);

    TemplateEdits &m_edits;
    OutputControl &m_output;
    const Clock &m_clock;
    std::unique_ptr<EditorSettings> m_settings;
    std::unique_ptr<EditorSelection> m_selection;

    QSplitter *m_splitter;
    QWidget *m_sidebarPane;
    QStackedWidget *m_detail;
    QWidget *m_placeholder;
    QWidget *m_multiplePane;
    QWidget *m_editorPane;
    QWidget *m_inspectorPane;

    QPointer<TemplateEditor> m_editor;
    QPointer<QWidget> m_card;
    EditorSelection::Card m_cardKind = EditorSelection::Card::none;
    EditorSelection::Detail m_detailShown = EditorSelection::Detail::placeholder;
    InspectorFactory m_inspectorFactory;
    CardFactory m_cardFactory;
    MediaServices m_media = MediaServices::production();
    bool m_sizedOnce = false;
};

} // namespace quorvel
