/*
 * Hands a URL to the desktop, turning down invalid ones first.
 */
#include "Quorvel/app/services/DesktopUrlOpener.h"

#include <QDesktopServices>

namespace quorvel {

bool DesktopUrlOpener::openUrl(const QUrl &url)
{
    return url.isValid() && QDesktopServices::openUrl(url);
}

} // namespace quorvel
