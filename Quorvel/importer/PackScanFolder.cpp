#include "Quorvel/importer/PackScan.h"

#include "Quorvel/importer/CancellableExtractionSink.h"
#include "Quorvel/importer/CancellationToken.h"
#include "Quorvel/importer/ExtractionBudget.h"
#include "Quorvel/importer/FileZipSource.h"
#include "Quorvel/importer/FolderExtractionSink.h"
#include "Quorvel/importer/ImportLimits.h"
#include "Quorvel/importer/OBSReader.h"
#include "Quorvel/importer/PackFileBytes.h"
#include "Quorvel/importer/PackNames.h"
#include "Quorvel/importer/PackReaders.h"
#include "Quorvel/importer/StreamlabsConfigError.h"
#include "Quorvel/importer/StreamlabsReader.h"
#include "Quorvel/importer/ZipArchive.h"
#include "Quorvel/model/ImportError.h"
#include "Quorvel/store/FileExtensions.h"
#include "Quorvel/store/FontRegistry.h"
#include "platform/files/FileStatus.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <vector>

namespace quorvel {

namespace {

QString lastComponent(const QString &path)
{
    return path.section(QLatin1Char('/'), -1);
}

QString lowerExtension(const QString &path)
{
    return QFileInfo(path).suffix().toLower();
}

// "<parent>/<prefix><UUID>", the UUID in upper case.
QString newFolderPath(const QString &parent, QLatin1String prefix)
{
    return parent + QLatin1Char('/') + prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// The folders one scan made; all of them are removed again unless the scan
// keeps them.
class MadeFolders {
public:
    MadeFolders() = default;
    MadeFolders(const MadeFolders &) = delete;
    MadeFolders &operator=(const MadeFolders &) = delete;
    ~MadeFolders()
    {
        if (m_kept)
            return;
        // Errors are ignored: the error that ended the scan is the one told.
        for (auto folder = m_folders.crbegin(); folder != m_folders.crend(); ++folder)
            QDir(*folder).removeRecursively();
    }

    void add(const QString &folder) { m_folders.push_back(folder); }
    void keep() { m_kept = true; }

private:
    std::vector<QString> m_folders;
    bool m_kept = false;
};

// Unpacks an archive into a new folder, drawing on the pack's budget.
void extractInto(const QString &archive, const QString &folder, ExtractionBudget &budget,
                 const CancellationToken &cancel, MadeFolders &made)
{
    FileZipSource source(archive);
    const QString name = QFileInfo(archive).fileName();
    // Listed first: an archive that is no ZIP leaves no folder behind.
    const QList<ZipArchive::Entry> listed = ZipArchive::entries(source, name);
    cancel.throwIfCancelled();
    FolderExtractionSink folderSink(folder);
    made.add(folder);
    CancellableExtractionSink sink(folderSink, cancel);
    ZipArchive::extract(listed, source, name, sink, budget);
}

template<typename Test> std::optional<QString> firstFile(const FileIndex &index, Test test)
{
    const QStringList &files = index.files();
    const auto found = std::find_if(files.cbegin(), files.cend(), test);
    if (found == files.cend())
        return std::nullopt;
    return *found;
}

bool isConfig(const QString &path)
{
    return lastComponent(path).toLower() == QLatin1String("config.json");
}

// The pack's font files, in index order, registered for this process from
// their bytes; at most ImportLimits::maxPackFonts of them, larger files left
// out.
QStringList registerPackFonts(const FileIndex &index, const CancellationToken &cancel)
{
    QStringList fonts;
    for (const QString &file : index.files()) {
        if (!fontExtensions().contains(lowerExtension(file)))
            continue;
        if (fonts.size() == ImportLimits::maxPackFonts)
            break;
        cancel.throwIfCancelled();
        const PackFileBytes font = PackFileBytes::read(file, ImportLimits::maxPackFontBytes);
        if (!font.isRead())
            continue;
        FontRegistry::registerFontData(font.bytes);
        fonts << file;
    }
    return fonts;
}

// Pictures and videos, by path in the file manager's order (numbers by
// value, case ignored).
QStringList looseFiles(const FileIndex &index)
{
    QStringList media;
    for (const QString &file : index.files()) {
        const QString extension = lowerExtension(file);
        if (imageExtensions().contains(extension) || videoExtensions().contains(extension))
            media << file;
    }
    // Qt's collator compares plain code points in the C locale, numbers
    // included; English order stands in for it there.
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(media.begin(), media.end(),
                     [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    return media;
}

// An unpacked ".overlay" says why its "config.json" cannot be read (too
// large, nested too deeply, not an overlay's) rather than becoming a folder of
// loose files; a pack folder takes such a file for some other program's.
enum class Config { mayBeAnotherProgramsConfig, isTheOverlays };

PackScan scanIn(const QString &folder, const QString &name, const std::optional<QString> &temporaryFolder,
                const PackReaders &readers, const CancellationToken &cancel, ExtractionBudget &budget,
                MadeFolders &made, Config config = Config::mayBeAnotherProgramsConfig)
{
    // Absolute paths name files of this computer: trusted only in a folder
    // the user chose, never in one unpacked from an archive.
    const FileIndex index(folder,
                          temporaryFolder ? FileIndex::AbsolutePaths::refused : FileIndex::AbsolutePaths::allowed);
    cancel.throwIfCancelled();
    const QStringList fonts = registerPackFonts(index, cancel);

    std::optional<PackScan> result;
    if (const auto configFile = firstFile(index, isConfig)) {
        PackReaders::StreamlabsRead read;
        try {
            read = readers.openStreamlabs(*configFile);
        } catch (const StreamlabsConfigError &) {
            if (config == Config::isTheOverlays)
                throw;
        } catch (const ImportError &) {
            // Some other program's configuration: look further.
        }
        if (read) {
            cancel.throwIfCancelled();
            result = read(index);
        }
    }

    if (!result) {
        if (const auto overlay
            = firstFile(index, [](const QString &file) { return lowerExtension(file) == QLatin1String("overlay"); })) {
            const QString extracted
                = newFolderPath(temporaryFolder.value_or(QDir::tempPath()), QLatin1String("overlay-"));
            extractInto(*overlay, extracted, budget, cancel, made);
            const FileIndex inner(extracted);
            const auto overlayConfig = firstFile(inner, isConfig);
            if (!overlayConfig)
                throw ImportError(
                    QStringLiteral("“%1” doesn't look like a Streamlabs overlay.").arg(lastComponent(*overlay)));
            const PackReaders::StreamlabsRead read = readers.openStreamlabs(*overlayConfig);
            if (!read)
                throw ImportError(QStringLiteral("This doesn't look like a Streamlabs overlay."));
            // A file of the overlay wins a look-up by name over one beside it.
            const FileIndex combined(extracted, inner.files() + index.files());
            cancel.throwIfCancelled();
            result = read(combined);
            if (!temporaryFolder)
                result->temporaryFolder = extracted;
        }
    }

    if (!result) {
        for (const QString &file : index.files()) {
            if (lowerExtension(file) != QLatin1String("json"))
                continue;
            cancel.throwIfCancelled();
            if (OBSReader::isSceneCollection(file)) {
                result = readers.readOBS(file, index);
                break;
            }
        }
    }

    if (!result) {
        PackScan files;
        files.format = PackScan::Format::files;
        files.looseFiles = looseFiles(index);
        if (files.looseFiles.isEmpty()) {
            for (const QString &file : index.files()) {
                cancel.throwIfCancelled();
                if (lowerExtension(file) == QLatin1String("json") && StreamlabsReader::isDesktopCollectionFile(file))
                    throw ImportError(StreamlabsReader::desktopCollectionMessage());
            }
            throw ImportError(QStringLiteral("No overlays found in “%1”. Quorvel looks for an OBS scene collection "
                                             "(.json), a Streamlabs .overlay, or PNG, GIF, WebM, MOV and MP4 files.")
                                  .arg(name));
        }
        result = std::move(files);
    }

    result->name = PackNames::shown(name);
    result->fonts = fonts;
    if (temporaryFolder)
        result->temporaryFolder = temporaryFolder;
    // A scan cancelled while a reader worked gives nothing either.
    cancel.throwIfCancelled();
    return std::move(*result);
}

} // namespace

PackScan PackScan::scanFolder(const QString &folder, const QString &name, const std::optional<QString> &temporaryFolder,
                              const PackReaders &readers, const CancellationToken &cancel,
                              const ExtractionBudget::Limits &limits)
{
    ExtractionBudget budget(limits);
    MadeFolders made;
    PackScan result = scanIn(folder, name, temporaryFolder, readers, cancel, budget, made);
    made.keep();
    return result;
}

PackScan PackScan::scan(const QString &chosen, const PackReaders &readers, const CancellationToken &cancel,
                        const ExtractionBudget::Limits &limits)
{
    cancel.throwIfCancelled();
    const QString path = QDir::cleanPath(chosen);
    const QFileInfo info(path);
    if (files::fileKindFollowingLinks(path) == files::FileKind::folder)
        return scanFolder(path, info.fileName(), std::nullopt, readers, cancel, limits);

    const QString extension = info.suffix().toLower();
    if (extension == QLatin1String("zip") || extension == QLatin1String("overlay")) {
        // One budget for the archive and any ".overlay" inside it.
        ExtractionBudget budget(limits);
        MadeFolders made;
        const QString folder = newFolderPath(QDir::tempPath(), QLatin1String("QuorvelImport-"));
        extractInto(path, folder, budget, cancel, made);
        PackScan result = scanIn(folder, info.completeBaseName(), folder, readers, cancel, budget, made,
                                 extension == QLatin1String("overlay") ? Config::isTheOverlays
                                                                       : Config::mayBeAnotherProgramsConfig);
        made.keep();
        return result;
    }

    if (extension == QLatin1String("json")) {
        const FileIndex index(info.absolutePath(), FileIndex::AbsolutePaths::allowed);
        cancel.throwIfCancelled();
        PackScan result = readers.readOBS(path, index);
        result.name = PackNames::shown(info.completeBaseName());
        cancel.throwIfCancelled();
        return result;
    }

    throw ImportError(QStringLiteral("Choose an overlay pack folder, a .zip, an OBS scene collection (.json) or a "
                                     "Streamlabs .overlay file."));
}

} // namespace quorvel
