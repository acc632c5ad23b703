#pragma once

#include "Quorvel/inspector/LayerRowRules.h"

#include <QStyledItemDelegate>

namespace quorvel {

class LayerRowsView;

// Draws one row of the layer list: the selected row's accent background,
// the drag handle, the kind's symbol, the name (secondary when hidden), the
// fade badge and the eye button, and gives each part its help text.
class LayerRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit LayerRowDelegate(LayerRowsView *view);

    // The parts of a row in the view's coordinates.
    LayerRowRules::Geometry geometry(const QRect &rowRect, const QModelIndex &index) const;
    // The help text at a point of a row.
    QString helpAt(const QRect &rowRect, const QModelIndex &index, const QPoint &point) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    int handleWidth() const;
    int badgeWidth() const;

    LayerRowsView *m_view;
};

} // namespace quorvel
