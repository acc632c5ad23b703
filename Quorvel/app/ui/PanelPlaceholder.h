#pragma once

#include "Quorvel/controls/MaterialSurface.h"

class QLabel;

namespace quorvel {

class ElidedLabel;

// Stands in for the menu-bar panel until it is built: 390 wide, the title
// with the status line, and the panel's footer (editor, settings, Quit), so
// the tray program can already be used and left.
class PanelPlaceholder final : public MaterialSurface {
    Q_OBJECT
public:
    static constexpr int width = 390;

    explicit PanelPlaceholder(QWidget *parent = nullptr);

    void setStatus(const QString &status);
    QString status() const;

signals:
    void editTemplatesRequested();
    void settingsRequested();
    void quitRequested();

private:
    ElidedLabel *m_status;
};

} // namespace quorvel
