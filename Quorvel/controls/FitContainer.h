#pragma once

#include <QList>
#include <QWidget>

namespace quorvel {

// Shows the first of several forms whose ideal width fits the width it is
// given, the last when none does (a toolbar with titles, without titles,
// wrapped). Forms are measured from their size hints, cached until a form
// asks for a new layout, never from the form on screen: switching forms
// cannot change the measures and so cannot switch back and forth.
class FitContainer : public QWidget {
    Q_OBJECT
public:
    explicit FitContainer(QWidget *parent = nullptr);

    // The container owns the form.
    void addForm(QWidget *form);
    int formCount() const { return int(m_forms.size()); }
    QWidget *form(int index) const { return m_forms.value(index); }
    // The form shown at the current width; -1 without forms.
    int currentIndex() const { return m_current; }

    // The first width that fits, else the last index; -1 for no widths.
    static int chooseFittingForm(const QList<int> &idealWidths, int available);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

signals:
    void currentIndexChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void measure() const;
    int indexFor(int width) const;
    void arrange();

    QList<QWidget *> m_forms;
    mutable QList<QSize> m_hints;
    mutable QList<QSize> m_minimums;
    mutable bool m_measured = false;
    int m_current = -1;
};

} // namespace quorvel
