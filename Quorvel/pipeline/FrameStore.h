#pragma once

#include <QImage>
#include <QObject>

namespace quorvel {

// The latest picture for a view: the composite preview or a camera snapshot.
// Set on the main thread; absent (a null image) at first.
class FrameStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
public:
    explicit FrameStore(QObject *parent = nullptr);

    const QImage &image() const { return m_image; }
    bool hasImage() const { return !m_image.isNull(); }
    void setImage(const QImage &image);

signals:
    void imageChanged();

private:
    QImage m_image;
};

} // namespace quorvel
