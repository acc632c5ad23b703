/*
 * Turns the template list into a two-level tree for the sidebar and turns drops back into moves.
 * SidebarSections::build decides the sections and their rows; an index's internal id tells which
 * section it belongs to, and data() looks up the row's current template. templatesChanged()
 * compares the list with cached copies, so a new structure resets the model while other changes
 * only emit dataChanged for the rows concerned. For a drag, encodeRows() and decodeRows() carry
 * the section and ids, and an accepted drop goes to the sidebar model.
 */
#include "Quorvel/editor/sidebar/TemplateListModel.h"

#include "Quorvel/app/HotkeyControl.h"
#include "Quorvel/app/TemplateEdits.h"
#include "Quorvel/app/TemplateList.h"
#include "Quorvel/controls/PlainText.h"
#include "Quorvel/editor/EditorSelection.h"
#include "Quorvel/editor/sidebar/TemplateDragPayload.h"
#include "Quorvel/editor/sidebar/TemplateSidebarModel.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

#include <algorithm>
#include <utility>

namespace quorvel {

namespace {

// Top-level rows carry this; a template row carries its section's row + 1.
constexpr quintptr sectionMarker = 0;

QByteArray encodeRows(const SidebarSectionKey &key, const QList<QUuid> &ids)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The order kind, name, ids is the format; decodeRows() must read the same fields in the same
    // order.
    out << int(key.kind) << key.name << ids;
    return bytes;
}

// Gives nothing for bytes that end early or hold a kind outside myTemplates to builtIn, so the
// cast to Kind at the end only meets values in that range.
std::optional<std::pair<SidebarSectionKey, QList<QUuid>>> decodeRows(const QByteArray &bytes)
{
    QDataStream in(bytes);
    int kind = -1;
    QString name;
    QList<QUuid> ids;
    in >> kind >> name >> ids;
    if (in.status() != QDataStream::Ok || kind < int(SidebarSectionKey::Kind::myTemplates)
        || kind > int(SidebarSectionKey::Kind::builtIn))
        return std::nullopt;
    return std::make_pair(SidebarSectionKey{SidebarSectionKey::Kind(kind), name}, ids);
}

} // namespace

QString TemplateListModel::rowsMimeType()
{
    return QStringLiteral("application/x-quorvel-template-rows");
}

// The initialisers of m_live and m_open use m_edits and m_selection, so those references must stay
// declared before them in the class.
TemplateListModel::TemplateListModel(TemplateSidebarModel &sidebar, QObject *parent)
    : QAbstractItemModel(parent),
      m_sidebar(sidebar),
      m_edits(sidebar.edits()),
      m_hotkeys(sidebar.hotkeys()),
      m_selection(sidebar.selection()),
      m_live(m_edits.list().activeTemplateID()),
      m_open(m_selection.openTemplateID())
{
    // Set before templatesChanged(), which then finds the same sections, starts no reset and just
    // fills the caches.
    m_sections = SidebarSections::build(m_edits.list().templates());
    templatesChanged();
    for (const Template &t : m_edits.list().templates())
        m_unsaved.insert(t.id, m_edits.hasUnsavedChanges(t.id));

    connect(&m_edits.list(), &TemplateList::templatesChanged, this, &TemplateListModel::templatesChanged);
    connect(&m_edits, &TemplateEdits::draftsChanged, this, &TemplateListModel::draftsChanged);
    connect(&m_edits.list(), &TemplateList::activeTemplateIDChanged, this, &TemplateListModel::liveChanged);
    connect(&m_hotkeys.hotkeyCenter(), &HotkeyCenter::keymapChanged, this, &TemplateListModel::allRowsChanged);
    connect(&m_selection, &EditorSelection::openTemplateIDChanged, this, &TemplateListModel::openChanged);
    // The pencil shows while the selection is anything but the open template.
    connect(&m_selection, &EditorSelection::selectedTemplateIDsChanged, this, [this] {
        if (m_open)
            rowsChanged(*m_open, {DecorationRole});
    });
}

