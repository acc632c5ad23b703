#pragma once

#include <QWidget>

class QBoxLayout;

namespace quorvel {

// A thumbnail with a column of buttons and texts: side by side, top-aligned,
// when both fit the width, else the thumbnail above the column. The width
// decides alone (the row never asks for more), so it cannot switch back and
// forth. The same widgets move, keeping their state.
class PictureRow : public QWidget {
    Q_OBJECT
public:
    // The row owns both.
    PictureRow(QWidget *thumbnail, QWidget *side, QWidget *parent = nullptr);

    bool isSideBySide() const;
    // Whether a width holds both side by side.
    bool fitsSideBySide(int width) const;

    static constexpr int sideSpacing = 10;
    static constexpr int stackSpacing = 8;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int width);

    QWidget *m_thumbnail;
    QWidget *m_side;
    QBoxLayout *m_layout;
};

} // namespace quorvel
