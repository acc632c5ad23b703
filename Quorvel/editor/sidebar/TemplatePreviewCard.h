#pragma once

#include "Quorvel/editor/CanvasRedraw.h"
#include "Quorvel/editor/sidebar/FloatingCard.h"
#include "Quorvel/model/Template.h"

#include "platform/Clock.h"

#include <QTimer>

#include <memory>
#include <optional>

namespace quorvel {

class TemplateEdits;
class EditorPreviewRenderer;
class EditorSelection;
class ElidedLabel;
class GlassButton;
class IconButton;
class PreviewThumbnail;

// The card over the editor that shows another selected template: its name,
// a layer summary and a live thumbnail, with "Add to “…”" (copies of its
// saved layers, in their places), "Edit" (open it instead) and close. The
// thumbnail renders with the card's own renderer at 640 × 360 and is drawn
// again, at most 24 times a second, only while something in it moves or
// fades in; a new previewed template replays its fade-ins. The card takes
// no keyboard focus.
class TemplatePreviewCard : public FloatingCard {
    Q_OBJECT
public:
    static constexpr int thumbnailPixels = 640;
    static constexpr int frameIntervalMs = 42; // under 24 a second

    // The model, the selection and the clock outlive the card.
    TemplatePreviewCard(TemplateEdits &model, EditorSelection &selection,
                        const Clock &clock = MonotonicClock::instance(), QWidget *parent = nullptr);
    ~TemplatePreviewCard() override;

    // The template shown, as saved, and the open one the buttons act on.
    const std::optional<Template> &previewed() const { return m_previewed; }
    const std::optional<Template> &target() const { return m_target; }
    // Media-clock seconds the thumbnail's fade-ins count from.
    double appeared() const { return m_appeared; }
    bool isAnimating() const { return m_timer.isActive(); }
    int renderCount() const { return m_renderCount; }
    EditorPreviewRenderer &renderer() { return *m_renderer; }
    void setFrameCount(CanvasRedraw::FrameCount frameCount) { m_frameCount = std::move(frameCount); }

    // The buttons' actions.
    void addToTarget();
    void open();
    void close();

    ElidedLabel *nameLabel() const { return m_name; }
    ElidedLabel *summaryLabel() const { return m_summary; }
    IconButton *closeButton() const { return m_close; }
    PreviewThumbnail *thumbnail() const { return m_thumbnail; }
    GlassButton *addButton() const { return m_add; }
    GlassButton *editButton() const { return m_edit; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void renderThumbnail();

    TemplateEdits &m_model;
    EditorSelection &m_selection;
    const Clock &m_clock;
    std::unique_ptr<EditorPreviewRenderer> m_renderer;
    CanvasRedraw::FrameCount m_frameCount;
    double m_appeared;
    std::optional<Template> m_previewed;
    std::optional<Template> m_target;
    QTimer m_timer;
    int m_renderCount = 0;

    ElidedLabel *m_name;
    ElidedLabel *m_summary;
    IconButton *m_close;
    PreviewThumbnail *m_thumbnail;
    GlassButton *m_add;
    GlassButton *m_edit;
};

} // namespace quorvel
