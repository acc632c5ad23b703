#pragma once

#include "Quorvel/model/Fill.h"

#include <QWidget>

class QPainter;

namespace quorvel {

// The fill editor's strip: the gradient over a checkerboard, in a rounded
// frame. Linear gradients run along the fill's angle, radial ones out from
// the centre to the strip's edges (an ellipse in a wide strip).
class GradientPreview : public QWidget {
    Q_OBJECT
public:
    explicit GradientPreview(QWidget *parent = nullptr);

    const Fill &fill() const { return m_fill; }
    void setFill(const Fill &fill);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int stripHeight = 26;
    static constexpr double cornerRadius = 5;
    static constexpr double squareSize = 6;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintGradient(QPainter &painter, const QRectF &area) const;

    Fill m_fill;
};

} // namespace quorvel
