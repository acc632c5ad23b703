#pragma once

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace quorvel {

class GlassButton;

// The choose stage: what can be imported, the last read's error, and the
// buttons that pick a pack file or a pack's folder.
class ImportChoosePage : public QWidget {
    Q_OBJECT
public:
    explicit ImportChoosePage(QWidget *parent = nullptr);

    void setError(const std::optional<QString> &error);
    // The shown error, empty without one.
    QString errorText() const { return m_errorText; }

    GlassButton *cancelButton() const { return m_cancel; }
    GlassButton *chooseFolderButton() const { return m_chooseFolder; }
    GlassButton *choosePackButton() const { return m_choosePack; }

private:
    QVBoxLayout *m_errorBox;
    QString m_errorText;
    GlassButton *m_cancel;
    GlassButton *m_chooseFolder;
    GlassButton *m_choosePack;
};

} // namespace quorvel
