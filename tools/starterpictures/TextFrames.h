#pragma once

#include <QList>
#include <QRectF>
#include <QString>

namespace quorvel::starterpictures {

// The frames, in design points, of every layer other than a picture in the
// built-in templates that show `assetID`: where their text goes, so the
// picture must stay clear there.
QList<QRectF> textFramesOver(const QString &assetID);

} // namespace quorvel::starterpictures
