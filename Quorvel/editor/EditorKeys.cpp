#include "Quorvel/editor/EditorKeys.h"

namespace quorvel::EditorKeys {

namespace {

using Action = KeyCommand::Action;

constexpr Qt::KeyboardModifiers examined = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

KeyCommand command(Action action)
{
    return KeyCommand{action, 0, 0};
}

KeyCommand nudge(double dx, double dy)
{
    return KeyCommand{Action::nudge, dx, dy};
}

} // namespace

KeyCommand decide(const KeyInput &input, const KeyState &state)
{
    if (!input.inEditorWindow || input.modalOpen)
        return {};
    const bool textFocus = input.focus == FocusKind::text;
    // Caps Lock, the keypad and the like are not looked at.
    const Qt::KeyboardModifiers modifiers = input.modifiers & examined;
    const bool selectedLayer = state.layerSelected && state.selectedLayerExists;

    if (modifiers == (Qt::ShiftModifier | Qt::ControlModifier)) {
        if (input.key == Qt::Key_S)
            return command(Action::saveAs);
        if (textFocus)
            return {};
        if (input.key == Qt::Key_Z)
            return command(Action::redo);
        return {};
    }
    if (modifiers == Qt::ControlModifier) {
        // Saving works from a text field too.
        if (input.key == Qt::Key_S)
            return command(Action::save);
        if (textFocus)
            return {};
        switch (input.key) {
        case Qt::Key_Z:
            return command(Action::undo);
        case Qt::Key_C:
            return selectedLayer ? command(Action::copy) : KeyCommand{};
        case Qt::Key_V:
            // Taken whatever the paste adds.
            return state.clipboardEmpty ? KeyCommand{} : command(Action::paste);
        case Qt::Key_D:
            return selectedLayer ? command(Action::duplicate) : KeyCommand{};
        default:
            return {};
        }
    }
    if (textFocus)
        return {};
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    // A focused list keeps its own plain keys: Delete there is the list's,
    // and the arrows move through it.
    if (input.focus == FocusKind::itemView)
        return {};

    const double step = modifiers.testFlag(Qt::ShiftModifier) ? shiftNudgeStep : nudgeStep;
    switch (input.key) {
    case Qt::Key_Escape:
        return state.layerSelected ? command(Action::deselect) : KeyCommand{};
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // Deleting a selected id takes the key even when no layer has it.
        return state.layerSelected ? command(Action::deleteLayer) : KeyCommand{};
    case Qt::Key_Left:
        return selectedLayer ? nudge(-step, 0) : KeyCommand{};
    case Qt::Key_Right:
        return selectedLayer ? nudge(step, 0) : KeyCommand{};
    case Qt::Key_Up:
        return selectedLayer ? nudge(0, -step) : KeyCommand{};
    case Qt::Key_Down:
        return selectedLayer ? nudge(0, step) : KeyCommand{};
    default:
        return {};
    }
}

} // namespace quorvel::EditorKeys
