#pragma once

#include <QImage>
#include <QWidget>

class QVBoxLayout;

namespace quorvel {

// The frame of the cards that float over the template editor: 340 wide, a
// rounded rectangle (radius 14) of the regular material with a white
// hairline and a soft shadow, its rows in a column (spacing 10, padding 14).
// The widget's contents margins are the room for the shadow around the card.
class FloatingCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 340;
    static constexpr int padding = 14;
    static constexpr int rowSpacing = 10;
    static constexpr double cornerRadius = 14;

    explicit FloatingCard(QWidget *parent = nullptr);

    // Room for the shadow (black 0.3, radius 18, 8 down) outside the card.
    static QMargins shadowMargins();
    QVBoxLayout *rows() const { return m_rows; }
    // The card itself, inside the shadow's room.
    QRect cardRect() const;
    // The width left for a row's content.
    static int contentWidth() { return cardWidth - 2 * padding; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The blurred shape under the card, made again only for a new size or
    // pixel ratio.
    const QImage &shadow(const QSizeF &card, double pixelRatio);

    QVBoxLayout *m_rows;
    QImage m_shadow;
};

} // namespace quorvel
