#pragma once

#include <QAbstractButton>

namespace quorvel {

// A switch across a whole form row: the title at the leading edge, the
// switch at the trailing edge; a click anywhere on the row or Space flips
// it. Reached with Tab; a click does not take the focus.
class SettingsToggle : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsToggle(const QString &title, const QString &help = {}, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The switch's track, inside the room kept for the focus ring.
    QRect trackRect() const;

    static constexpr QSize trackSize{38, 22};

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quorvel
