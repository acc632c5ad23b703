// The template list's library entries and template files in and out.

#include "Quorvel/editor/sidebar/TemplateSidebarModel.h"

#include "Quorvel/app/TemplateEdits.h"
#include "Quorvel/app/TemplateList.h"
#include "Quorvel/editor/sidebar/TemplateImportQueue.h"
#include "Quorvel/model/ImportError.h"

#include <exception>

namespace quorvel {

void TemplateSidebarModel::addFromLibrary(const QString &entryID)
{
    if (const std::optional<Template> added = m_edits.list().addLibraryTemplate(entryID))
        select(added->id);
}

void TemplateSidebarModel::importTemplates()
{
    if (!m_files.chooseImportFiles || !m_files.importTemplate)
        return;
    const QStringList paths = m_files.chooseImportFiles();
    if (!paths.isEmpty())
        TemplateImportQueue::start(m_edits, &m_selection, paths, m_files);
}

QString TemplateSidebarModel::exportFileName(const QString &templateName)
{
    // A "/" would make the proposal a path into another folder.
    QString name = templateName;
    name.replace(u'/', u'-');
    return name + u'.' + TemplateFileServices::extension();
}

void TemplateSidebarModel::exportTemplate(const QUuid &id)
{
    if (!m_files.chooseExportFile || !m_files.exportTemplate)
        return;
    const std::optional<Template> proposed = m_edits.list().savedTemplate(id);
    if (!proposed)
        return;
    const std::optional<QString> path = m_files.chooseExportFile(exportFileName(proposed->name));
    if (!path || path->isEmpty())
        return;
    // Looked up again: the panel was open for a while. The saved version is
    // written, never unsaved edits.
    const std::optional<Template> saved = m_edits.list().savedTemplate(id);
    if (!saved)
        return;
    try {
        m_files.exportTemplate(*saved, *path);
    } catch (const ImportError &error) {
        if (m_files.showError)
            m_files.showError(error.message());
    } catch (const std::exception &error) {
        if (m_files.showError)
            m_files.showError(QString::fromUtf8(error.what()));
    }
}

} // namespace quorvel
