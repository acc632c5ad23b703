#pragma once

#include <QUrl>

namespace quorvel {

// Opens a URL or a local folder with the desktop's handler.
class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    // Whether a handler took it.
    virtual bool openUrl(const QUrl &url) = 0;
};

} // namespace quorvel
