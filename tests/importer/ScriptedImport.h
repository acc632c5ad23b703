#pragma once

// Scripted stand-ins for what the import sheet's model calls: the scan, the
// run, the template list and the open dialog. The scan and the run can be
// held at a gate, so a test sees the reading and importing stages.

#include "Quorvel/importer/CancellationToken.h"
#include "Quorvel/importer/ImportSheetServices.h"
#include "Quorvel/model/ImportError.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSemaphore>
#include <QUuid>

#include <memory>
#include <mutex>
#include <variant>

namespace quorvel::test {

// Holds a worker until the test opens it; with `honoursCancel` the worker
// stops once its token is set.
class Gate {
public:
    bool honoursCancel = true;

    void open() { m_open.release(1000); }
    // True when opened, false when cancelled first.
    bool pass(const CancellationToken &cancel)
    {
        while (!m_open.tryAcquire(1, 5)) {
            if (honoursCancel && cancel.isCancelled())
                return false;
        }
        return true;
    }

private:
    QSemaphore m_open;
};

class ScriptedImport {
public:
    // What a scan of a path gives: a pack, or the message of its ImportError.
    // Paths not listed fail with "Not a pack.".
    QHash<QString, std::variant<PackScan, QString>> packs;
    std::shared_ptr<Gate> scanGate;
    std::shared_ptr<Gate> runGate;
    // What every run returns, after reporting `runProgress`.
    ImportResult runResult;
    QList<std::pair<QString, double>> runProgress;
    // Folders the template list already has.
    QStringList existingFolders;
    // Answers of the open dialog, used in turn; absent answers cancel.
    QList<std::optional<QString>> chooserAnswers;

    // What was asked.
    QList<ImportSheetServices::Choice> chooserAsked;
    QList<std::pair<QList<Template>, std::optional<QString>>> addCalls;
    QList<QList<Template>> importedCalls;
    int releaseCalls = 0;
    int discardCalls = 0;

    QStringList scanned() const
    {
        std::lock_guard lock(m_mutex);
        return m_scanned;
    }
    QList<ImportOptions> runOptions() const
    {
        std::lock_guard lock(m_mutex);
        return m_runOptions;
    }
    bool runSawCancel() const
    {
        std::lock_guard lock(m_mutex);
        return m_runSawCancel;
    }

    ImportSheetServices services()
    {
        ImportSheetServices services;
        services.scan = [this](const QString &chosen, const CancellationToken &cancel) {
            {
                std::lock_guard lock(m_mutex);
                m_scanned << chosen;
            }
            if (scanGate && !scanGate->pass(cancel))
                throw ImportCancelled();
            const auto found = packs.constFind(chosen);
            if (found == packs.constEnd())
                throw ImportError(QStringLiteral("Not a pack."));
            if (const QString *message = std::get_if<QString>(&*found))
                throw ImportError(*message);
            return std::get<PackScan>(*found);
        };
        services.run = [this](const PackScan &, const ImportOptions &options, const PackImporter::Progress &progress,
                              const CancellationToken &cancel) {
            {
                std::lock_guard lock(m_mutex);
                m_runOptions << options;
            }
            for (const auto &[line, fraction] : runProgress)
                progress(line, fraction);
            if (runGate && !runGate->pass(cancel)) {
                std::lock_guard lock(m_mutex);
                m_runSawCancel = true;
                ImportResult cancelled;
                cancelled.cancelled = true;
                return cancelled;
            }
            return runResult;
        };
        services.releaseAssets = [this](ImportResult &result) {
            ++releaseCalls;
            result.heldAssets.clear();
        };
        services.discardAssets = [this](ImportResult &result) {
            ++discardCalls;
            result.heldAssets.clear();
        };
        services.addImportedTemplates = [this](const QList<Template> &templates, const std::optional<QString> &folder) {
            addCalls.append({templates, folder});
            std::optional<QString> unique;
            if (folder) {
                unique = *folder;
                for (int number = 2; existingFolders.contains(*unique); ++number)
                    unique = *folder + QLatin1Char(' ') + QString::number(number);
                existingFolders << *unique;
            }
            QList<Template> added = templates;
            for (Template &tpl : added)
                tpl.folder = unique;
            return added;
        };
        services.onImported = [this](const QList<Template> &added) { importedCalls << added; };
        services.choose = [this](ImportSheetServices::Choice choice) -> std::optional<QString> {
            chooserAsked << choice;
            return chooserAnswers.isEmpty() ? std::nullopt : chooserAnswers.takeFirst();
        };
        return services;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_scanned;
    QList<ImportOptions> m_runOptions;
    bool m_runSawCancel = false;
};

// A folder as the scan unpacks a pack into, with a file in it.
inline QString makeUnpackedFolder(const QString &parent)
{
    const QString folder
        = parent + QStringLiteral("/QuorvelImport-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(folder + QStringLiteral("/images"));
    QFile file(folder + QStringLiteral("/images/logo.png"));
    if (file.open(QIODevice::WriteOnly))
        file.write("not really a picture");
    return folder;
}

inline PackItem cameraItem()
{
    PackItem item;
    item.name = QStringLiteral("Webcam");
    item.kind = PackItem::Camera{};
    item.center = QPointF(300, 200);
    item.size = QSizeF(400, 300);
    return item;
}

inline PackItem pictureItem(const QString &name)
{
    PackItem item;
    item.name = name;
    item.kind = PackItem::Image{name + QStringLiteral(".png")};
    item.center = QPointF(960, 540);
    item.size = QSizeF(1920, 1080);
    return item;
}

inline PackScene scene(const QString &name, QList<PackItem> items)
{
    PackScene made;
    made.name = name;
    made.items = std::move(items);
    return made;
}

inline Template importedTemplate(const QString &name)
{
    Template made;
    made.id = QUuid::createUuid();
    made.name = name;
    return made;
}

} // namespace quorvel::test
