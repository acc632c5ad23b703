/*
 * Builds the list on the first call and returns the same one afterwards.
 */
#include "Quorvel/importer/PackScan.h"

namespace quorvel {

const QList<QSizeF> &standardCanvasSizes()
{
    static const QList<QSizeF> sizes{{1280, 720}, {1920, 1080}, {2560, 1440}, {3840, 2160}};
    return sizes;
}

} // namespace quorvel
