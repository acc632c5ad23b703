/*
 * Drives the import sheet from choosing a pack through reading, review and importing to the
 * summary. The scan and the import run on worker threads and work on copies; their results come
 * back through the future watchers and are settled on the model's own thread, where the state
 * changes. m_reading and m_importing say which result is still to be settled, and the stage
 * decides which actions are accepted. The model also owns the unpacked copy of a pack, which must
 * outlive an import that reads it and be removed afterwards. Once the sheet is closed and no work
 * is left, released is emitted.
 */
#include "Quorvel/importer/ImportSheetModel.h"

#include "Quorvel/importer/CancellationToken.h"
#include "Quorvel/importer/ImportSheetTexts.h"
#include "Quorvel/model/ImportError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent>

#include <cmath>
#include <new>

namespace quorvel {

ImportSheetModel::ImportSheetModel(ImportSheetServices services, QObject *parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_readWatcher(new QFutureWatcher<ReadOutcome>(this)),
      m_importWatcher(new QFutureWatcher<ImportResult>(this))
{
    m_workers.setMaxThreadCount(2);
    // The signal may arrive after shutDown has settled the read; m_reading is false by then and
    // nothing is settled twice. The import below works the same way.
    connect(m_readWatcher, &QFutureWatcherBase::finished, this, [this] {
        if (m_reading)
            settleRead();
    });
    connect(m_importWatcher, &QFutureWatcherBase::finished, this, [this] {
        if (m_importing)
            settleImport();
    });
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &ImportSheetModel::shutDown);
}

ImportSheetModel::~ImportSheetModel()
{
    // Keeps releaseWhenIdle from emitting released for a model that is already being destroyed.
    m_released = true;
    if (m_reading) {
        m_readToken->cancel();
        // Cancelling only asks the worker to stop, so its result has to be awaited: a scan that
        // still completed may have left an unpacked folder to remove.
        m_read.waitForFinished();
        m_reading = false;
        const ReadOutcome outcome = m_read.result();
        if (outcome.scan)
            removeFolder(outcome.scan->temporaryFolder);
    }
    if (m_importing) {
        m_importToken->cancel();
        m_import.waitForFinished();
        m_importing = false;
        // Nobody is left to add a run that completed before it saw the token.
        ImportResult result = m_import.result();
        if (m_services.discardAssets)
            m_services.discardAssets(result);
    }
    // Comes after the wait for the import, which may read files from this folder.
    if (m_scan)
        removeFolder(m_scan->temporaryFolder);
}

// ---- state

void ImportSheetModel::setStage(Stage stage)
{
    // Emits even when the stage stays the same, unlike the setters below.
    m_stage = stage;
    emit stageChanged();
}

void ImportSheetModel::setOptions(const ImportOptions &options)
{
    if (options == m_options)
        return;
    m_options = options;
    emit optionsChanged();
}

void ImportSheetModel::setError(const std::optional<QString> &error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

void ImportSheetModel::setChosenFromJSON(bool fromJSON)
{
    if (fromJSON == m_chosenFromJSON)
        return;
    m_chosenFromJSON = fromJSON;
    emit chosenFromJSONChanged();
}

bool ImportSheetModel::isWorking() const
{
    return m_reading || m_importing;
}

// ---- choosing and reading

void ImportSheetModel::choosePack(Choice choice)
{
    if ((m_stage != Stage::choose && m_stage != Stage::review) || m_sheetClosed || !m_services.choose)
        return;
    // The dialog runs its own event loop, in which the sheet may go.
    const QPointer<ImportSheetModel> self(this);
    const std::optional<QString> chosen = m_services.choose(choice);
    if (!self || !chosen || chosen->isEmpty())
        return;
    // readPack checks the stage again, since it may have changed while the dialog was open.
    readPack(*chosen);
}

void ImportSheetModel::readPack(const QString &path)
{
    if ((m_stage != Stage::choose && m_stage != Stage::review) || isWorking() || m_sheetClosed || !m_services.scan)
        return;
    // Removes the earlier pack's unpacked copy. Its scan stays in m_scan, without the folder,
    // until a new one replaces it.
    removeTemporaryFolder();
    const QString chosen = QDir::cleanPath(path);
    setChosenFromJSON(QFileInfo(chosen).suffix().toLower() == QLatin1String("json"));
    setError(std::nullopt);
    setStage(Stage::reading);

    m_readToken = std::make_shared<CancellationToken>();
    m_reading = true;
    // The worker gets copies of the service, the path and the shared token, never the model
    // itself. Sharing the token keeps it alive for the scan even after settleRead has dropped the
    // model's reference.
    m_read = QtConcurrent::run(&m_workers, [scan = m_services.scan, token = m_readToken, chosen] {
        ReadOutcome outcome;
        try {
            outcome.scan = scan(chosen, *token);
        } catch (const ImportError &error) {
            outcome.error = error.message();
        } catch (const ImportCancelled &) {
            outcome.cancelled = true;
        } catch (const std::bad_alloc &) {
            // Has to stand before std::exception, its base class, which would otherwise catch it
            // first.
            outcome.error = QStringLiteral("The pack couldn't be read because there isn't enough memory.");
        } catch (const std::exception &error) {
            outcome.error = QStringLiteral("The pack couldn't be read because of an unexpected error (%1).")
                                .arg(QString::fromUtf8(error.what()));
        }
        return outcome;
    });
    m_readWatcher->setFuture(m_read);
}

void ImportSheetModel::settleRead()
{
    // Cleared before readFinished, because releaseWhenIdle does nothing while a read counts as
    // running.
    m_reading = false;
    m_readToken.reset();
    readFinished(m_read.result());
    m_read = {};
}

void ImportSheetModel::readFinished(const ReadOutcome &outcome)
{
    if (m_sheetClosed) {
        // Nobody will review this pack: its unpacked copy goes now.
        if (outcome.scan)
            removeFolder(outcome.scan->temporaryFolder);
        releaseWhenIdle();
        return;
    }
    if (!outcome.scan) {
        // A cancelled read goes back to choosing without an error message.
        if (!outcome.cancelled)
            setError(outcome.error);
        setStage(Stage::choose);
        return;
    }
    m_scan = *outcome.scan;
    emit scanChanged();

    // Choices made for an earlier pack are dropped.
    ImportOptions options;
    // The review starts with each scene chosen, the pack's own canvas, and the loose files that
    // defaultFiles picks.
    options.canvas = m_scan->canvas;
    for (const PackScene &scene : std::as_const(m_scan->scenes))
        options.sceneIDs.insert(scene.id);
    options.fileURLs = defaultFiles(m_scan->looseFiles);
    setOptions(options);
    setStage(Stage::review);
}

std::optional<QString> ImportSheetModel::droppedPack(const QList<QUrl> &urls)
{
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return std::nullopt;
    const QString path = QDir::cleanPath(urls.first().toLocalFile());
    const QFileInfo info(path);
    // A folder is accepted whatever its name; a file needs one of the extensions below, in upper
    // or lower case, so "Pack.ZIP" passes and "pack.rar" doesn't.
    if (info.isDir())
        return path;
    static const QStringList packExtensions{QStringLiteral("zip"), QStringLiteral("overlay"), QStringLiteral("json")};
    if (info.isFile() && packExtensions.contains(info.suffix().toLower()))
        return path;
    return std::nullopt;
}

bool ImportSheetModel::acceptsDrops() const
{
    return (m_stage == Stage::choose || m_stage == Stage::review) && !isWorking() && !m_sheetClosed;
}

bool ImportSheetModel::dropPack(const QList<QUrl> &urls)
{
    if (!acceptsDrops())
        return false;
    const std::optional<QString> pack = droppedPack(urls);
    if (!pack)
        return false;
    readPack(*pack);
    // Says that the drop was recognised as a pack, not that it could be read; the outcome of
    // reading arrives later through the stage and the error.
    return true;
}

const QStringList &ImportSheetModel::skippedFileWords()
{
    // Must be lower case, as defaultFiles looks for them in lower-cased paths. With its hyphen,
    // "logo-" matches "logo-dark.png" but not "logo.png".
    static const QStringList words{
        QStringLiteral("panel"),   QStringLiteral("emote"),      QStringLiteral("badge"),  QStringLiteral("alert"),
        QStringLiteral("stinger"), QStringLiteral("transition"), QStringLiteral("banner"), QStringLiteral("profile"),
        QStringLiteral("icon"),    QStringLiteral("logo-"),
    };
    return words;
}

QSet<QString> ImportSheetModel::defaultFiles(const QStringList &looseFiles)
{
    QSet<QString> chosen;
    for (const QString &file : looseFiles) {
        const QString path = file.toLower();
        // The word may stand anywhere in the path, folders included: "Alerts/bg.png" is left
        // unchosen because of "alert". The user can still choose such a file.
        const bool skipped = std::any_of(skippedFileWords().cbegin(), skippedFileWords().cend(),
                                         [&](const QString &word) { return path.contains(word); });
        if (!skipped)
            chosen.insert(file);
    }
    return chosen;
}

// ---- importing and done

void ImportSheetModel::startImport()
{
    if (m_stage != Stage::review || !m_scan || isWorking() || m_sheetClosed || !m_services.run || !canImport())
        return;
    const ImportOptions options = m_options;
    // Set before the stage, so that whoever reacts to stageChanged sees the starting text and not
    // the progress of an earlier import.
    m_progressText = ImportSheetTexts::starting();
    m_progressFraction = 0;
    setStage(Stage::importing);

    m_importToken = std::make_shared<CancellationToken>();
    m_importing = true;
    const PackImporter::Progress progress
        = [model = QPointer<ImportSheetModel>(this)](const QString &text, double fraction) {
              postProgress(model, text, fraction);
          };
    // The run works on its own copies of the scan and the options; later changes to the model
    // don't reach it. The unpacked files are not copied, which is why removeTemporaryFolder waits
    // for the run.
    m_import = QtConcurrent::run(
        &m_workers, [run = m_services.run, scan = *m_scan, options, progress, token = m_importToken] {
            try {
                return run(scan, options, progress, *token);
            } catch (...) {
                // The run promises not to throw; should it, the sheet still ends.
                ImportResult result;
                result.problems << QStringLiteral("The import stopped because of an unexpected error, so nothing was "
                                                  "imported.");
                return result;
            }
        });
    m_importWatcher->setFuture(m_import);
}

void ImportSheetModel::reportProgress(const QString &text, double fraction)
{
    postProgress(QPointer<ImportSheetModel>(this), text, fraction);
}

// Progress travels from the run's thread to the model's as a queued call on
// the application object; it lands only while the model still exists.
void ImportSheetModel::postProgress(const QPointer<ImportSheetModel> &model, const QString &text, double fraction)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    QMetaObject::invokeMethod(
        application,
        [model, text, fraction] {
            // Tested inside the queued call: the model may be destroyed between the posting and
            // the delivery of a report.
            if (model)
                model->applyProgress(text, fraction);
        },
        Qt::QueuedConnection);
}

void ImportSheetModel::applyProgress(const QString &text, double fraction)
{
    // A late report must not replace the done stage.
    if (m_stage != Stage::importing)
        return;
    m_progressText = text;
    // A fraction that isn't a number would pass through clamp unchanged. The bar then keeps its
    // last value while the text still moves on; 1.2 is shown as 1.
    if (std::isfinite(fraction))
        m_progressFraction = std::clamp(fraction, 0.0, 1.0);
    emit stageChanged();
}

void ImportSheetModel::settleImport()
{
    // The stage remains importing until importFinished sets it to done, so removeTemporaryFolder
    // does nothing in between.
    m_importing = false;
    m_importToken.reset();
    ImportResult result = m_import.result();
    m_import = {};
    // Last on purpose: onImported, called in there, may destroy the model, so no member may be
    // used after this call.
    importFinished(std::move(result));
}

void ImportSheetModel::importFinished(ImportResult result)
{
    std::optional<QString> folder;
    // Two or more templates are grouped in a folder named after the pack; a single one is added
    // without a folder.
    if (result.templates.size() >= 2 && m_scan)
        folder = m_scan->name;
    QList<Template> added;
    if (!result.templates.isEmpty()) {
        if (m_services.addImportedTemplates) {
            added = m_services.addImportedTemplates(result.templates, folder);
            // Only after the templates were added: the hold is what keeps a sweep of unused assets
            // from taking their files before then.
            if (m_services.releaseAssets)
                m_services.releaseAssets(result);
        } else if (m_services.discardAssets) {
            // Without a service to add them, the templates are lost, and the assets written for
            // them go too.
            m_services.discardAssets(result);
        }
    } else if (m_services.releaseAssets) {
        m_services.releaseAssets(result);
    }

    m_result = ImportResult{};
    // Keeps the templates as the service returned them, which may differ from those of the run;
    // doneSummary counts these.
    m_result.templates = added;
    m_result.videosConverted = result.videosConverted;
    m_result.fontsInstalled = result.fontsInstalled;
    m_result.problems = result.problems;
    m_result.cancelled = result.cancelled;
    // Must come before removeTemporaryFolder below, which refuses to work during the importing
    // stage.
    setStage(Stage::done);

    const QPointer<ImportSheetModel> self(this);
    if (m_services.onImported)
        m_services.onImported(added);
    // The callback may have destroyed the model, and its members with it.
    if (!self)
        return;
    removeTemporaryFolder();
    releaseWhenIdle();
}

ImportSheetModel::DoneSummary ImportSheetModel::doneSummary() const
{
    const int count = static_cast<int>(m_result.templates.size());
    DoneSummary summary;
    summary.imported = count > 0;
    summary.title = ImportSheetTexts::doneTitle(count);
    summary.symbol
        = count > 0 ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("exclamationmark.triangle.fill");
    summary.converted = ImportSheetTexts::convertedLine(m_result.videosConverted);
    summary.fonts = ImportSheetTexts::fontsLine(m_result.fontsInstalled);
    summary.problems = ImportSheetTexts::problemLines(m_result.problems);
    QString folderName;
    // Prefers the folder the first added template really has, and uses the pack's name when it has
    // none.
    if (!m_result.templates.isEmpty() && m_result.templates.first().folder)
        folderName = *m_result.templates.first().folder;
    else if (m_scan)
        folderName = m_scan->name;
    summary.hint = ImportSheetTexts::doneHint(count, folderName);
    return summary;
}

// ---- the sheet and the application

void ImportSheetModel::removeTemporaryFolder()
{
    // A run still reads the unpacked files.
    if (m_importing || m_stage == Stage::importing)
        return;
    if (!m_scan || !m_scan->temporaryFolder)
        return;
    removeFolder(m_scan->temporaryFolder);
    // Forgetting the path makes a second call do nothing, so it can be called from several places.
    m_scan->temporaryFolder.reset();
    emit scanChanged();
}

void ImportSheetModel::removeFolder(const std::optional<QString> &folder)
{
    // An empty path has to be kept out: QDir takes it as the current directory, which would then
    // be deleted with everything in it.
    if (folder && !folder->isEmpty())
        QDir(*folder).removeRecursively();
}

void ImportSheetModel::sheetClosed()
{
    if (m_sheetClosed)
        return;
    m_sheetClosed = true;
    removeTemporaryFolder();
    // Only a read is cancelled. An import runs on after the sheet has closed, its templates are
    // still added, and importFinished then removes the unpacked copy and releases the model.
    if (m_reading)
        m_readToken->cancel();
    releaseWhenIdle();
}

void ImportSheetModel::releaseWhenIdle()
{
    if (!m_sheetClosed || isWorking() || m_released)
        return;
    // Set before the signal, so that released is emitted only once, even if a receiver calls back
    // into the model.
    m_released = true;
    emit released();
}

void ImportSheetModel::shutDown()
{
    // The application is about to quit, so the watchers' signals may no longer be delivered. Each
    // job is therefore cancelled, awaited and settled right here, which still adds the templates
    // of an import that finished in time.
    if (m_reading) {
        m_readToken->cancel();
        m_read.waitForFinished();
        settleRead();
    }
    if (m_importing) {
        m_importToken->cancel();
        m_import.waitForFinished();
        settleImport();
    }
}

} // namespace quorvel
