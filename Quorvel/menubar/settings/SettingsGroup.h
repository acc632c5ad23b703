#pragma once

#include <QWidget>

class QFormLayout;

namespace quorvel {

class ElidedLabel;

// One section of the settings form: a plain title, a card whose rows are a
// form (label at the leading edge, value at the trailing edge, or one widget
// across the row) with a hairline between rows, and an optional footer.
class SettingsGroup : public QWidget {
    Q_OBJECT
public:
    explicit SettingsGroup(const QString &title, QWidget *parent = nullptr);

    QString title() const;
    void setFooter(const QString &text);
    QString footer() const;

    // A labelled row; the help text belongs to the whole row. Returns the
    // row's index.
    int addRow(const QString &label, QWidget *value, const QString &help = {});
    // A widget across the whole row.
    int addWideRow(QWidget *widget);
    void setRowVisible(int row, bool visible);
    bool isRowVisible(int row) const;
    QFormLayout *form() const { return m_form; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ElidedLabel *m_title;
    QWidget *m_card;
    QFormLayout *m_form;
    ElidedLabel *m_footer;
};

} // namespace quorvel