// Refreshes the caches, then either resets the model or redraws single rows. Positions and unsaved
// flags must be ready before endResetModel(), since views may call data() as soon as it signals.
// Example: renaming a template leaves the sections equal and redraws only its own rows; moving it
// up one place changes the order of ids and resets the model.
void TemplateListModel::templatesChanged()
{
    const QList<Template> &templates = m_edits.list().templates();
    m_positions.clear();
    QHash<QUuid, Shown> shown;
    for (qsizetype i = 0; i < templates.size(); ++i) {
        const Template &t = templates[i];
        m_positions.insert(t.id, i);
        shown.insert(t.id, Shown{t.name, t.hotkey, t.libraryID.has_value(), t.folder});
    }
    // Drafts of templates that came or went.
    for (auto it = m_unsaved.begin(); it != m_unsaved.end();)
        it = m_positions.contains(it.key()) ? std::next(it) : m_unsaved.erase(it);
    // Flags already held stay as they are, since draftsChanged() updates those; only new templates
    // are asked about here.
    for (const Template &t : templates) {
        if (!m_unsaved.contains(t.id))
            m_unsaved.insert(t.id, m_edits.hasUnsavedChanges(t.id));
    }

    const QList<SidebarSection> sections = SidebarSections::build(templates);
    if (sections != m_sections) {
        // m_sections may change only between begin and end, because rowCount() and the indexes
        // views hold depend on it.
        beginResetModel();
        m_sections = sections;
        m_shown = shown;
        endResetModel();
        return;
    }
    // The same rows: only those whose text or marks changed are redrawn.
    const QHash<QUuid, Shown> before = std::exchange(m_shown, shown);
    for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it) {
        if (before.value(it.key()) != it.value())
            rowsChanged(it.key());
    }
}

// This slot is given no id, so it asks about each template again and redraws only where the flag
// flipped. The new flag is stored before the signal, because data() reads it from m_unsaved when
// the view repaints.
void TemplateListModel::draftsChanged()
{
    for (auto it = m_unsaved.begin(); it != m_unsaved.end(); ++it) {
        const bool unsaved = m_edits.hasUnsavedChanges(it.key());
        if (unsaved != it.value()) {
            it.value() = unsaved;
            rowsChanged(it.key(), {DecorationRole});
        }
    }
}

// Redraws at most two templates: the one that was live and the one that is now. From A to B both
// are redrawn, from none to B only B, and an unchanged id redraws nothing.
void TemplateListModel::liveChanged()
{
    const std::optional<QUuid> before = std::exchange(m_live, m_edits.list().activeTemplateID());
    if (before == m_live)
        return;
    if (before)
        rowsChanged(*before, {DecorationRole});
    if (m_live)
        rowsChanged(*m_live, {DecorationRole});
}

// The same exchange as in liveChanged(). The template open before must be redrawn too, or it would
// keep its open marks.
void TemplateListModel::openChanged()
{
    const std::optional<QUuid> before = std::exchange(m_open, m_selection.openTemplateID());
    if (before == m_open)
        return;
    if (before)
        rowsChanged(*before, {DecorationRole, Qt::FontRole});
    if (m_open)
        rowsChanged(*m_open, {DecorationRole, Qt::FontRole});
}

// Shortcut texts depend on the keymap, so the rows of all sections are redrawn. A dataChanged
// range must lie under one parent, hence one signal per section.
void TemplateListModel::allRowsChanged()
{
    for (qsizetype s = 0; s < m_sections.size(); ++s) {
        const QModelIndex section = index(int(s), 0);
        const int rows = rowCount(section);
        if (rows > 0)
            emit dataChanged(index(0, 0, section), index(rows - 1, 0, section));
    }
}

// An empty role list tells views that any role may have changed. A template with two rows gets two
// signals, as they lie under different sections.
void TemplateListModel::rowsChanged(const QUuid &id, const QList<int> &roles)
{
    for (const QModelIndex &row : rowsOf(id))
        emit dataChanged(row, row, roles);
}

// Tries the cached position first and trusts it only if the id there matches. Use the pointer at
// once: it points into the list's storage and does not outlive a change to it.
const Template *TemplateListModel::templateWithID(const QUuid &id) const
{
    const QList<Template> &templates = m_edits.list().templates();
    const qsizetype at = m_positions.value(id, -1);
    if (at >= 0 && at < templates.size() && templates[at].id == id)
        return &templates[at];
    // The list changed and this model has not heard of it yet.
    for (const Template &t : templates) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

QModelIndex TemplateListModel::sectionIndex(const SidebarSectionKey &key) const
{
    for (qsizetype s = 0; s < m_sections.size(); ++s) {
        if (m_sections[s].key == key)
            return index(int(s), 0);
    }
    return {};
}

// Builds the same indexes as index() would: a template at place 2 of section 0 gets row 2 and
// internal id 1. An id that no section holds gives an empty list.
QModelIndexList TemplateListModel::rowsOf(const QUuid &id) const
{
    QModelIndexList rows;
    for (qsizetype s = 0; s < m_sections.size(); ++s) {
        const qsizetype at = m_sections[s].rows.indexOf(id);
        if (at >= 0)
            rows.append(createIndex(int(at), 0, quintptr(s + 1)));
    }
    return rows;
}

// Section rows, the empty note and an invalid index have no value for this role, so they give
// none.
std::optional<QUuid> TemplateListModel::templateID(const QModelIndex &index)
{
    const QVariant id = index.data(TemplateIDRole);
    if (!id.isValid())
        return std::nullopt;
    return id.value<QUuid>();
}

// An invalid index has no value here, and the conversion then gives the first enumerator, section.
// Callers must therefore check isValid() before they rely on that answer.
TemplateListModel::RowKind TemplateListModel::rowKind(const QModelIndex &index)
{
    return index.data(RowKindRole).value<RowKind>();
}

std::optional<SidebarSectionKey> TemplateListModel::sectionOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return std::nullopt;
    // A section row is its own section, while a child carries the section as its id: 3 means
    // section 2. The range check refuses an index whose section is gone.
    const qsizetype s = index.internalId() == sectionMarker ? index.row() : qsizetype(index.internalId()) - 1;
    if (s < 0 || s >= m_sections.size())
        return std::nullopt;
    return m_sections[s].key;
}

