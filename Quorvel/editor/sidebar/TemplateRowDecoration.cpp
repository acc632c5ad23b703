/*
 * Works out the marks of a template row from plain values, without painting or reading shared
 * state, so equal inputs give equal decorations.
 */
#include "Quorvel/editor/sidebar/TemplateRowDecoration.h"

namespace quorvel {

TemplateRowDecoration TemplateRowDecoration::of(const Template &tpl, bool live,
                                                const std::optional<QUuid> &openTemplateID,
                                                const QSet<QUuid> &selection, bool hasUnsavedChanges,
                                                const std::optional<ShortcutLabel> &shortcut)
{
    TemplateRowDecoration row;
    if (live) {
        row.symbol = QStringLiteral("dot.radiowaves.left.and.right");
        row.symbolRole = UiColorRole::red;
    } else {
        row.symbol = tpl.libraryID ? QStringLiteral("lock.rectangle") : QStringLiteral("rectangle.on.rectangle");
    }
    // With no open template the optional is empty and equals no id, so the row gets neither
    // semibold nor pencil.
    const bool open = openTemplateID == tpl.id;
    row.semibold = open;
    // If A is open, selecting just A hides its pencil; selecting A and B, only B, or nothing shows
    // it.
    row.pencil = open && selection != QSet<QUuid>{tpl.id};
    row.unsavedDot = hasUnsavedChanges;
    if (tpl.hotkey)
        row.shortcut = shortcut;
    return row;
}

QString TemplateRowDecoration::pencilHelp()
{
    return QStringLiteral("Open in the editor");
}

QString TemplateRowDecoration::unsavedHelp()
{
    return QStringLiteral("Unsaved changes");
}

QString TemplateRowDecoration::shortcutHelp()
{
    return QStringLiteral("Keyboard shortcut for this template");
}

} // namespace quorvel
