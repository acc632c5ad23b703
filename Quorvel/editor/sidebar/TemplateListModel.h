#pragma once

#include "Quorvel/editor/sidebar/SidebarSections.h"
#include "Quorvel/editor/sidebar/TemplateRowDecoration.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QUuid>

#include <optional>

namespace quorvel {

class HotkeyControl;
class TemplateEdits;
class EditorSelection;
class TemplateSidebarModel;

// The template list as an item model: one top-level row per section
// ("My Templates", each folder, "Built-in"), the section's templates below
// it. A built-in template in a folder has two rows; both stand for its id.
//
// The rows are rebuilt (a model reset) only when the list's structure
// changes: sections, or which templates they hold in which order. Names,
// shortcuts, unsaved changes, the live and the open template only change
// row data, so an edit on the canvas never disturbs the list.
class TemplateListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum class RowKind { section, templateRow, emptyNote };
    Q_ENUM(RowKind)

    enum Role {
        RowKindRole = Qt::UserRole + 1, // RowKind
        TemplateIDRole, // QUuid, template rows
        SectionKindRole, // SidebarSectionKey::Kind as int, sections and their rows
        SectionNameRole, // the folder name
        TemplateCountRole, // qsizetype, sections: how many templates it holds
        DecorationRole, // TemplateRowDecoration, template rows
        ShortcutHelpRole, // the help texts of a row's parts
        PencilHelpRole,
        UnsavedHelpRole,
    };

    // The internal drag format: which section, and the dragged ids.
    static QString rowsMimeType();

    explicit TemplateListModel(TemplateSidebarModel &sidebar, QObject *parent = nullptr);

    const QList<SidebarSection> &sections() const { return m_sections; }
    // The section row, and the rows that show a template (one or two).
    QModelIndex sectionIndex(const SidebarSectionKey &key) const;
    QModelIndexList rowsOf(const QUuid &id) const;
    static std::optional<QUuid> templateID(const QModelIndex &index);
    static RowKind rowKind(const QModelIndex &index);
    // The section an index lies in (a section row or one of its rows).
    std::optional<SidebarSectionKey> sectionOf(const QModelIndex &index) const;

    // A drag of rows: the template payload of `pressed` for the canvas, and
    // the rows of its section among `rows`, for reordering.
    QMimeData *dragData(const QModelIndex &pressed, const QModelIndexList &rows) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

private:
    // What a row shows of a template, to tell which rows changed.
    struct Shown {
        QString name;
        std::optional<Hotkey> hotkey;
        bool builtIn = false;
        std::optional<QString> folder;
        bool operator==(const Shown &) const = default;
    };
    struct Drop {
        SidebarSectionKey section;
        QList<QUuid> ids;
        int destination = 0;
    };

    void templatesChanged();
    void draftsChanged();
    void liveChanged();
    void openChanged();
    void allRowsChanged();
    void rowsChanged(const QUuid &id, const QList<int> &roles = {});
    const Template *templateWithID(const QUuid &id) const;
    std::optional<Drop> resolveDrop(const QMimeData *data, int row, const QModelIndex &parent) const;
    bool isSectionRow(const QModelIndex &index) const;
    bool isEmptyNote(const QModelIndex &index) const;

    TemplateSidebarModel &m_sidebar;
    TemplateEdits &m_edits;
    HotkeyControl &m_hotkeys;
    EditorSelection &m_selection;
    QList<SidebarSection> m_sections;
    QHash<QUuid, qsizetype> m_positions; // in the model's list
    QHash<QUuid, Shown> m_shown;
    QHash<QUuid, bool> m_unsaved;
    std::optional<QUuid> m_live;
    std::optional<QUuid> m_open;
};

} // namespace quorvel

Q_DECLARE_METATYPE(quorvel::TemplateRowDecoration)
