#pragma once

#include <QWidget>

namespace quorvel {

// The application's mark in the panel's header: a white camera on a purple
// disc that darkens downwards.
class AppSymbolBadge : public QWidget {
    Q_OBJECT
public:
    explicit AppSymbolBadge(QWidget *parent = nullptr);

    static constexpr int edge = 32;

    QSize sizeHint() const override { return QSize(edge, edge); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quorvel
