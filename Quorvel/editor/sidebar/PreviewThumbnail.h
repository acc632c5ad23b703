#pragma once

#include <QImage>
#include <QUuid>
#include <QWidget>

#include <optional>

namespace quorvel {

// The preview card's picture of a template: a 16:9 checkerboard (squares of
// 8) with the rendered picture stretched over it, in a rounded frame with a
// light hairline. Dragging it carries the template to the canvas.
class PreviewThumbnail : public QWidget {
    Q_OBJECT
public:
    static constexpr double squareSize = 8;
    static constexpr double cornerRadius = 8;

    explicit PreviewThumbnail(QWidget *parent = nullptr);

    // None: only the checkerboard shows.
    void setPicture(const std::optional<QImage> &picture);
    const std::optional<QImage> &picture() const { return m_picture; }
    void setTemplateID(const std::optional<QUuid> &id) { m_templateID = id; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::optional<QImage> m_picture;
    std::optional<QUuid> m_templateID;
    std::optional<QPoint> m_pressedAt;
};

} // namespace quorvel
