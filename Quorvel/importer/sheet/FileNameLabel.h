#pragma once

#include <QWidget>

namespace quorvel {

// A file name on one line, shortened in the middle with its extension kept.
class FileNameLabel : public QWidget {
    Q_OBJECT
public:
    explicit FileNameLabel(const QString &name, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    // The text drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
};

} // namespace quorvel
