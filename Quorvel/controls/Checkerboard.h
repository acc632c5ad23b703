#pragma once

#include <QWidget>

class QPainter;

namespace quorvel {

// Grey squares behind content that may be transparent: a base of white
// level 0.22 and squares of 0.30 where row + column is even, so the top-left
// square is the lighter one. Squares at the right and bottom edges are cut.
class Checkerboard : public QWidget {
    Q_OBJECT
public:
    explicit Checkerboard(double squareSize = 12, QWidget *parent = nullptr);

    double squareSize() const { return m_size; }

    // Draws into any painter; a square edge that is not a positive finite
    // number draws only the base grey.
    static void paint(QPainter &painter, const QRectF &area, double squareSize);

    static QColor baseColor();
    static QColor squareColor();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_size;
};

} // namespace quorvel
