#pragma once

#include <QImage>
#include <QWidget>

namespace quorvel {

// A small picture on a checkerboard in a rounded frame (corner radius 5):
// cropped to fill the frame, or fitted whole inside it. Without a picture
// it shows the "photo" symbol in the secondary style.
class PictureThumbnail : public QWidget {
    Q_OBJECT
public:
    enum class Mode { fill, fit };

    explicit PictureThumbnail(QSize size = defaultSize, Mode mode = Mode::fill, QWidget *parent = nullptr);

    const QImage &picture() const { return m_picture; }
    // A null image shows the symbol.
    void setPicture(const QImage &picture);

    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return m_size; }

    static constexpr QSize defaultSize{112, 63};

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize m_size;
    Mode m_mode;
    QImage m_picture;
};

} // namespace quorvel
