/*
 * Turns a template's layers into rows and brings the shown rows to a new list in small steps.
 * setRows() first removes the rows whose ids are gone, then settles the places from the top down,
 * so everything above the current place is final. Rows are inserted, removed and moved only
 * between the matching begin and end calls, which views rely on to keep their indexes right.
 */
#include "Quorvel/inspector/LayerListModel.h"

#include "Quorvel/inspector/LayerRowRules.h"

#include <QSet>

namespace quorvel {

// Layers A, B, C give the rows C, B, A.
QList<LayerListModel::Row> LayerListModel::rowsFor(const QList<Layer> &layers)
{
    QList<Row> rows;
    rows.reserve(layers.size());
    for (auto it = layers.crbegin(); it != layers.crend(); ++it)
        rows.append(Row{it->id, it->name, it->content.index(), it->isHidden, it->fadeIn});
    return rows;
}

void LayerListModel::setRows(const QList<Row> &rows)
{
    if (rows == m_rows)
        return;
    // Two rows of one id would make the steps below ambiguous; such a list
    // is rare enough to simply be shown afresh.
    QSet<QUuid> ids;
    for (const Row &row : rows)
        ids.insert(row.id);
    QSet<QUuid> shownIDs;
    for (const Row &row : m_rows)
        shownIDs.insert(row.id);
    // A set smaller than its list means that an id occurs twice, and rowOf() would only ever find
    // the first of them.
    if (ids.size() != rows.size() || shownIDs.size() != m_rows.size()) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    // Rows that went, from the bottom up.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        // Going upwards, a removal shifts only rows that were already checked.
        if (ids.contains(m_rows[i].id))
            continue;
        beginRemoveRows({}, i, i);
        m_rows.removeAt(i);
        endRemoveRows();
    }
    // Then every place from the top: the row that belongs there is moved up
    // from further down, or inserted.
    for (int i = 0; i < rows.size(); ++i) {
        // Ids are unique here and the places above are settled, so the row is at i, further down,
        // or missing (-1). Example: A, B, C is to become C, A, D. B was removed above; C moves
        // from 1 to 0, A is then in place, and D is inserted at 2.
        const int at = rowOf(rows[i].id);
        if (at == i) {
            if (!(m_rows[i] == rows[i])) {
                m_rows[i] = rows[i];
                emit dataChanged(index(i), index(i));
            }
            continue;
        }
        if (at > i) {
            // The destination is the row to insert before; for a move upwards that equals the
            // final place, so no offset is needed.
            beginMoveRows({}, at, at, {}, i);
            m_rows.move(at, i);
            endMoveRows();
            // A move reports only the new place, so changed contents need a signal of their own.
            if (!(m_rows[i] == rows[i])) {
                m_rows[i] = rows[i];
                emit dataChanged(index(i), index(i));
            }
            continue;
        }
        beginInsertRows({}, i, i);
        m_rows.insert(i, rows[i]);
        endInsertRows();
    }
}

int LayerListModel::rowOf(const QUuid &id) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == id)
            return i;
    return -1;
}

QUuid LayerListModel::idAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].id : QUuid();
}

int LayerListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant LayerListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.name;
    case idRole:
        return row.id;
    case kindSymbolRole:
        return LayerRowRules::kindSymbol(row.contentCase);
    case hiddenRole:
        return row.hidden;
    case fadeInRole:
        return row.fadeIn;
    default:
        return {};
    }
}

Qt::ItemFlags LayerListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    // Rows are not selectable for Qt, as the selected layer lives in EditorSelection and is handed
    // to the view by id.
    return Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

} // namespace quorvel
