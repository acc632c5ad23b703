/*
 * Holds the three fixed extension sets, each built on its first call and then shared by reference.
 * Entries have no leading full stop, so looking up ".png" finds nothing.
 */
#include "Quorvel/store/FileExtensions.h"

namespace quorvel {

const QSet<QString> &imageExtensions()
{
    static const QSet<QString> set{QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                   QStringLiteral("heic"), QStringLiteral("tif"),  QStringLiteral("tiff"),
                                   QStringLiteral("gif"),  QStringLiteral("webp"), QStringLiteral("bmp")};
    return set;
}

const QSet<QString> &videoExtensions()
{
    static const QSet<QString> set{QStringLiteral("mov"), QStringLiteral("mp4"), QStringLiteral("m4v"),
                                   QStringLiteral("webm"), QStringLiteral("mkv")};
    return set;
}

// AssetImporter::registerInstalledFonts filters by this set, so a stored font with another
// extension is not registered at start-up.
const QSet<QString> &fontExtensions()
{
    static const QSet<QString> set{QStringLiteral("ttf"), QStringLiteral("otf"), QStringLiteral("ttc")};
    return set;
}

} // namespace quorvel
