#pragma once

#include "Quorvel/controls/MaterialSurface.h"
#include "Quorvel/menubar/PanelEnvironment.h"

#include <memory>

namespace quorvel {

class CameraAccessRow;
class CameraControls;
class ExtensionRow;
class GlassButton;
class HotkeyControl;
class LivePreview;
class MenuPanelModel;
class OutputControl;
class TemplateList;
class ViewDemand;
class StatusHeader;
class TemplateSection;

// The tray panel: the status header, the live preview, the camera
// extension's and camera access's set-up rows, the camera controls, the
// template tiles and the footer. A plain widget, 390 wide and as high as its
// content, so the tray popup and the window shown without a tray hold the
// same thing. While it is on screen it counts as one preview of the output.
// Esc closes the window that holds it.
class MenuContentView : public MaterialSurface {
    Q_OBJECT
public:
    MenuContentView(TemplateList &list, OutputControl &output, HotkeyControl &hotkeys, PanelEnvironment environment,
                    QWidget *parent = nullptr);
    // Over the parts of the application model, handed out by `model`.
    template<typename Model>
    MenuContentView(Model &model, PanelEnvironment environment, QWidget *parent = nullptr)
        : MenuContentView(model.templateList(), model.output(), model.hotkeys(), std::move(environment), parent)
    { }
    ~MenuContentView() override;

    MenuPanelModel &panelModel() const { return *m_panel; }
    const ViewDemand &viewDemand() const { return *m_demand; }
    StatusHeader *statusHeader() const { return m_header; }
    LivePreview *livePreview() const { return m_preview; }
    ExtensionRow *extensionRow() const { return m_extensionRow; }
    CameraAccessRow *cameraAccessRow() const { return m_accessRow; }
    CameraControls *cameraControls() const { return m_cameraControls; }
    TemplateSection *templateSection() const { return m_templates; }
    GlassButton *editButton() const { return m_edit; }
    GlassButton *settingsButton() const { return m_settings; }
    GlassButton *quitButton() const { return m_quit; }

    // The height the content needs at the panel's width.
    int contentHeight() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *makeFooter();
    void refreshRows();
    void renewFocusOrder();
    void fitHeight();

    MenuPanelModel *m_panel;
    ViewDemand *m_demand = nullptr;
    StatusHeader *m_header;
    LivePreview *m_preview;
    ExtensionRow *m_extensionRow;
    CameraAccessRow *m_accessRow;
    CameraControls *m_cameraControls;
    TemplateSection *m_templates;
    GlassButton *m_edit = nullptr;
    GlassButton *m_settings = nullptr;
    GlassButton *m_quit = nullptr;
};

} // namespace quorvel
