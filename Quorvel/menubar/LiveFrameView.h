#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace quorvel {

class FrameStore;

// Shows the latest picture of a frame store stretched to fill the view, or
// a placeholder while the store holds none. It draws only when the store
// sends a new picture (and when Qt asks), never on a timer.
class LiveFrameView : public QWidget {
    Q_OBJECT
public:
    explicit LiveFrameView(FrameStore &store, QWidget *parent = nullptr);

    // Shown, filling the view, while the store is empty; owned by the view.
    void setPlaceholder(QWidget *placeholder);
    QWidget *placeholder() const { return m_placeholder; }
    bool showsPlaceholder() const;

    // Behind the picture (none: nothing), the corner radius everything is
    // clipped to, and a line inside the edge drawn over the picture.
    void setBackground(std::optional<QColor> color);
    void setCornerRadius(double radius);
    void setBorder(std::optional<QColor> color, double width = 1);

    // Pictures drawn since the view was made.
    int framesDrawn() const { return m_framesDrawn; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void imageChanged();

    QPointer<FrameStore> m_store;
    QWidget *m_placeholder = nullptr;
    std::optional<QColor> m_background;
    double m_radius = 0;
    std::optional<QColor> m_border;
    double m_borderWidth = 1;
    int m_framesDrawn = 0;
};

} // namespace quorvel
