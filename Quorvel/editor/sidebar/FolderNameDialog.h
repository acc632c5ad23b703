#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;

namespace quorvel {

class GlassButton;

// The small "New Folder" and "Rename Folder" dialogs: a title, a name field
// with the placeholder "Folder name", Cancel and the committing button.
// Only the default button commits (Return reaches it), and only once; Esc,
// Cancel and closing the window do not. Window-modal over the editor.
class FolderNameDialog : public QDialog {
    Q_OBJECT
public:
    using Commit = std::function<void(const QString &text)>;

    FolderNameDialog(const QString &title, const QString &commitTitle, const QString &text, Commit onCommit,
                     QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    GlassButton *commitButton() const { return m_commit; }
    GlassButton *cancelButton() const { return m_cancel; }

    void commit();

private:
    Commit m_onCommit;
    QLineEdit *m_field;
    GlassButton *m_commit;
    GlassButton *m_cancel;
    bool m_committed = false;
};

} // namespace quorvel
