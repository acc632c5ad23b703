#pragma once

#include <QWidget>

namespace quorvel {

class ElidedLabel;

// A title and a control side by side when both fit the width at their ideal
// sizes (with at least 8 between them), else the title above the control.
// The same two widgets move between the arrangements, so the control keeps
// its focus and state.
class AdaptiveRow : public QWidget {
    Q_OBJECT
public:
    // The row owns the content.
    AdaptiveRow(const QString &title, QWidget *content, QWidget *parent = nullptr);

    ElidedLabel *titleLabel() const { return m_title; }
    QWidget *content() const { return m_content; }
    // Whether the last placing put title and control side by side.
    bool isSideBySide() const;

    struct Arrangement {
        QSize sideBySide;
        QSize stacked;
    };
    static Arrangement measure(QSize titleHint, QSize contentHint);

    static constexpr int sideSpacing = 8;
    static constexpr int stackSpacing = 6;

private:
    class RowLayout;
    ElidedLabel *m_title;
    QWidget *m_content;
    RowLayout *m_layout;
};

} // namespace quorvel
