#include "Quorvel/app/services/SystemFontCatalog.h"

#include <QFontDatabase>

namespace quorvel {

QStringList SystemFontCatalog::availableFamilies() const
{
    return QFontDatabase::families();
}

} // namespace quorvel
