#pragma once

#include <QWidget>

class QCheckBox;

namespace quorvel {

// One tickable entry of the review's list: a scene with its summary at the
// trailing edge, or a loose file with its kind's symbol. A click anywhere on
// the row ticks it, as a click on a checkbox's label does.
class PackEntryRow : public QWidget {
    Q_OBJECT
public:
    static PackEntryRow *scene(const QString &name, const QString &summary, QWidget *parent = nullptr);
    static PackEntryRow *file(const QString &path, QWidget *parent = nullptr);

    QCheckBox *checkBox() const { return m_check; }
    bool isChecked() const;
    // Sets the tick without reporting it.
    void setChecked(bool checked);
    // The scene's name or the file's name.
    QString title() const { return m_title; }

signals:
    // The user ticked or unticked the row.
    void toggled(bool checked);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    PackEntryRow(const QString &title, QWidget *parent);

    QString m_title;
    QCheckBox *m_check;
};

} // namespace quorvel
