#pragma once

#include <QWidget>

namespace quorvel {

class ElidedLabel;
class LinearProgress;

// The importing stage: the run's fraction as a bar, its current line, and
// why it may take a while. No button: a run is not cancelled from here.
class ImportProgressPage : public QWidget {
    Q_OBJECT
public:
    explicit ImportProgressPage(QWidget *parent = nullptr);

    void showProgress(const QString &text, double fraction);

    LinearProgress *bar() const { return m_bar; }
    QString text() const;

private:
    LinearProgress *m_bar;
    ElidedLabel *m_text;
};

} // namespace quorvel
