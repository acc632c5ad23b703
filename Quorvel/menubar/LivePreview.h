#pragma once

#include <QWidget>

namespace quorvel {

class ElidedLabel;
class FrameStore;
class GlassFrame;
class LiveFrameView;
class MenuPanelModel;

// The panel's live preview: the output exactly as call applications get it,
// on black with rounded corners, "Preview starting…" until the first
// picture, and the live template's saved name in a badge at the top left.
class LivePreview : public QWidget {
    Q_OBJECT
public:
    LivePreview(MenuPanelModel &panel, FrameStore &frames, QWidget *parent = nullptr);

    LiveFrameView *frameView() const { return m_view; }
    bool showsBadge() const;
    QString badgeText() const;

private:
    void refreshBadge();

    MenuPanelModel &m_panel;
    LiveFrameView *m_view;
    GlassFrame *m_badge;
    ElidedLabel *m_badgeLabel;
};

} // namespace quorvel
