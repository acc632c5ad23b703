#include "Quorvel/pipeline/FrameStore.h"

namespace quorvel {

FrameStore::FrameStore(QObject *parent) : QObject(parent)
{ }

void FrameStore::setImage(const QImage &image)
{
    // Every new picture is news, even an equal one; clearing twice is not.
    if (image.isNull() && m_image.isNull())
        return;
    m_image = image;
    emit imageChanged();
}

} // namespace quorvel
