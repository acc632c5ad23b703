#pragma once

#include <QWidget>

namespace quorvel {

// A slim determinate progress bar: an accent fill over a track.
class LinearProgress : public QWidget {
    Q_OBJECT
public:
    explicit LinearProgress(QWidget *parent = nullptr);

    double fraction() const { return m_fraction; }
    // Clamped to 0…1.
    void setFraction(double fraction);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fraction = 0;
};

} // namespace quorvel
