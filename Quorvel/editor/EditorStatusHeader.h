#pragma once

#include "Quorvel/editor/TemplateEditorStatus.h"

#include <QList>
#include <QWidget>

namespace quorvel {

class ElidedLabel;
class FitContainer;
class GlassButton;
class GlassFrame;
class SymbolView;

// The template editor's status header: the pill that says whether the open
// template is built-in, edited or saved, and Revert, Save, Save As… and Go
// Live. Of its three forms the first that fits the width shows: buttons with
// titles, buttons with symbols only, and pill and buttons wrapped.
class EditorStatusHeader : public QWidget {
    Q_OBJECT
public:
    enum class Action { revert, save, saveAs, goLive };

    explicit EditorStatusHeader(QWidget *parent = nullptr);

    void setState(const TemplateEditorStatus::State &state);
    const TemplateEditorStatus::State &state() const { return m_state; }

    FitContainer *forms() const { return m_forms; }
    // The shown form's button for an action, and its pill text.
    GlassButton *button(Action action) const;
    QString pillText() const;

signals:
    void triggered(EditorStatusHeader::Action action);

private:
    struct Form {
        GlassFrame *pill = nullptr;
        SymbolView *icon = nullptr;
        ElidedLabel *text = nullptr;
        QList<GlassButton *> buttons; // in Action order
        bool titles = true;
    };
    Form makeForm(QWidget *parent, bool titles);
    void apply(Form &form);

    TemplateEditorStatus::State m_state;
    FitContainer *m_forms;
    QList<Form> m_formParts;
};

} // namespace quorvel
