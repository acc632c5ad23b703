#pragma once

#include <QAbstractButton>

namespace quorvel {

// A switch across a whole form row: the title at the leading edge, the
// switch at the trailing edge; a click anywhere on the row flips it. Its
// user signal is clicked(bool); setChecked (through InspectorKit) is silent.
class InspectorToggle : public QAbstractButton {
    Q_OBJECT
public:
    explicit InspectorToggle(const QString &title, const QString &help = {}, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QRect trackRect() const;

    static constexpr QSize trackSize{34, 20};

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quorvel
