#pragma once

#include "Quorvel/app/TemplateLens.h"
#include "Quorvel/editor/MediaServices.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

namespace quorvel {

class TemplateEdits;
class EditorSelection;

// Videos chosen together, imported strictly one after another into one
// template, each centred and added on top once it is ready, the last one
// added left selected. It keeps only the model (weakly) and ids, so the
// editor can close meanwhile; it stops when the template is deleted, lives
// with the model and deletes itself when done.
class VideoImportQueue final : public QObject {
    Q_OBJECT
public:
    static VideoImportQueue *start(TemplateEdits &model, const QUuid &templateID, EditorSelection *selection,
                                   const QStringList &paths, const MediaServices &services);

    // Adds a finished layer on top of the template, if it still exists, and
    // selects it while the template is the one open.
    static void addFinishedLayer(const TemplateLens &lens, const QPointer<EditorSelection> &selection,
                                 const Layer &layer);

    qsizetype remaining() const { return m_paths.size(); }

private:
    VideoImportQueue(TemplateEdits &model, const QUuid &templateID, EditorSelection *selection, QStringList paths,
                     const MediaServices &services);
    void next();

    QPointer<TemplateEdits> m_model;
    TemplateLens m_lens;
    QPointer<EditorSelection> m_selection;
    QStringList m_paths;
    MediaServices m_services;
};

} // namespace quorvel
