#pragma once

#include "Quorvel/editor/sidebar/TemplateFileServices.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

namespace quorvel {

class TemplateEdits;
class EditorSelection;

// Template files chosen together, read one after another off the main
// thread while the busy text of imports names the file. Each file that reads
// is added at the end of the list (its name made unique) and selected and
// opened; each that fails shows its alert, and the next is still read. It
// keeps the model and the selection weakly, so the editor can close
// meanwhile (nothing is selected then); it lives with the model and deletes
// itself when done.
class TemplateImportQueue final : public QObject {
    Q_OBJECT
public:
    static TemplateImportQueue *start(TemplateEdits &model, EditorSelection *selection, const QStringList &paths,
                                      const TemplateFileServices &files);

    qsizetype remaining() const { return m_paths.size(); }

private:
    TemplateImportQueue(TemplateEdits &model, EditorSelection *selection, QStringList paths,
                        TemplateFileServices files);
    void next();
    void finished(const QFuture<ImportedTemplate> &future);

    QPointer<TemplateEdits> m_model;
    QPointer<EditorSelection> m_selection;
    QStringList m_paths;
    TemplateFileServices m_files;
};

} // namespace quorvel
