/*
 * Feeds key presses to the editor's commands through a KeyMonitor with two callbacks, one telling
 * whether a press is taken and one carrying it out. Both build a KeyInput from the application's
 * current focus and windows and put it to EditorKeys::decide with a fresh keyState(), so they
 * follow the same rules. Show and Hide events of the editor install and remove the monitor.
 */
#include "Quorvel/editor/EditorKeyFilter.h"

#include "Quorvel/controls/KeyMonitor.h"
#include "Quorvel/editor/EditorCommands.h"
#include "Quorvel/editor/TemplateEditor.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace quorvel {

namespace {

bool isTextWidget(const QWidget *widget)
{
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
        || qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget))
        return true;
    const auto *combo = qobject_cast<const QComboBox *>(widget);
    // A combo box that is not editable takes no typed text, so it does not count.
    return combo && combo->isEditable();
}

// An unknown value gives the same answer as no property, so focusKind() goes on looking.
std::optional<FocusKind> declaredKind(const QWidget *widget)
{
    const QVariant value = widget->property(EditorKeyFilter::focusKindProperty);
    if (!value.isValid())
        return std::nullopt;
    const QString kind = value.toString();
    if (kind == QLatin1String("text"))
        return FocusKind::text;
    if (kind == QLatin1String("itemView"))
        return FocusKind::itemView;
    if (kind == QLatin1String("other"))
        return FocusKind::other;
    return std::nullopt;
}

} // namespace

EditorKeyFilter::EditorKeyFilter(TemplateEditor &editor, EditorCommands &commands)
    : QObject(&editor),
      m_editor(editor),
      m_commands(commands),
      m_monitor(new KeyMonitor(
          [this](const QKeyEvent &event) { return EditorKeys::decide(input(event), m_commands.keyState()).consumes(); },
          [this](const QKeyEvent &event) { handle(event); }, this))
{
    // On screen: the keys are the editor's; off screen: nobody's.
    editor.installEventFilter(this);
    // An editor that is already visible may send no further Show event, so the monitor is
    // installed at once.
    if (editor.isVisible())
        m_monitor->install();
}

FocusKind EditorKeyFilter::focusKind(const QWidget *focus)
{
    if (!focus)
        return FocusKind::other;
    // A field being typed in wins, also inside a list (a row being renamed).
    if (isTextWidget(focus))
        return FocusKind::text;
    // The nearest answer wins, and on each widget the property is asked before the item view test,
    // so a list can declare itself "other". A plain button inside a list has no answer of its own
    // and gets "itemView" from the list.
    for (const QWidget *widget = focus; widget; widget = widget->parentWidget()) {
        if (const std::optional<FocusKind> kind = declaredKind(widget))
            return *kind;
        if (qobject_cast<const QAbstractItemView *>(widget))
            return FocusKind::itemView;
        // Tested last, so a property set on the window itself still counts.
        if (widget->isWindow())
            break;
    }
    return FocusKind::other;
}

// Null or any other kind of widget does nothing, because the casts then give null.
void EditorKeyFilter::commitField(QWidget *focus)
{
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(focus)) {
        spin->interpretText();
        return;
    }
    // Number fields and name fields take their text when editing finishes.
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        emit line->editingFinished();
}

KeyInput EditorKeyFilter::input(const QKeyEvent &event) const
{
    KeyInput input;
    input.key = event.key();
    input.modifiers = event.modifiers();
    QWidget *focus = QApplication::focusWidget();
    // Keys go to the focused widget, else the active window; an open menu
    // takes them all.
    QWidget *target = focus ? focus : QApplication::activeWindow();
    // With no focused widget and no active window the target is null, and decide() passes every
    // key on.
    input.inEditorWindow
        = target && !QApplication::activePopupWidget() && m_editor.isVisible() && target->window() == m_editor.window();
    input.modalOpen = QApplication::activeModalWidget() != nullptr;
    input.focus = focusKind(focus);
    return input;
}

void EditorKeyFilter::handle(const QKeyEvent &event)
{
    const KeyCommand command = EditorKeys::decide(input(event), m_commands.keyState());
    // The commit must come before perform(), or the template would be saved without the text still
    // being typed.
    if (command.action == KeyCommand::Action::save || command.action == KeyCommand::Action::saveAs)
        commitField(QApplication::focusWidget());
    m_commands.perform(command);
}

bool EditorKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_editor) {
        if (event->type() == QEvent::Show)
            m_monitor->install();
        else if (event->type() == QEvent::Hide)
            m_monitor->remove();
    }
    // Show and Hide are only observed; the base class result lets them reach the editor as usual.
    return QObject::eventFilter(watched, event);
}

} // namespace quorvel