bool TemplateListModel::isSectionRow(const QModelIndex &index) const
{
    return index.isValid() && index.internalId() == sectionMarker;
}

// The note is not an entry in rows; it is recognised as a child of a section whose rows are empty.
bool TemplateListModel::isEmptyNote(const QModelIndex &index) const
{
    if (!index.isValid() || index.internalId() == sectionMarker)
        return false;
    const qsizetype s = qsizetype(index.internalId()) - 1;
    return s >= 0 && s < m_sections.size() && m_sections[s].rows.isEmpty();
}

// rowCount(parent) sets the bounds, which covers the empty note and the childless template rows
// too. A child of section 2 gets internal id 3; the + 1 keeps the children of section 0 apart from
// top-level rows, whose id is 0.
QModelIndex TemplateListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0 || row >= rowCount(parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, 0, sectionMarker);
    return createIndex(row, 0, quintptr(parent.row() + 1));
}

// Undoes the + 1 of index(): internal id 3 leads back to top-level row 2.
QModelIndex TemplateListModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == sectionMarker)
        return {};
    return createIndex(int(child.internalId() - 1), 0, sectionMarker);
}

int TemplateListModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_sections.size());
    // Template rows have a non-zero internal id, so they report no children.
    if (parent.internalId() != sectionMarker || parent.row() >= m_sections.size())
        return 0;
    const SidebarSection &section = m_sections[parent.row()];
    // An empty "My Templates" holds its "None yet" line.
    if (section.rows.isEmpty() && section.key.kind == SidebarSectionKey::Kind::myTemplates)
        return 1;
    return int(section.rows.size());
}

int TemplateListModel::columnCount(const QModelIndex &) const
{
    return 1;
}

// Answers in three steps: section rows, the empty note, then template rows. Names and hotkeys come
// from the current list, not from m_shown, which serves only to find changed rows.
QVariant TemplateListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return {};
    if (isSectionRow(index)) {
        if (index.row() >= m_sections.size())
            return {};
        const SidebarSection &section = m_sections[index.row()];
        switch (role) {
        case Qt::DisplayRole:
            return SidebarSections::title(section.key);
        case Qt::ToolTipRole:
            return SidebarSections::headerHelp(section.key);
        case RowKindRole:
            return QVariant::fromValue(RowKind::section);
        case SectionKindRole:
            return int(section.key.kind);
        case SectionNameRole:
            return section.key.name;
        case TemplateCountRole:
            return qlonglong(section.rows.size());
        default:
            return {};
        }
    }

    const qsizetype s = qsizetype(index.internalId()) - 1;
    if (s < 0 || s >= m_sections.size())
        return {};
    const SidebarSection &section = m_sections[s];
    // Child rows answer the section roles as well, the empty note included, so a caller need not
    // go up to the parent.
    if (role == SectionKindRole)
        return int(section.key.kind);
    if (role == SectionNameRole)
        return section.key.name;
    // This must come before the row check below, because the note's row 0 lies outside an empty
    // rows list.
    if (isEmptyNote(index)) {
        switch (role) {
        case Qt::DisplayRole:
            return SidebarSections::emptyMyTemplatesText();
        case Qt::ToolTipRole:
            return SidebarSections::emptyMyTemplatesHelp();
        case RowKindRole:
            return QVariant::fromValue(RowKind::emptyNote);
        default:
            return {};
        }
    }
    if (index.row() >= section.rows.size())
        return {};
    const QUuid id = section.rows[index.row()];
    const Template *tpl = templateWithID(id);
    if (!tpl)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return tpl->name;
    case Qt::ToolTipRole:
        // Names are the user's: shown as written, never read as markup.
        return PlainText::toolTip(SidebarSections::rowHelp(
            *tpl, tpl->hotkey ? m_hotkeys.hotkeyCenter().displayText(*tpl->hotkey) : QString()));
    case RowKindRole:
        return QVariant::fromValue(RowKind::templateRow);
    case TemplateIDRole:
        return QVariant::fromValue(id);
    // A template without a hotkey passes no shortcut. The unsaved flag comes from the cache, and
    // is false for an id not in it.
    case DecorationRole: {
        const HotkeyCenter &center = m_hotkeys.hotkeyCenter();
        const std::optional<ShortcutLabel> shortcut = tpl->hotkey
            ? std::optional(ShortcutLabel{center.displayKeys(*tpl->hotkey), center.displayText(*tpl->hotkey)})
            : std::nullopt;
        return QVariant::fromValue(TemplateRowDecoration::of(*tpl, m_live == id, m_selection.openTemplateID(),
                                                             m_selection.selectedTemplateIDs(), m_unsaved.value(id),
                                                             shortcut));
    }
    case ShortcutHelpRole:
        return TemplateRowDecoration::shortcutHelp();
    case PencilHelpRole:
        return TemplateRowDecoration::pencilHelp();
    case UnsavedHelpRole:
        return TemplateRowDecoration::unsavedHelp();
    default:
        return {};
    }
}

