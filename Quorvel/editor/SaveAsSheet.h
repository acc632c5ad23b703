#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;

namespace quorvel {

class GlassButton;

// "Save as New Template": a name field, Cancel and Save. Only the default
// button commits, so Return makes exactly one template; a name that is empty
// once trimmed is refused (Save stays disabled). Window-modal over the
// editor; closed by Cancel, Esc or a commit.
class SaveAsSheet : public QDialog {
    Q_OBJECT
public:
    using SaveAction = std::function<void(const QString &trimmedName)>;

    SaveAsSheet(const QString &name, bool isBuiltIn, SaveAction onSave, QWidget *parent = nullptr);

    QString name() const;
    QLineEdit *nameField() const { return m_field; }
    GlassButton *saveButton() const { return m_save; }
    GlassButton *cancelButton() const { return m_cancel; }

    static QString explanation(bool isBuiltIn);

    // Trims the name; with something left, saves it and closes the sheet.
    void commit();

signals:
    void nameEdited(const QString &name);

private:
    void updateSaveButton();

    SaveAction m_onSave;
    QLineEdit *m_field;
    GlassButton *m_save;
    GlassButton *m_cancel;
    bool m_committed = false;
};

} // namespace quorvel
