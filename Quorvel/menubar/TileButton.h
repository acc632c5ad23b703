#pragma once

#include "Quorvel/controls/ShortcutKeycaps.h"

#include <QAbstractButton>
#include <QColor>

#include <optional>

namespace quorvel {

class ControlAnimation;

// What a tile shows: a dot (or a symbol), the name, and the shortcut as
// keycaps under the name, which so keeps the tile's width; in a tile too low
// for two lines, beside the name while the whole name fits; else the
// shortcut gives way. The name is cut at its end only when it is longer
// than the whole tile; the shortcut is never cut.
struct TileLabel {
    QString name;
    std::optional<ShortcutLabel> shortcut;
    bool isActive = false;
    // Shown instead of the dot.
    std::optional<QString> systemImage;

    bool operator==(const TileLabel &) const = default;
};

// A template tile: a rounded piece of glass, tinted while its template is
// live, brightened under the pointer and more while pressed, and a little
// smaller while pressed. The whole tile takes clicks; Tab reaches it, a click
// does not take the focus.
class TileButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TileButton(const TileLabel &label, QColor activeTint, QWidget *parent = nullptr);

    const TileLabel &tileLabel() const { return m_label; }
    void setTileLabel(const TileLabel &label);
    void setActive(bool active);
    bool isActive() const { return m_label.isActive; }
    QColor activeTint() const { return m_activeTint; }
    bool isHovering() const { return m_hovering; }

    // The name as drawn at the current width, and whether the shortcut is.
    QString shownName() const;
    bool showsShortcut() const;
    QRect glassRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    struct Geometry;
    Geometry layoutFor(const QRectF &glass) const;
    void setHovering(bool hovering);
    void followDown();

    TileLabel m_label;
    QColor m_activeTint;
    bool m_hovering = false;
    bool m_wasDown = false;
    ControlAnimation *m_hover;
    ControlAnimation *m_press;
};

} // namespace quorvel
