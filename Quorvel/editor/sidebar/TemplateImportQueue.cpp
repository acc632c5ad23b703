/*
 * Imports the chosen template files strictly one at a time, in a loop made of callbacks: next()
 * takes a path and starts its read, the watcher's signal hands the result to finished(), and
 * next() runs again. A failed read ends in an alert and does not stop the loop. The object deletes
 * itself once no path is left.
 */
#include "Quorvel/editor/sidebar/TemplateImportQueue.h"

#include "Quorvel/app/TemplateEdits.h"
#include "Quorvel/app/TemplateList.h"
#include "Quorvel/editor/BusyWork.h"
#include "Quorvel/editor/EditorSelection.h"
#include "Quorvel/editor/MediaLayers.h"
#include "Quorvel/model/ImportError.h"

#include <QFutureWatcher>

#include <memory>

namespace quorvel {

TemplateImportQueue::TemplateImportQueue(TemplateEdits &model, EditorSelection *selection, QStringList paths,
                                         TemplateFileServices files)
    : QObject(&model), m_model(&model), m_selection(selection), m_paths(std::move(paths)), m_files(std::move(files))
{ }

// The model is the queue's parent and owns it, so the caller must not delete it. With no paths,
// next() has already scheduled the deletion when this returns.
TemplateImportQueue *TemplateImportQueue::start(TemplateEdits &model, EditorSelection *selection,
                                                const QStringList &paths, const TemplateFileServices &files)
{
    auto *queue = new TemplateImportQueue(model, selection, paths, files);
    queue->next();
    return queue;
}

void TemplateImportQueue::next()
{
    if (m_paths.isEmpty() || !m_model || !m_files.importTemplate) {
        // Cleared so that remaining() gives 0 until the deferred deletion happens.
        m_paths.clear();
        deleteLater();
        return;
    }
    const QString path = m_paths.takeFirst();
    auto task = std::make_shared<BusyWork::Task>(BusyWork::of(*m_model),
                                                 MediaLayers::startText(MediaLayers::layerName(path), false));
    QFuture<ImportedTemplate> future;
    // A throw from the call itself becomes a failed future and so takes the same way as a failed
    // read.
    try {
        future = m_files.importTemplate(path);
    } catch (...) {
        future = QtFuture::makeExceptionalFuture<ImportedTemplate>(std::current_exception());
    }
    auto *watcher = new QFutureWatcher<ImportedTemplate>(this);
    // Connected before setFuture(), so that a future already finished, such as the exceptional one
    // above, still gets here.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, task] {
        watcher->deleteLater();
        // The busy text ends before an alert can ask for attention.
        task->end();
        finished(watcher->future());
        next();
    });
    watcher->setFuture(future);
}

void TemplateImportQueue::finished(const QFuture<ImportedTemplate> &future)
{
    std::optional<QString> failure;
    try {
        // Rethrows the import's failure.
        const ImportedTemplate imported = future.result();
        const Template added = m_model->list().appendTemplate(imported.value);
        // In the list now, so the sweep keeps the files by themselves.
        if (m_files.releaseAssets)
            m_files.releaseAssets(imported.heldAssets);
        if (m_selection)
            m_selection->openTemplate(added.id);
    } catch (...) {
        failure = ImportError::messageOf(std::current_exception(),
                                         QStringLiteral("The template file couldn\u2019t be imported."));
    }
    if (failure && m_files.showError)
        m_files.showError(*failure);
}

} // namespace quorvel
