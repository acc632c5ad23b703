#pragma once

#include <QAbstractButton>

namespace quorvel {

// A switch across a whole form row: the title at the leading edge, the
// switch at the trailing edge; a click anywhere on the row or Space flips
// it. Reached with Tab unless the owner sets another focus policy.
class SwitchRow : public QAbstractButton {
    Q_OBJECT
public:
    struct Metrics {
        QSize track;
        // Between the title and the switch.
        int labelGap;
    };
    // Forms in their own window, and the narrower inspector column.
    static constexpr Metrics regular{{38, 22}, 16};
    static constexpr Metrics compact{{34, 20}, 8};

    explicit SwitchRow(const QString &title, const QString &help = {}, Metrics metrics = regular,
                       QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The switch's track, inside the room kept for the focus ring.
    QRect trackRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Metrics m_metrics;
};

} // namespace quorvel
