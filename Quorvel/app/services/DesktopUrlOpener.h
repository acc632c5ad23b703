#pragma once

#include "Quorvel/app/services/IUrlOpener.h"

namespace quorvel {

// The desktop's handlers, through QDesktopServices (xdg-open and the portal).
class DesktopUrlOpener final : public IUrlOpener {
public:
    bool openUrl(const QUrl &url) override;
};

} // namespace quorvel
