#pragma once

#include <QWidget>

namespace quorvel {

class ElidedLabel;
class InspectorRows;

// One section of the inspector's grouped form: an optional header, the card
// of rows and an optional footer (caption, secondary, wrapped onto as many
// lines as it needs, never widening the column).
class InspectorSection : public QWidget {
    Q_OBJECT
public:
    explicit InspectorSection(const QString &header = {}, QWidget *parent = nullptr);

    QString header() const;
    void setHeader(const QString &header);
    QString footer() const;
    void setFooter(const QString &footer);

    InspectorRows *rows() const { return m_rows; }
    void addRow(QWidget *row);
    void addRows(QWidget *group);

    ElidedLabel *headerLabel() const { return m_header; }
    ElidedLabel *footerLabel() const { return m_footer; }

private:
    ElidedLabel *m_header;
    InspectorRows *m_rows;
    ElidedLabel *m_footer;
};

} // namespace quorvel
