#pragma once

#include <QWidget>

class QTimer;

namespace quorvel {

// A small indeterminate progress indicator: spokes that turn while shown
// (and while control animations are on).
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int edge = 16, QWidget *parent = nullptr);

    int phase() const { return m_phase; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int spokes = 8;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_edge;
    int m_phase = 0;
    QTimer *m_timer;
};

} // namespace quorvel
