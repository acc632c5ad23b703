#pragma once

#include <QRectF>
#include <QStyledItemDelegate>

namespace quorvel {

struct TemplateRowDecoration;

// Paints the template list's rows: section headers (a folder's with its
// symbol, name, count and disclosure chevron), "None yet", and template
// rows with their status symbol, name (semibold when open), pencil, unsaved
// dot and shortcut. Each part of a row has its own help text.
class TemplateRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int templateRowHeight = 28;
    static constexpr int sectionRowHeight = 28;
    static constexpr int noteRowHeight = 22;
    // Rows are inset from the list's edges; content from the row's edge.
    static constexpr int rowInset = 6;
    static constexpr int contentInset = 8;
    static constexpr int symbolFrame = 18;
    static constexpr int spacing = 8;
    static constexpr int dotSize = 7;

    // Where the parts of a template row lie.
    struct RowParts {
        QRectF highlight;
        QRectF symbol;
        QRectF name;
        QRectF pencil; // empty when not shown
        QRectF dot;
        QRectF shortcut; // empty when it gives way to the name
        QString elidedName;
    };
    static RowParts layoutRow(const QRect &rect, const QString &name, const TemplateRowDecoration &decoration);
    static QFont nameFont(bool semibold);
    static QFont headerFont();

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    void paintSection(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintNote(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintTemplate(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
};

} // namespace quorvel
