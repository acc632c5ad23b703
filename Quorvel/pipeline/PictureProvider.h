#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

// Where the painter gets the decoded picture of an asset id: the asset
// library in the application, plain images in tests. Nothing when the asset is
// missing or cannot be decoded.
using PictureProvider = std::function<std::optional<QImage>(const QString &assetID)>;

} // namespace quorvel
