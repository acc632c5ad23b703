#pragma once

#include "Quorvel/model/TemplateFile.h"
#include "Quorvel/store/AssetImporter.h"
#include "Quorvel/store/ImportedTemplate.h"
#include "Quorvel/store/UnreadableTemplates.h"
#include "platform/SerialQueue.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <mutex>

namespace quorvel {

// The one owner of the system's files: the saved template list, the asset
// files and the installed fonts, all below one base folder. Paths are local
// file paths. Asset identifiers are plain file names in the assets folder,
// else pictures shipped in the bundled resources folder.
class TemplateStore {
public:
    using TemplateFile = quorvel::TemplateFile;
    using SecondsClock = std::function<qint64()>;

    // Creates the "Assets" and "Fonts" folders (and so the base folder);
    // failures surface later in the operations that need them. `now` gives
    // whole seconds since 1970 for backup names.
    TemplateStore(const QString &baseFolder, const QString &resourcesFolder, SecondsClock now = {});
    // Writes a save that is still waiting.
    ~TemplateStore();

    TemplateStore(const TemplateStore &) = delete;
    TemplateStore &operator=(const TemplateStore &) = delete;

    // The process-wide store on the standard folders.
    static TemplateStore &shared();
    // ~/.local/share/Quorvel
    static QString defaultBaseFolder();
    // <prefix>/share/quorvel/resources next to the installed program, else
    // the source tree's resources when run from the build tree.
    static QString defaultResourcesFolder();

    const QString &baseURL() const { return m_baseURL; }
    const QString &assetsURL() const { return m_assetsURL; }
    const QString &fontsURL() const { return m_fontsURL; }
    const QString &resourcesURL() const { return m_resourcesURL; }
    QString templatesFileURL() const;

    // The saved list, read template by template: a template that does not
    // decode is set aside and the others are returned. Absent when there is
    // no file, when the list as a whole cannot be read, or when not one of
    // its templates decodes. A file that cannot be read whole is copied to
    // "templates-unreadable-<seconds>.json" first; until such a copy exists
    // no save replaces it. What was set aside is reported in `unreadable`.
    std::optional<QList<Template>> loadTemplates(std::optional<UnreadableTemplates> *unreadable = nullptr);
    // Hands the list to the save thread, which always writes the newest list
    // it was given, atomically. Failures are logged.
    void saveTemplates(QList<Template> templates);
    // Hands the list over as saveTemplates does and, once the save thread
    // has written it (or a newer list), deletes the asset files that were
    // unused at the moment of this call: in none of `inUse`, not in
    // `alsoKeep`, not held. A file that appears later is never touched, and
    // when the write fails nothing is deleted, so the list on disk never
    // names a deleted file.
    void saveTemplatesThenRemoveUnusedAssets(QList<Template> templates, const QList<Template> &inUse,
                                             const QSet<QString> &alsoKeep = {});
    // Returns once every list handed over so far is written (or failed).
    void waitForSaves();

    // The file of an asset: the assets folder first, then the bundled
    // resources. Absent for names that are not plain file names. Nothing is
    // cached. Safe from any thread.
    std::optional<QString> assetURL(const QString &assetID) const;
    static bool isPlainAssetName(const QString &assetID);
    // Where an asset of this id is stored in the assets folder (whether or
    // not it exists yet); absent for names that are not plain file names.
    std::optional<QString> assetFilePath(const QString &assetID) const;
    // A new identifier "<UPPER-UUID>.<extension>".
    static QString newAssetID(const QString &extension);

    // Deletes every entry of the assets folder that none of the templates
    // uses, except ids in `alsoKeep` (such as the layer clipboard's), held
    // ids, and names that a backup of an unreadable list mentions.
    void removeUnusedAssets(const QList<Template> &templates, const QSet<QString> &alsoKeep = {});
    // Keeps an asset from the sweep while an import or conversion that has
    // chosen its name is still running; holds are counted.
    void holdAsset(const QString &assetID);
    void releaseAsset(const QString &assetID);

    // Writes a template file with the bytes of every asset that resolves.
    // Throws ImportError (TemplateJSONError for a number that is not finite);
    // nothing is written then.
    void exportTemplate(const Template &value, const QString &destination) const;
    // Reads a template file, stores the assets that its layers and
    // background use under new names and returns a copy of its template
    // pointing at them; entries nothing uses are not written. Only a regular
    // file is read (a FIFO or a device is refused without waiting), its size
    // checked first. The assets are decoded one at a time, a piece at a
    // time, so memory stays near the file's size. Throws ImportError (also
    // for a file larger than maxTemplateFileBytes or with more asset entries
    // than maxTemplateFileAssets) or TemplateJSONError; a file that does not
    // decode writes nothing, asset files written before a failure to write
    // stay (unheld). Any thread. The new files stay held until releaseAssets.
    ImportedTemplate importTemplateHolding(const QString &source);
    // The same, the new files released at once.
    Template importTemplate(const QString &source);
    void releaseAssets(const QStringList &assetIDs);
    // Largest template file imported (and so exported).
    static constexpr qint64 maxTemplateFileBytes = qint64(1) << 30;
    // Most asset entries a template file may carry. A template uses at most
    // one per layer and one for its background; the bound keeps the reading
    // of a file full of entries nothing uses short.
    static constexpr qsizetype maxTemplateFileAssets = 100000;

    // Imports into "Assets" and "Fonts"; see AssetImporter.
    QString importImage(const QString &sourcePath) const;
    QFuture<ImportedVideo> importVideo(const QString &sourcePath, ProgressCallback progress = {},
                                       CancelCheck cancelled = {});
    bool installFont(const QString &sourcePath) const;
    void registerInstalledFonts() const;

    // The extension an imported asset keeps: the old identifier's own (from
    // its last path component, letters and digits only, at most 16), else
    // "png".
    static QString importedExtension(const QString &oldID);

private:
    // The copy's path, empty when it could not be made.
    QString backUpUnreadableFile();
    void writePendingSave();
    // Written: true when the list reached the file.
    bool writeTemplates(const QList<Template> &templates);
    QSet<QString> assetsInUse(const QList<Template> &templates, const QSet<QString> &alsoKeep);
    QStringList assetEntries() const;
    // Deletes those of `names` that are not held and no backup mentions.
    void removeAssets(const QStringList &names);
    bool mentionedInBackups(const QString &name, const QList<QByteArray> &backups) const;

    QString m_baseURL;
    QString m_assetsURL;
    QString m_fontsURL;
    QString m_resourcesURL;
    SecondsClock m_now;

    std::mutex m_mutex;
    std::optional<QList<Template>> m_pendingSave;
    QSet<QString> m_pendingSweep; // asset files to delete once the pending save is written
    bool m_unreadableNotBackedUp = false; // templates.json must not be replaced yet
    QHash<QString, int> m_heldAssets;

    // Last, so it stops before the state it uses goes away.
    SerialQueue m_saveQueue{QStringLiteral("quorvel.save")};
};

} // namespace quorvel