// The list view relies on these flags: its cursor passes over rows that are not selectable.
// Template rows accept drops so that rows can be dropped onto one another.
Qt::ItemFlags TemplateListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (isSectionRow(index))
        return Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
    if (isEmptyNote(index))
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled
        | Qt::ItemNeverHasChildren;
}

QStringList TemplateListModel::mimeTypes() const
{
    return {rowsMimeType()};
}

// Qt's general way into a drag does not say which row was pressed, so the first index stands for
// it. The list view calls dragData() directly instead.
QMimeData *TemplateListModel::mimeData(const QModelIndexList &indexes) const
{
    return indexes.isEmpty() ? nullptr : dragData(indexes.first(), indexes);
}

// The result carries two formats: the pressed template's payload, and the section with its ids for
// reordering. The caller owns it; it is null when the pressed row is not a template row.
QMimeData *TemplateListModel::dragData(const QModelIndex &pressed, const QModelIndexList &rows) const
{
    const std::optional<QUuid> id = templateID(pressed);
    const std::optional<SidebarSectionKey> section = sectionOf(pressed);
    if (!id || !section)
        return nullptr;
    QMimeData *data = TemplateDragPayload::mimeData(*id);
    // The rows of the pressed row's section, in the order shown.
    QList<std::pair<int, QUuid>> moved;
    for (const QModelIndex &row : rows) {
        const std::optional<QUuid> rowID = templateID(row);
        // A template's twin row in another section is left out here, so its id is not carried
        // twice.
        if (rowID && sectionOf(row) == section && !isSectionRow(row))
            moved.append({row.row(), *rowID});
    }
    // The rows may come in any order, so they are sorted by position: rows 4 and 1 are sent as 1,
    // then 4.
    std::sort(moved.begin(), moved.end());
    QList<QUuid> ids;
    for (const auto &entry : moved)
        ids.append(entry.second);
    // When none of the given rows qualifies, the pressed template is carried alone.
    if (ids.isEmpty())
        ids.append(*id);
    data->setData(rowsMimeType(), encodeRows(*section, ids));
    return data;
}

Qt::DropActions TemplateListModel::supportedDragActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::DropActions TemplateListModel::supportedDropActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

// Shared by canDropMimeData() and dropMimeData(), so that what is offered during a drag is also
// what the drop accepts. Data in another format, unreadable bytes and a drop outside the sections
// give none.
std::optional<TemplateListModel::Drop> TemplateListModel::resolveDrop(const QMimeData *data, int row,
                                                                      const QModelIndex &parent) const
{
    if (!data || !data->hasFormat(rowsMimeType()))
        return std::nullopt;
    const auto decoded = decodeRows(data->data(rowsMimeType()));
    if (!decoded)
        return std::nullopt;
    const std::optional<SidebarSectionKey> target = sectionOf(parent);
    // Rows move only within their own section; changing folders is a menu's.
    if (!target || *target != decoded->first)
        return std::nullopt;
    int destination = 0;
    // Qt gives row -1 for a drop on the header itself, which puts the rows first. Between rows it
    // gives the gap: 3 means after the third row. For a drop onto the third row, the parent is
    // that row and its row() of 2 is the destination.
    if (isSectionRow(parent))
        destination = row < 0 ? 0 : row;
    else
        destination = parent.row(); // dropped onto a row: before it
    return Drop{*target, decoded->second, destination};
}

bool TemplateListModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int row, int,
                                        const QModelIndex &parent) const
{
    return resolveDrop(data, row, parent).has_value();
}

bool TemplateListModel::dropMimeData(const QMimeData *data, Qt::DropAction, int row, int, const QModelIndex &parent)
{
    const std::optional<Drop> drop = resolveDrop(data, row, parent);
    if (!drop)
        return false;
    // m_sections is not reordered here; it follows when the list reports its change to
    // templatesChanged().
    m_sidebar.moveTemplates(drop->section, drop->ids, drop->destination);
    return true;
}

} // namespace quorvel
