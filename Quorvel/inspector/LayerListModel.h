#pragma once

#include "Quorvel/model/Layer.h"

#include <QAbstractListModel>

namespace quorvel {

// The rows of the layer list: one per layer, front-most first (the reverse
// of the drawing order). It follows the template with the fine-grained
// signals (rows removed, moved, inserted, changed), never a reset, so the
// view keeps its hover and drag while the template changes under it.
class LayerListModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Row {
        QUuid id;
        QString name;
        std::size_t contentCase = 0;
        bool hidden = false;
        double fadeIn = 0;
        bool operator==(const Row &) const = default;
    };

    enum Role {
        idRole = Qt::UserRole + 1,
        kindSymbolRole,
        hiddenRole,
        fadeInRole,
    };

    using QAbstractListModel::QAbstractListModel;

    // The rows a template's layers give, front-most first.
    static QList<Row> rowsFor(const QList<Layer> &layers);
    // Brings the rows to these, by ids.
    void setRows(const QList<Row> &rows);
    const QList<Row> &rows() const { return m_rows; }
    // The row of a layer id, or -1.
    int rowOf(const QUuid &id) const;
    QUuid idAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<Row> m_rows;
};

} // namespace quorvel
