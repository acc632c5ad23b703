#pragma once

#include "Quorvel/controls/GlassFrame.h"
#include "Quorvel/menubar/ExtensionRowContent.h"

namespace quorvel {

class ElidedLabel;
class GlassButton;
class Spinner;
class SymbolView;

// The camera-extension row: a spinner or a warning triangle, the state's
// title, what to do next, and the button that opens the settings window and
// starts the fitting action. Hidden when its content says so.
class ExtensionRow : public GlassFrame {
    Q_OBJECT
public:
    explicit ExtensionRow(QWidget *parent = nullptr);

    void setContent(const ExtensionRowContent &content);
    const ExtensionRowContent &content() const { return m_content; }

    QString title() const;
    QString detail() const;
    bool showsSpinner() const;
    GlassButton *button() const { return m_button; }

signals:
    void setUpClicked();

private:
    ExtensionRowContent m_content;
    Spinner *m_spinner;
    SymbolView *m_warning;
    ElidedLabel *m_title;
    ElidedLabel *m_detail;
    GlassButton *m_button;
};

} // namespace quorvel
