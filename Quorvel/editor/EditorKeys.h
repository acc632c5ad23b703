#pragma once

#include <Qt>

namespace quorvel {

// What has the keyboard focus, as far as the editor's keys care.
enum class FocusKind {
    // A text field, number field, spin box, text view or editable combo box:
    // only save and save as are taken from it.
    text,
    // A list (the template list, the layer list): plain keys (Esc, Backspace,
    // Delete, arrows) stay with it; the Ctrl commands still work.
    itemView,
    // Anything else: the canvas, a button, nothing.
    other,
};

// One key press as the editor sees it.
struct KeyInput {
    int key = 0; // Qt::Key, following the keyboard layout
    Qt::KeyboardModifiers modifiers;
    FocusKind focus = FocusKind::other;
    // The press goes to the window the editor is in (not a dialog, menu or
    // other window).
    bool inEditorWindow = true;
    // A modal dialog is open (the Save As sheet, an alert, a file dialog).
    bool modalOpen = false;
};

// What the commands would find.
struct KeyState {
    bool layerSelected = false; // a layer id is selected
    bool selectedLayerExists = false; // and the template has a layer with it
    bool clipboardEmpty = true;
};

struct KeyCommand {
    enum class Action { pass, save, saveAs, undo, redo, copy, paste, duplicate, deselect, deleteLayer, nudge };
    Action action = Action::pass;
    // For nudge, in design units; y grows downwards.
    double dx = 0;
    double dy = 0;

    bool consumes() const { return action != Action::pass; }
    bool operator==(const KeyCommand &) const = default;
};

// The editor's key commands: Ctrl+S save, Ctrl+Shift+S save as, Ctrl+Z undo,
// Ctrl+Shift+Z redo, Ctrl+C / Ctrl+V / Ctrl+D copy, paste and duplicate
// layers, Esc deselects, Backspace and Delete delete the selected layer, the
// arrows nudge it by 1 (10 with Shift). A command that would find nothing to
// act on passes the key on, except save, save as, undo and redo, which always
// take it.
namespace EditorKeys {

inline constexpr double nudgeStep = 1;
inline constexpr double shiftNudgeStep = 10;

// Pure: the same input and state always give the same answer, so asking
// before a key's shortcuts are tried and again for the press agree.
KeyCommand decide(const KeyInput &input, const KeyState &state);

} // namespace EditorKeys

} // namespace quorvel
