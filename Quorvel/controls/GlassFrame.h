#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace quorvel {

// Puts its children on a piece of glass: a capsule or a rounded rectangle
// with an optional tint and a white highlight (panel rows, tiles, status
// capsules, badges). The glass fills the frame less the room kept for its
// shadow; that room is part of the contents margins, so a layout set on the
// frame lays its children out on the glass. Padding is the layout's own.
class GlassFrame : public QWidget {
    Q_OBJECT
public:
    enum class Shape { capsule, roundedRect };

    explicit GlassFrame(Shape shape = Shape::roundedRect, double cornerRadius = 12, QWidget *parent = nullptr);

    Shape shape() const { return m_shape; }
    double cornerRadius() const { return m_radius; }
    std::optional<QColor> tint() const { return m_tint; }
    void setTint(std::optional<QColor> tint);
    double highlight() const { return m_highlight; }
    void setHighlight(double highlight);

    QRect glassRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Shape m_shape;
    double m_radius;
    std::optional<QColor> m_tint;
    double m_highlight = 0;
};

} // namespace quorvel
