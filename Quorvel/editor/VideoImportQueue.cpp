/*
 * Imports videos through a chain of callbacks: next() takes one path and asks for its layer, and
 * the callback adds the result and calls next() again. The chain ends when the paths run out or
 * the model or template is gone, and the queue then deletes itself.
 */
#include "Quorvel/editor/VideoImportQueue.h"

#include "Quorvel/app/TemplateEdits.h"
#include "Quorvel/editor/EditorSelection.h"
#include "Quorvel/editor/MediaLayers.h"

namespace quorvel {

VideoImportQueue::VideoImportQueue(TemplateEdits &model, const QUuid &templateID, EditorSelection *selection,
                                   QStringList paths, const MediaServices &services)
    : QObject(&model),
      m_model(&model),
      m_lens(model, templateID),
      m_selection(selection),
      m_paths(std::move(paths)),
      m_services(services)
{ }

VideoImportQueue *VideoImportQueue::start(TemplateEdits &model, const QUuid &templateID, EditorSelection *selection,
                                          const QStringList &paths, const MediaServices &services)
{
    auto *queue = new VideoImportQueue(model, templateID, selection, paths, services);
    // With no paths this already schedules the deletion, so the returned pointer may last only
    // until the event loop runs.
    queue->next();
    return queue;
}

void VideoImportQueue::addFinishedLayer(const TemplateLens &lens, const QPointer<EditorSelection> &selection,
                                        const Layer &layer)
{
    const bool added = lens.edit([&layer](Template &tpl) { tpl.layers.append(layer); });
    if (added && selection && selection->openTemplateID() == lens.templateID())
        selection->setSelectedLayerID(layer.id);
}

void VideoImportQueue::next()
{
    // Nothing more to do, or nowhere left to add to.
    if (m_paths.isEmpty() || !m_model || !m_lens.exists()) {
        // Makes remaining() return 0 during the wait for deletion.
        m_paths.clear();
        deleteLater();
        return;
    }
    const QString path = m_paths.takeFirst();
    // The model owns the queue and may destroy it before the layer is ready, so the callback holds
    // it weakly.
    const QPointer<VideoImportQueue> self(this);
    MediaLayers::makeVideoLayer(path, std::nullopt, *m_model, m_services, [self](std::optional<Layer> layer) {
        if (!self)
            return;
        if (layer)
            addFinishedLayer(self->m_lens, self->m_selection, *layer);
        // Also reached without a layer, so a failed video is skipped.
        self->next();
    });
}

} // namespace quorvel
