/*
 * Turns one State into the texts, symbols, colours and flags of the editor's status header. Each
 * function works from its arguments alone, so the calls can come in any order, and a caller must
 * ask again once the state has changed. builtIn and unsavedChanges together decide whether Save or
 * Save As stands out, never both. The two name functions serve the Save As sheet, one before
 * typing and one after.
 */
#include "Quorvel/editor/TemplateEditorStatus.h"

namespace quorvel {

TemplateEditorStatus::Pill TemplateEditorStatus::pill(const State &state)
{
    Pill pill;
    // Tested first and left early: an edited built-in template named "News" reads "News · built-in
    // · edited" with the orange lock, not the pencil, and keeps its own help instead of the draft
    // one below.
    if (state.builtIn) {
        pill.symbol = QStringLiteral("lock.fill");
        pill.color = UiColorRole::orange;
        pill.text = state.name
            + (state.unsavedChanges ? QStringLiteral(" \u00B7 built-in \u00B7 edited")
                                    : QStringLiteral(" \u00B7 built-in"));
        pill.help
            = QStringLiteral("Built-in templates can\u2019t be overwritten. Edit freely, then use Save As\u2026 to "
                             "keep your version.");
        return pill;
    }
    if (state.unsavedChanges) {
        pill.symbol = QStringLiteral("pencil.circle.fill");
        pill.color = UiColorRole::accent;
        pill.text = state.name + QStringLiteral(" \u00B7 unsaved changes");
    } else {
        pill.symbol = QStringLiteral("checkmark.circle.fill");
        pill.color = UiColorRole::green;
        pill.text = state.name + QStringLiteral(" \u00B7 saved");
    }
    pill.help = QStringLiteral("Changes are kept as a draft until you save.");
    return pill;
}

TemplateEditorStatus::Button TemplateEditorStatus::revert(const State &state)
{
    Button button;
    // With nothing to discard the button is hidden, not greyed out; enabled keeps its default of
    // true.
    button.shown = state.unsavedChanges;
    button.title = QStringLiteral("Revert");
    button.symbol = QStringLiteral("arrow.counterclockwise");
    button.help = QStringLiteral("Discard unsaved changes (you can undo this)");
    return button;
}

TemplateEditorStatus::Button TemplateEditorStatus::save(const State &state)
{
    Button button;
    button.title = QStringLiteral("Save");
    button.symbol = QStringLiteral("square.and.arrow.down");
    // Off for a built-in template even with edits, and off for any template without them.
    // Prominence copies this flag, so a disabled Save never stands out.
    button.enabled = !state.builtIn && state.unsavedChanges;
    button.prominent = button.enabled;
    button.help = state.builtIn
        ? QStringLiteral("Built-in templates can\u2019t be overwritten \u2013 use Save As\u2026")
        : QStringLiteral("Save changes (Ctrl+S)");
    return button;
}

TemplateEditorStatus::Button TemplateEditorStatus::saveAs(const State &state)
{
    Button button;
    button.title = QStringLiteral("Save As\u2026");
    button.symbol = QStringLiteral("plus.square.on.square");
    // Stays enabled in every state. It stands out just when there are edits that Save can't take
    // because the template is built-in.
    button.prominent = state.builtIn && state.unsavedChanges;
    button.help = QStringLiteral("Save as a new template with its own name (Ctrl+Shift+S)");
    return button;
}

TemplateEditorStatus::Button TemplateEditorStatus::goLive(const State &state)
{
    Button button;
    button.prominent = true;
    if (state.live) {
        button.title = QStringLiteral("On Air");
        button.symbol = QStringLiteral("dot.radiowaves.left.and.right");
        button.tint = UiColorRole::red;
        button.help = QStringLiteral("Take this template off the camera");
    } else {
        button.title = QStringLiteral("Go Live");
        button.symbol = QStringLiteral("antenna.radiowaves.left.and.right");
        button.tint = UiColorRole::accent;
        button.help = QStringLiteral("Show this template on the Quorvel camera now");
    }
    return button;
}

QString TemplateEditorStatus::proposedName(const QString &name, bool builtIn)
{
    // An empty name gives "My " or " Copy"; committedName would cut the loose space.
    return builtIn ? QStringLiteral("My ") + name : name + QStringLiteral(" Copy");
}

QString TemplateEditorStatus::committedName(const QString &typed)
{
    return typed.trimmed();
}

} // namespace quorvel
