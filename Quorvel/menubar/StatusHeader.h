#pragma once

#include <QWidget>

namespace quorvel {

class ElidedLabel;
class MenuPanelModel;
class StatusPill;

// The panel's first row: the application's mark, its name over the status
// line (wrapping to at most two lines), and the status pill at the end.
class StatusHeader : public QWidget {
    Q_OBJECT
public:
    explicit StatusHeader(MenuPanelModel &panel, QWidget *parent = nullptr);

    QString statusText() const;
    StatusPill *pill() const { return m_pill; }

private:
    void refresh();

    MenuPanelModel &m_panel;
    ElidedLabel *m_status;
    StatusPill *m_pill;
};

} // namespace quorvel
