/*
 * Shows a fill as one titled strip and never writes through the lens. refresh() reads the fill and
 * hands it to the strip, which keeps its own copy and paints from that alone. The strip repaints
 * only when the new fill differs from its copy.
 */
#include "Quorvel/inspector/FillEditorPlaceholder.h"

#include "Quorvel/controls/AdaptiveRow.h"
#include "Quorvel/controls/Checkerboard.h"
#include "Quorvel/controls/UiColors.h"
#include "Quorvel/inspector/InspectorKit.h"
#include "Quorvel/inspector/InspectorRows.h"

#include <QBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvel {

// Paints the last fill it was given, so a paint event never has to read the lens. Until the first
// setFill() it holds a default Fill.
class FillEditorPlaceholder::Strip : public QWidget {
public:
    explicit Strip(QWidget *parent) : QWidget(parent) { setFixedHeight(26); }

    void setFill(const Fill &fill)
    {
        // A refresh that brings the same fill costs no repaint.
        if (fill == m_fill)
            return;
        m_fill = fill;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area(rect());
        QPainterPath shape;
        // The half-pixel inset centres the 1-pixel border on whole pixels: at a height of 26 the
        // path runs from 0.5 to 25.5, so the pen covers the first and last pixel rows and isn't
        // cut off.
        shape.addRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        painter.setClipPath(shape);
        Checkerboard::paint(painter, area, 6);
        QGradientStops stops;
        // QGradient accepts positions from 0 to 1 only, so a stored location of 1.2 is painted at
        // 1.
        for (const ColorStop &stop : m_fill.gradientStops())
            stops.append({std::clamp(stop.location, 0.0, 1.0), stop.color});
        // A fill that matches none of these branches, such as a gradient without stops, leaves the
        // bare checkerboard.
        if (m_fill.kind == FillKind::solid) {
            painter.fillRect(area, m_fill.color.qColor());
        } else if (m_fill.kind == FillKind::radial && !stops.isEmpty()) {
            // Object mode measures in fractions of the painted area, so the radius of 0.5 reaches
            // all four sides and the circle becomes an oval on a wide strip.
            QRadialGradient gradient(QPointF(0.5, 0.5), 0.5);
            gradient.setCoordinateMode(QGradient::ObjectMode);
            gradient.setStops(stops);
            painter.fillRect(area, gradient);
        } else if (m_fill.kind == FillKind::linear && !stops.isEmpty()) {
            // Degrees with y pointing down: 0° runs from (0, 0.5) to (1, 0.5), and 90° from (0.5,
            // 0) to (0.5, 1).
            const double theta = m_fill.angle * std::numbers::pi / 180;
            QLinearGradient gradient(QPointF(0.5 - std::cos(theta) / 2, 0.5 - std::sin(theta) / 2),
                                     QPointF(0.5 + std::cos(theta) / 2, 0.5 + std::sin(theta) / 2));
            gradient.setCoordinateMode(QGradient::ObjectMode);
            gradient.setStops(stops);
            painter.fillRect(area, gradient);
        }
        // The border straddles the clip path, so with clipping on its outer half would be lost.
        painter.setClipping(false);
        painter.setPen(QPen(UiColors::of(this).separator, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }

private:
    Fill m_fill;
};

FillEditorPlaceholder::FillEditorPlaceholder(const QString &title, FieldLens<Fill> fill, QWidget *parent)
    : InspectorPart(parent), m_fill(std::move(fill)), m_rows(new InspectorRows(this)), m_strip(new Strip(nullptr))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_rows);
    m_rows->setCard(false);
    m_strip->setMinimumWidth(60);
    m_strip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_rows->addRow(InspectorKit::labelled(title, m_strip));
    refresh();
}

void FillEditorPlaceholder::refresh()
{
    // When the fill can't be read, the strip keeps the last one.
    if (const std::optional<Fill> fill = m_fill.read())
        m_strip->setFill(*fill);
}

} // namespace quorvel
