#pragma once

#include "Quorvel/importer/ImportOptions.h"
#include "Quorvel/importer/ImportResult.h"
#include "Quorvel/importer/ImportSheetServices.h"
#include "Quorvel/importer/PackScan.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QUrl>
#include <QUuid>

#include <memory>
#include <optional>

template<typename T> class QFutureWatcher;

namespace quorvel {

class CancellationToken;

// The import sheet without its widgets: the five stages and what moves
// between them, the options of the review, every text the stages show, and
// the temporary folder of an unpacked pack. The read and the run happen on
// the model's own worker threads; their results and progress come back on
// the main thread. Owned by whoever presents the sheet, not by the sheet: a
// sheet closed while importing still gets its templates added.
class ImportSheetModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(Stage stage READ stage NOTIFY stageChanged)
    Q_PROPERTY(bool chosenFromJSON READ chosenFromJSON NOTIFY chosenFromJSONChanged)
public:
    enum class Stage { review, importing, done, choose, reading };
    Q_ENUM(Stage)
    using Choice = ImportSheetServices::Choice;

    // The done stage's lines.
    struct DoneSummary {
        QString title;
        QString symbol;
        bool imported = false; // green when true, orange when not
        std::optional<QString> converted;
        std::optional<QString> fonts;
        QStringList problems; // bulleted, at most six
        QString hint;
    };

    explicit ImportSheetModel(ImportSheetServices services, QObject *parent = nullptr);
    // Stops a read or run still in flight (through its token), waits for it,
    // and removes what it leaves: nothing half-imported, no unpacked pack.
    ~ImportSheetModel() override;

    // ---- state; each with its own change signal
    Stage stage() const { return m_stage; }
    // The pack last read, with its temporary folder; the review shows it.
    const std::optional<PackScan> &scan() const { return m_scan; }
    bool chosenFromJSON() const { return m_chosenFromJSON; }
    const ImportOptions &options() const { return m_options; }
    // The message of the last failed read.
    const std::optional<QString> &error() const { return m_error; }
    // The importing stage's line and fraction (0 to 1).
    QString progressText() const { return m_progressText; }
    double progressFraction() const { return m_progressFraction; }
    // The done stage's result: the templates as the model added them.
    const ImportResult &result() const { return m_result; }

    // ---- choosing and reading
    // Runs the open dialog of that kind and reads what was chosen; nothing
    // changes when the dialog is cancelled. Only in the choose and review
    // stages.
    void choosePack(Choice choice);
    // Reads a pack as if it had been chosen.
    void readPack(const QString &path);
    // The pack that dropped URLs name: one local folder, or one existing
    // .zip, .overlay or .json file (any case); absent for anything else.
    static std::optional<QString> droppedPack(const QList<QUrl> &urls);
    // Drops are read in the choose and review stages only.
    bool acceptsDrops() const;
    // Reads the dropped pack; false when the drop is refused or ignored.
    bool dropPack(const QList<QUrl> &urls);

    // ---- review
    bool isSceneChosen(const QUuid &id) const { return m_options.sceneIDs.contains(id); }
    void setSceneChosen(const QUuid &id, bool chosen);
    bool isFileChosen(const QString &path) const { return m_options.fileURLs.contains(path); }
    void setFileChosen(const QString &path, bool chosen);
    // Select All (true) and Select None (false) of the entries the review
    // lists: the loose files of a pack of files, else the scenes.
    void selectAll(bool all);
    int selectedCount() const;
    QString importButtonTitle() const;
    bool canImport() const;
    bool showsMakePicker() const;
    bool showsCanvasPicker() const;
    // The canvas picker's choice: the first of the standard sizes equal to
    // the options' canvas, else 1 (1920 × 1080).
    int canvasIndex() const;
    void chooseCanvas(int index);
    void setCombineFiles(bool combine);
    // Some chosen scene holds a webcam item.
    bool showsWebcamToggle() const;
    void setFillWithWebcam(bool fill);
    // The "Left out" block: the scan's notes, or a pack chosen as a .json.
    bool showsLeftOut() const;
    // The notes bulleted: the first ImportSheetTexts::shownNotes, each cut
    // to ImportSheetTexts::noteLength characters, then how many more.
    QStringList leftOutLines() const;
    bool showsFolderTip() const;
    // The kind of the review's pack.
    std::optional<PackScan::Format> format() const;

    // ---- importing and done
    // Starts the run with the review's pack and a copy of the options.
    void startImport();
    // Callable from any thread: the line reaches the importing stage on the
    // main thread; a report that arrives in any other stage is dropped.
    void reportProgress(const QString &text, double fraction);
    DoneSummary doneSummary() const;

    // ---- the sheet and the application
    // Removes the unpacked pack of the last read, except while a run reads
    // it. Failures are ignored; the scan forgets the folder all the same.
    void removeTemporaryFolder();
    // The sheet went away: the unpacked pack goes with it; a read still in
    // flight is stopped and its pack removed when it ends; a run still
    // finishes and hands its templates over.
    void sheetClosed();
    bool isSheetClosed() const { return m_sheetClosed; }
    // A read or a run is in flight.
    bool isWorking() const;
    // The application quits: a run is cancelled through its token, and the
    // model waits for both workers and settles what they return.
    void shutDown();

    static const QStringList &skippedFileWords();
    // The loose files ticked when a pack is read: those whose whole path,
    // lower-cased, holds none of the skipped words.
    static QSet<QString> defaultFiles(const QStringList &looseFiles);

signals:
    void stageChanged();
    void scanChanged();
    void chosenFromJSONChanged();
    void optionsChanged();
    void errorChanged();
    // The sheet is closed and nothing is in flight any more: the owner may
    // let the model go.
    void released();

private:
    struct ReadOutcome {
        std::optional<PackScan> scan;
        QString error;
        bool cancelled = false;
    };

    void setStage(Stage stage);
    void setOptions(const ImportOptions &options);
    void setError(const std::optional<QString> &error);
    void setChosenFromJSON(bool fromJSON);
    static void postProgress(const QPointer<ImportSheetModel> &model, const QString &text, double fraction);
    void applyProgress(const QString &text, double fraction);
    void readFinished(const ReadOutcome &outcome);
    void importFinished(ImportResult result);
    void settleRead();
    void settleImport();
    void releaseWhenIdle();
    static void removeFolder(const std::optional<QString> &folder);

    ImportSheetServices m_services;
    Stage m_stage = Stage::choose;
    std::optional<PackScan> m_scan;
    bool m_chosenFromJSON = false;
    ImportOptions m_options;
    std::optional<QString> m_error;
    QString m_progressText;
    double m_progressFraction = 0;
    ImportResult m_result;
    bool m_sheetClosed = false;
    bool m_released = false;

    // Workers: one read and one run at most, each with its token.
    QThreadPool m_workers;
    std::shared_ptr<CancellationToken> m_readToken;
    std::shared_ptr<CancellationToken> m_importToken;
    QFuture<ReadOutcome> m_read;
    QFuture<ImportResult> m_import;
    QFutureWatcher<ReadOutcome> *m_readWatcher;
    QFutureWatcher<ImportResult> *m_importWatcher;
    bool m_reading = false;
    bool m_importing = false;
};

} // namespace quorvel
