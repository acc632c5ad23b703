/*
 * Keeps the template list in templates.json, its pictures and videos in an Assets folder, and
 * moves templates in and out as single files. Saves are handed to m_saveQueue, where
 * writePendingSave() writes the newest pending list and only then removes the assets marked for
 * sweeping. m_mutex guards what callers and that task share: the pending list and sweep, the held
 * assets and the flag for an unreadable list without a backup. An asset survives a sweep when a
 * template in use names it, a hold covers it or a backup mentions it. File work is done outside
 * the lock.
 */
#include "Quorvel/store/TemplateStore.h"

#include "Quorvel/model/TemplateFileReader.h"
#include "Quorvel/model/TemplateJSON.h"
#include "Quorvel/store/StoreFiles.h"
#include "platform/Logger.h"
#include "platform/files/FileBytes.h"
#include "platform/files/FileStatus.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace quorvel {

namespace {

const QString templatesFileName = QStringLiteral("templates.json");
const QString backupPrefix = QStringLiteral("templates-unreadable-");

QString displayName(const QString &path)
{
    return QStringLiteral("\u201C%1\u201D").arg(QFileInfo(path).fileName());
}

using StoreFiles::writeAtomically;

// Shifting by 30 bits turns bytes into whole units of 1,073,741,824 bytes, rounded down.
QString tooLargeMessage(const QString &name)
{
    return QStringLiteral("The file %1 is too large to import. Template files of up to %2 GB can be imported.")
        .arg(name, QString::number(TemplateStore::maxTemplateFileBytes >> 30));
}

QString tooManyAssetsMessage(const QString &name)
{
    return QStringLiteral("The file %1 can\u2019t be imported: it lists more than %2 pictures and videos, far more "
                          "than a template can show.")
        .arg(name, QLocale::system().toString(TemplateStore::maxTemplateFileAssets));
}

// The template file's bytes: a regular file only, its size checked before
// anything is read.
QByteArray readTemplateFile(const QString &source)
{
    const QString name = displayName(source);
    files::FileBytes file = files::FileBytes::read(source, TemplateStore::maxTemplateFileBytes);
    switch (file.status) {
    case files::FileBytes::Status::read:
        break;
    case files::FileBytes::Status::tooLarge:
        throw ImportError(tooLargeMessage(name));
    case files::FileBytes::Status::notRegular:
        throw ImportError(
            QStringLiteral("The file %1 couldn\u2019t be opened because it isn\u2019t a regular file.").arg(name));
    case files::FileBytes::Status::failed:
        throw ImportError(
            QStringLiteral("The file %1 couldn\u2019t be opened. %2").arg(name, files::errorText(file.error)));
    }
    // A member is not moved by a plain return, so the move is spelled out to avoid sharing the
    // bytes.
    return std::move(file.bytes);
}

std::optional<QByteArray> readWholeFile(const QString &path, QString *error = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // readAll() has no failure value and returns what it got, so only the error state tells a
    // broken read from a short file. An empty file gives empty bytes, not nullopt.
    if (file.error() != QFile::NoError) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

// ASCII only, unlike QChar::isLetterOrNumber(), which accepts letters and digits of other scripts.
bool isExtensionCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

} // namespace

// An empty clock falls back to the system time in seconds, which names the backups. An empty
// resources folder stays empty, because cleaning is skipped for it and assetURL() tests for that.
TemplateStore::TemplateStore(const QString &baseFolder, const QString &resourcesFolder, SecondsClock now)
    : m_baseURL(QDir::cleanPath(baseFolder)),
      m_assetsURL(m_baseURL + QStringLiteral("/Assets")),
      m_fontsURL(m_baseURL + QStringLiteral("/Fonts")),
      m_resourcesURL(resourcesFolder.isEmpty() ? QString() : QDir::cleanPath(resourcesFolder)),
      m_now(now ? std::move(now) : SecondsClock([] { return QDateTime::currentSecsSinceEpoch(); }))
{
    QDir().mkpath(m_assetsURL);
    QDir().mkpath(m_fontsURL);
}

TemplateStore::~TemplateStore()
{
    // Queued tasks use this, so they must finish before the members go away.
    waitForSaves();
}

TemplateStore &TemplateStore::shared()
{
    static TemplateStore store(defaultBaseFolder(), defaultResourcesFolder());
    return store;
}

QString TemplateStore::defaultBaseFolder()
{
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/Quorvel");
}

QString TemplateStore::defaultResourcesFolder()
{
    // applicationDirPath() needs an application object; without one only the source folder set at
    // build time is tried. An empty result turns the bundle lookup in assetURL() off.
    if (QCoreApplication::instance()) {
        const QString installed
            = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quorvel/resources"));
        if (QFileInfo(installed).isDir())
            return installed;
    }
    const QString sources = QStringLiteral(QUORVEL_SOURCE_RESOURCES);
    return QFileInfo(sources).isDir() ? sources : QString();
}

QString TemplateStore::templatesFileURL() const
{
    return m_baseURL + u'/' + templatesFileName;
}

// Gives nullopt when there is no file or nothing in it could be decoded, and an empty list when
// the file holds one without problems. With three templates decoded and two errors, the caller
// gets the three, and setAside is 2.
std::optional<QList<Template>> TemplateStore::loadTemplates(std::optional<UnreadableTemplates> *unreadable)
{
    // A list still waiting to be written would otherwise be missed, and the older file read in its
    // place.
    waitForSaves();
    if (unreadable)
        unreadable->reset();
    const QString path = templatesFileURL();
    QFileInfo info(path);
    if (!info.exists()) {
        std::lock_guard lock(m_mutex);
        // With no file there is nothing a save could destroy, so saving is allowed again.
        m_unreadableNotBackedUp = false;
        return std::nullopt;
    }

    QString readError;
    const std::optional<QByteArray> bytes = readWholeFile(path, &readError);
    QStringList problems;
    std::optional<QList<Template>> templates;
    int setAside = 0;
    if (!bytes) {
        problems << readError;
    } else {
        // One bad value must not hide every other template.
        try {
            QList<TemplateJSONError> errors;
            QList<Template> decoded = TemplateJSON::decodeEachTemplate(*bytes, &errors);
            for (const TemplateJSONError &error : errors)
                problems << error.message();
            setAside = int(errors.size());
            // Errors with nothing decoded leave templates unset, so a wholly damaged list is not
            // taken for an empty one.
            if (!decoded.isEmpty() || errors.isEmpty())
                templates = std::move(decoded);
        } catch (const TemplateJSONError &error) {
            problems << error.message();
        }
    }
    if (problems.isEmpty()) {
        std::lock_guard lock(m_mutex);
        m_unreadableNotBackedUp = false;
        return templates;
    }
    // Copy first, so that the caller's next save cannot lose what was set aside.
    const QString backup = backUpUnreadableFile();
    for (const QString &problem : std::as_const(problems))
        Logger::log(QStringLiteral("could not read templates: ") + problem);
    if (unreadable)
        *unreadable = UnreadableTemplates{setAside, backup};
    return templates;
}

// Copies templates.json to a name holding the current second and returns that path, or an empty
// string on failure. The outcome goes into m_unreadableNotBackedUp, which makes writeTemplates()
// refuse to replace the file until a copy exists. Takes m_mutex itself; writeTemplates() has
// released it before calling here.
QString TemplateStore::backUpUnreadableFile()
{
    const QString source = templatesFileURL();
    const QString backup = m_baseURL + u'/' + backupPrefix + QString::number(m_now()) + QStringLiteral(".json");
    // QFile::copy() does not overwrite, so a second call within the same second fails here and is
    // settled by the comparison below.
    bool done = QFile::copy(source, backup);
    if (done)
        QFile::setPermissions(backup, StoreFiles::ownerOnly);
    if (!done && QFileInfo(backup).isFile()) {
        // A copy made earlier in the same second counts when it holds the same bytes.
        const auto original = readWholeFile(source);
        const auto earlier = readWholeFile(backup);
        done = original && earlier && *original == *earlier;
    }
    {
        std::lock_guard lock(m_mutex);
        m_unreadableNotBackedUp = !done;
    }
    if (!done) {
        Logger::log(QStringLiteral("could not back up the unreadable templates.json to ") + displayName(backup)
                    + QStringLiteral("; it is kept and will not be saved over"));
    }
    return done ? backup : QString();
}

// Returns before anything is written. When lists A, B and C arrive before the task runs, A queues
// it, B and C only replace the pending list, and C alone is written.
void TemplateStore::saveTemplates(QList<Template> templates)
{
    bool post = false;
    {
        std::lock_guard lock(m_mutex);
        // Read before the assignment below, after which the list is always present and no task
        // would ever be queued.
        post = !m_pendingSave.has_value();
        m_pendingSave = std::move(templates);
    }
    // One queued task writes whatever list is newest when it runs.
    if (post)
        m_saveQueue.async([this] { writePendingSave(); });
}

void TemplateStore::waitForSaves()
{
    // An empty task waited for in turn: it relies on the queue running its tasks in order, so its
    // end means the earlier saves are done.
    m_saveQueue.sync([] {});
}

// The list templates is what gets written; inUse, alsoKeep and the current holds decide which
// files are kept. The removal itself waits in m_pendingSweep for the write.
void TemplateStore::saveTemplatesThenRemoveUnusedAssets(QList<Template> templates, const QList<Template> &inUse,
                                                        const QSet<QString> &alsoKeep)
{
    // The candidates are fixed now: an asset imported after this call is not
    // among them, whenever the save thread gets to them.
    const QSet<QString> keep = assetsInUse(inUse, alsoKeep);
    QSet<QString> unused;
    for (const QString &name : assetEntries()) {
        if (!keep.contains(name))
            unused.insert(name);
    }
    bool post = false;
    {
        std::lock_guard lock(m_mutex);
        post = !m_pendingSave.has_value();
        m_pendingSave = std::move(templates);
        // Names from an earlier call that are in use again leave the sweep. With a.png and b.png
        // pending, a call that uses b.png and finds a.png and c.png unused leaves a.png and c.png.
        m_pendingSweep.subtract(keep);
        m_pendingSweep.unite(unused);
    }
    if (post)
        m_saveQueue.async([this] { writePendingSave(); });
}

void TemplateStore::writePendingSave()
{
    QList<Template> templates;
    QSet<QString> sweep;
    {
        // List and sweep are taken in one locked step, so they belong together, and a call
        // arriving during the write finds no pending list and queues a new task.
        std::lock_guard lock(m_mutex);
        if (!m_pendingSave)
            return;
        templates = std::move(*m_pendingSave);
        m_pendingSave.reset();
        sweep.swap(m_pendingSweep);
    }
    // Only a list on disk that no longer names them lets their files go.
    if (writeTemplates(templates) && !sweep.isEmpty())
        removeAssets(QStringList(sweep.begin(), sweep.end()));
}

// Returns whether the list reached the disk, which writePendingSave() needs before it deletes
// assets.
bool TemplateStore::writeTemplates(const QList<Template> &templates)
{
    bool mustBackUp = false;
    {
        std::lock_guard lock(m_mutex);
        mustBackUp = m_unreadableNotBackedUp;
    }
    const QString path = templatesFileURL();
    // Each save tries the missing backup again, so saving resumes once one succeeds. If the file
    // has gone, there is nothing to back up.
    if (mustBackUp && QFileInfo::exists(path) && backUpUnreadableFile().isEmpty()) {
        Logger::log(QStringLiteral("could not save templates: the unreadable templates.json has no backup yet"));
        return false;
    }

    QStringList replaced;
    // JSON has no way to write infinity or NaN, so such numbers become 0 instead of failing the
    // whole save; replaced lists where.
    const QByteArray bytes = TemplateJSON::encodeTemplates(templates, TemplateJSON::Style::pretty,
                                                           TemplateJSON::NonFinite::writeZero, &replaced);
    for (const QString &where : replaced)
        Logger::log(QStringLiteral("saving templates: the number at ") + where
                    + QStringLiteral(" is not finite; 0 is saved in its place"));

    const QString error = writeAtomically(path, bytes);
    if (!error.isEmpty()) {
        Logger::log(QStringLiteral("could not save templates: ") + error);
        return false;
    }
    return true;
}

// Accepts a single path component only, so that joining it to the assets folder cannot lead out of
// it: "../templates.json" is refused for its slash. A zero character is refused because system
// calls would end the path there.
bool TemplateStore::isPlainAssetName(const QString &assetID)
{
    return !assetID.isEmpty() && assetID != QLatin1String(".") && assetID != QLatin1String("..")
        && !assetID.contains(u'/') && !assetID.contains(QChar(0));
}

// Only builds the path; the file need not exist, which lets importTemplateHolding() use it for a
// file about to be written.
std::optional<QString> TemplateStore::assetFilePath(const QString &assetID) const
{
    if (!isPlainAssetName(assetID))
        return std::nullopt;
    return m_assetsURL + u'/' + assetID;
}

// A stored asset wins over a bundled resource of the same name. Gives nullopt when neither exists
// or the name is not plain.
std::optional<QString> TemplateStore::assetURL(const QString &assetID) const
{
    const std::optional<QString> stored = assetFilePath(assetID);
    if (!stored)
        return std::nullopt;
    if (QFileInfo::exists(*stored))
        return stored;
    if (m_resourcesURL.isEmpty())
        return std::nullopt;
    // Names without an extension look for a PNG picture in the bundle.
    const qsizetype dot = assetID.lastIndexOf(u'.');
    // A dot counts only with text on both sides: "logo.svg" is used as it is, "logo" becomes
    // "logo.png" and ".logo" becomes ".logo.png".
    const QString resourceName = dot > 0 && dot < assetID.size() - 1 ? assetID : assetID + QStringLiteral(".png");
    const QString resource = m_resourcesURL + u'/' + resourceName;
    if (QFileInfo::exists(resource))
        return resource;
    return std::nullopt;
}

QString TemplateStore::newAssetID(const QString &extension)
{
    return TemplateJSON::uuidText(QUuid::createUuid()) + u'.' + extension;
}

// Both slash kinds split the path, since the name may come from another system: "C:\pics\cat.JPG"
// gives "JPG". No dot, a leading dot only, more than 16 characters or anything but ASCII letters
// and digits gives "png".
QString TemplateStore::importedExtension(const QString &oldID)
{
    const qsizetype slash = std::max(oldID.lastIndexOf(u'/'), oldID.lastIndexOf(u'\\'));
    const QString lastComponent = oldID.mid(slash + 1);
    const qsizetype dot = lastComponent.lastIndexOf(u'.');
    if (dot <= 0)
        return QStringLiteral("png");
    const QString extension = lastComponent.mid(dot + 1);
    if (extension.isEmpty() || extension.size() > 16
        || !std::all_of(extension.begin(), extension.end(), isExtensionCharacter))
        return QStringLiteral("png");
    return extension;
}

// Holds are counted, so two users of one asset must both release it before a sweep may take it. A
// new name starts at 0 and becomes 1.
void TemplateStore::holdAsset(const QString &assetID)
{
    std::lock_guard lock(m_mutex);
    ++m_heldAssets[assetID];
}

void TemplateStore::releaseAsset(const QString &assetID)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_heldAssets.find(assetID);
    // Releasing a name that is not held does nothing; the last release removes the entry, since
    // assetsInUse() keeps every key it finds.
    if (it != m_heldAssets.end() && --it.value() <= 0)
        m_heldAssets.erase(it);
}

