#pragma once

#include "Quorvel/editor/EditorKeys.h"

#include <QObject>

class QKeyEvent;
class QWidget;

namespace quorvel {

class EditorCommands;
class KeyMonitor;
class TemplateEditor;

// The template editor's keys, taken before any widget or menu shortcut of
// the application sees them while the editor is on screen. What a key does
// is EditorKeys::decide's; this reads the focus and the window, and before
// save or save as lets the focused field commit what is typed in it.
class EditorKeyFilter final : public QObject {
    Q_OBJECT
public:
    // A widget (or an ancestor of the focused widget) can say how the keys
    // treat it with this property: "text", "itemView" or "other". Item views
    // (QAbstractItemView) count as "itemView" without it.
    static constexpr const char *focusKindProperty = "quorvelFocusKind";

    // Lives with the editor; the commands outlive it.
    EditorKeyFilter(TemplateEditor &editor, EditorCommands &commands);

    static FocusKind focusKind(const QWidget *focus);
    // Makes a text or number field take its typed value now, as leaving it
    // would.
    static void commitField(QWidget *focus);

    // The press as the editor sees it, from the application's focus.
    KeyInput input(const QKeyEvent &event) const;
    KeyMonitor &monitor() const { return *m_monitor; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void handle(const QKeyEvent &event);

    TemplateEditor &m_editor;
    EditorCommands &m_commands;
    KeyMonitor *m_monitor;
};

} // namespace quorvel
