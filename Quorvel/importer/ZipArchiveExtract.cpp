/*
 * Unpacks a ZIP file on disk into a folder: the file becomes a byte source, its entries are listed
 * from it, and list, source and folder sink go to another extract overload whose result is
 * returned unchanged.
 */
#include "Quorvel/importer/ZipArchive.h"

#include "Quorvel/importer/ExtractionBudget.h"
#include "Quorvel/importer/FileZipSource.h"
#include "Quorvel/importer/FolderExtractionSink.h"

#include <QFileInfo>

namespace quorvel::ZipArchive {

QStringList extract(const QString &zip, const QString &folder, ExtractionBudget &budget)
{
    FileZipSource source(zip);
    const QString name = QFileInfo(zip).fileName();
    // Listing first: an archive that is no ZIP leaves no folder behind.
    const QList<Entry> listed = entries(source, name);
    FolderExtractionSink sink(folder);
    return extract(listed, source, name, sink, budget);
}

QStringList extract(const QString &zip, const QString &folder)
{
    // The budget lives for this call alone, so nothing counted for one archive carries over to the
    // next.
    ExtractionBudget budget;
    return extract(zip, folder, budget);
}

} // namespace quorvel::ZipArchive