// Looks for the name as raw bytes. It can match inside a longer name, as a.png does in data.png,
// which keeps a file that could have gone.
bool TemplateStore::mentionedInBackups(const QString &name, const QList<QByteArray> &backups) const
{
    const QByteArray needle = name.toUtf8();
    return std::any_of(backups.begin(), backups.end(), [&](const QByteArray &b) { return b.contains(needle); });
}

// Takes m_mutex for the holds, so saveTemplatesThenRemoveUnusedAssets() calls it before locking.
// With empty arguments it returns just the held names and their .part files.
QSet<QString> TemplateStore::assetsInUse(const QList<Template> &templates, const QSet<QString> &alsoKeep)
{
    QSet<QString> keep = alsoKeep;
    for (const Template &t : templates) {
        for (const QString &id : t.assetIDs())
            keep.insert(id);
    }
    std::lock_guard lock(m_mutex);
    for (auto it = m_heldAssets.cbegin(); it != m_heldAssets.cend(); ++it) {
        keep.insert(it.key());
        keep.insert(it.key() + QStringLiteral(".part")); // a conversion still writing
    }
    return keep;
}

QStringList TemplateStore::assetEntries() const
{
    const QDir assets(m_assetsURL);
    if (!assets.exists())
        return {};
    // Hidden and System also bring in dot files and broken links, so those leftovers can be swept
    // too.
    return assets.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Removes at once on the calling thread, without waiting for a save as the pending sweep does.
void TemplateStore::removeUnusedAssets(const QList<Template> &templates, const QSet<QString> &alsoKeep)
{
    const QSet<QString> keep = assetsInUse(templates, alsoKeep);
    QStringList unused;
    for (const QString &name : assetEntries()) {
        if (!keep.contains(name))
            unused << name;
    }
    removeAssets(unused);
}

void TemplateStore::removeAssets(const QStringList &names)
{
    // A backup of an unreadable list may still be recovered by hand; its
    // pictures must survive. It cannot be decoded, so look for the names.
    QList<QByteArray> backups;
    const QDir base(m_baseURL);
    for (const QString &name : base.entryList({backupPrefix + QStringLiteral("*.json")}, QDir::Files | QDir::Hidden)) {
        if (auto bytes = readWholeFile(base.filePath(name)))
            backups << *bytes;
    }
    // Held now, though not when the names were chosen.
    const QSet<QString> held = assetsInUse({}, {});

    const QDir assets(m_assetsURL);
    for (const QString &name : names) {
        if (!isPlainAssetName(name) || held.contains(name) || mentionedInBackups(name, backups))
            continue;
        const QString path = assets.filePath(name);
        const QFileInfo info(path);
        // A link to a folder is removed as a link; going through it would delete the contents of
        // the folder it points to.
        if (info.isDir() && !info.isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

void TemplateStore::exportTemplate(const Template &value, const QString &destination) const
{
    TemplateFile file;
    file.version = 1;
    file.templateValue = value;
    // A file that import would refuse is not written: Base64 takes four
    // characters for every three bytes.
    qint64 encodedBytes = 0;
    for (const QString &id : value.assetIDs()) {
        // An asset used by several layers is stored and counted once.
        if (file.assets.contains(id))
            continue;
        if (const std::optional<QString> url = assetURL(id)) {
            // Rounds up to whole groups of three: 10 bytes give 12 / 3 * 4 = 16 characters. The
            // sum is checked before the asset is read, so an oversized one is not loaded first.
            encodedBytes += (QFileInfo(*url).size() + 2) / 3 * 4;
            if (encodedBytes > maxTemplateFileBytes) {
                throw ImportError(QStringLiteral("The template \u201C%1\u201D is too large to export. Its pictures "
                                                 "and videos must fit in a template file of %2 GB.")
                                      .arg(value.name, QString::number(maxTemplateFileBytes >> 30)));
            }
            if (std::optional<QByteArray> bytes = readWholeFile(*url))
                file.assets.insert(id, *bytes);
        }
    }
    // The user's own file, with the usual rights (not the store's).
    const QByteArray bytes = TemplateJSON::encodeTemplateFile(file);
    QSaveFile out(destination);
    QString error;
    // Commit comes last and runs only if opening and writing worked, so a failure leaves an
    // existing file at the destination as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        error = out.errorString();
    if (!error.isEmpty()) {
        throw ImportError(
            QStringLiteral("The file %1 couldn\u2019t be saved. %2").arg(displayName(destination), error));
    }
}

// Drops the holds before returning, so from then on the new files last only if the template is in
// the list given to the next sweep. Callers that need longer use importTemplateHolding().
Template TemplateStore::importTemplate(const QString &source)
{
    ImportedTemplate imported = importTemplateHolding(source);
    releaseAssets(imported.heldAssets);
    return std::move(imported.value);
}

void TemplateStore::releaseAssets(const QStringList &assetIDs)
{
    for (const QString &id : assetIDs)
        releaseAsset(id);
}

// Reads a template file, stores the assets it uses under new names and points the template at
// them. On success the holds pass to the caller, who must give heldAssets to releaseAssets() once
// the template is in the list.
ImportedTemplate TemplateStore::importTemplateHolding(const QString &source)
{
    const QByteArray bytes = readTemplateFile(source);
    // Every asset is checked before the first is written, then decoded
    // straight into its file one piece at a time.
    const TemplateFileReader file = [&] {
        try {
            return TemplateFileReader(bytes, maxTemplateFileAssets);
        } catch (const TemplateFileReader::TooManyAssets &) {
            throw ImportError(tooManyAssetsMessage(displayName(source)));
        }
    }();

    ImportedTemplate imported;
    Template &result = imported.value;
    result = file.templateValue().duplicated();
    // The name is set from the file again, whatever duplicated() made of it.
    result.name = file.templateValue().name;

    // Only what the template shows is written: entries nothing uses would
    // only fill the assets folder.
    const QStringList used = result.assetIDs();
    const QSet<QString> usedIDs(used.cbegin(), used.cend());
    QHash<QString, QString> renamed;
    for (const QString &oldID : file.assetIDs()) {
        if (!usedIDs.contains(oldID))
            continue;
        // The old key comes from outside; only its extension survives, so the
        // new name is always a plain file name inside the assets folder.
        const QString newID = newAssetID(importedExtension(oldID));
        // Held before the file exists, so a sweep on the save thread never meets it unprotected.
        holdAsset(newID);
        imported.heldAssets << newID;
        const QString error = writeAtomically(*assetFilePath(newID), [&](QSaveFile &out) {
            return file.readAsset(
                oldID, [&out](QByteArrayView piece) { return out.write(piece.data(), piece.size()) == piece.size(); });
        });
        if (!error.isEmpty()) {
            // Assets already written stay behind without a hold and a template, so a later sweep
            // can remove them.
            releaseAssets(imported.heldAssets);
            throw ImportError(QStringLiteral("The picture or video of %1 couldn\u2019t be stored. %2")
                                  .arg(displayName(source), error));
        }
        renamed.insert(oldID, newID);
    }

    // An ID for which the file brought no asset stays unchanged; assetURL() may still find it
    // among the bundled resources.
    const auto remap = [&](std::optional<QString> &assetID) {
        if (assetID) {
            const auto found = renamed.constFind(*assetID);
            if (found != renamed.constEnd())
                assetID = found.value();
        }
    };
    for (Layer &layer : result.layers) {
        if (auto *image = std::get_if<ImageContent>(&layer.content))
            remap(image->assetID);
        else if (auto *video = std::get_if<VideoContent>(&layer.content))
            remap(video->assetID);
    }
    if (result.background)
        remap(result.background->assetID);
    return imported;
}

// Sets no hold, unlike importVideo(), so a sweep spares the new picture only if a list in use or
// alsoKeep names it.
QString TemplateStore::importImage(const QString &sourcePath) const
{
    return AssetImporter(m_assetsURL, m_fontsURL).importImage(sourcePath);
}

QFuture<ImportedVideo> TemplateStore::importVideo(const QString &sourcePath, ProgressCallback progress,
                                                  CancelCheck cancelled)
{
    // The sweep must not take the new file while it is being copied or converted.
    AssetImporter importer(m_assetsURL, m_fontsURL);
    // The callbacks capture this, so the store must outlive the import. They are set before
    // importVideo() starts, and while a name is held assetsInUse() also protects its .part file.
    importer.setAssetHold([this](const QString &id) { holdAsset(id); },
                          [this](const QString &id) { releaseAsset(id); });
    return importer.importVideo(sourcePath, std::move(progress), std::move(cancelled));
}

bool TemplateStore::installFont(const QString &sourcePath) const
{
    return AssetImporter(m_assetsURL, m_fontsURL).installFont(sourcePath);
}

void TemplateStore::registerInstalledFonts() const
{
    AssetImporter(m_assetsURL, m_fontsURL).registerInstalledFonts();
}

} // namespace quorvel
