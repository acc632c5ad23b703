#pragma once

#include <QWidget>

namespace quorvel {

// Behind the template editor: a violet tint at the top fading into the
// under-page colour at the bottom.
class EditorBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit EditorBackdrop(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quorvel
