#pragma once

#include <QStringList>
#include <QWidget>

namespace quorvel {

// A row of equally wide segments of which one, or none, is shown as chosen
// (a fill without a kind the picker offers shows none). It never changes
// what it shows by itself: a click reports activated(index), and the owner
// writes the model and shows the result with setCurrentIndex (silent), so a
// choice that ends up not written (a cancelled file panel) leaves it as it
// was.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedControl(const QStringList &labels, QWidget *parent = nullptr);

    int count() const { return int(m_labels.size()); }
    QString label(int index) const { return m_labels.value(index); }
    // Segments that show a symbol each (the labels then name them for
    // tooltips and accessibility); empty: the labels are shown.
    QStringList symbols() const { return m_symbols; }
    void setSymbols(const QStringList &symbols);
    // -1: none.
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);

    QRect segmentRect(int index) const;
    int segmentAt(const QPoint &point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int height = 24;
    static constexpr int segmentPaddingX = 10;

signals:
    void activated(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int segmentWidth() const;
    QRect trackRect() const;

    QStringList m_labels;
    QStringList m_symbols;
    int m_current = -1;
    int m_pressed = -1;
    bool m_pressInside = false;
};

} // namespace quorvel
