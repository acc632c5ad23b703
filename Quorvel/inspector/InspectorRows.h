#pragma once

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace quorvel {

// The rows of one section of the inspector's grouped form, top to bottom,
// with a hairline between two shown rows. Each row is padded by the form's
// row padding and shown or hidden with the row itself (row->setVisible), so
// conditional rows need no bookkeeping. An editor whose rows belong to the
// section it sits in (a fill editor's kind, colour and stop rows) brings an
// InspectorRows of its own without a card and is added with addRows.
class InspectorRows : public QWidget {
    Q_OBJECT
public:
    explicit InspectorRows(QWidget *parent = nullptr);
    ~InspectorRows() override;

    // The rounded card behind the rows (a section's own list); off for the
    // rows of an editor nested in a section.
    bool hasCard() const { return m_card; }
    void setCard(bool card);

    // The list takes the row; it goes when the row is deleted.
    void addRow(QWidget *row);
    void insertRow(int index, QWidget *row);
    // Another list's rows, joining this list without padding of their own.
    void addRows(QWidget *group);
    // Takes the row out and deletes it later (it may be sending the signal
    // that removes it).
    void removeRow(QWidget *row);

    int rowCount() const { return int(m_rows.size()); }
    QWidget *rowAt(int index) const;
    // Shown rows, in order.
    QList<QWidget *> shownRows() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry {
        QWidget *row;
        QWidget *holder;
    };
    void insertEntry(int index, QWidget *row, bool padded);
    qsizetype indexOfRow(const QObject *row) const;

    QVBoxLayout *m_layout;
    QList<Entry> m_rows;
    bool m_card = true;
};

} // namespace quorvel
