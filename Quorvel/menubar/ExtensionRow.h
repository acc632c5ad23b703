#pragma once

#include "Quorvel/controls/GlassFrame.h"
#include "Quorvel/menubar/ExtensionRowSpec.h"

namespace quorvel {

class ElidedLabel;
class GlassButton;
class Spinner;
class SymbolView;

// The camera-extension row: a spinner or a warning triangle, the state's
// title, what to do next, and the button that opens the settings window and
// starts the fitting action. Hidden while the spec says so.
class ExtensionRow : public GlassFrame {
    Q_OBJECT
public:
    explicit ExtensionRow(QWidget *parent = nullptr);

    void setSpec(const ExtensionRowSpec &spec);
    const ExtensionRowSpec &spec() const { return m_spec; }

    QString title() const;
    QString detail() const;
    bool showsSpinner() const;
    GlassButton *button() const { return m_button; }

signals:
    void setUpClicked();

private:
    ExtensionRowSpec m_spec;
    Spinner *m_spinner;
    SymbolView *m_warning;
    ElidedLabel *m_title;
    ElidedLabel *m_detail;
    GlassButton *m_button;
};

} // namespace quorvel
