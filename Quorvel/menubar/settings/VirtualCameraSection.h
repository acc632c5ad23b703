#pragma once

#include "Quorvel/menubar/settings/VirtualCameraContent.h"

#include <QWidget>

#include <functional>

namespace quorvel {

class OutputControl;
class ElidedLabel;
class GlassButton;
class Spinner;
class SymbolView;

// The content of the "Virtual Camera" section: the camera extension's state
// (an icon, a title, a help sentence, what the system reports about the
// installed copy and, outside an installed location, where the program runs
// from) and the buttons that act on it. Everything comes from the extension
// manager and goes to it; redrawn whenever the manager or the connection
// status changes.
class VirtualCameraSection : public QWidget {
    Q_OBJECT
public:
    explicit VirtualCameraSection(OutputControl &model, QWidget *parent = nullptr);

    const VirtualCameraContent &content() const { return m_content; }
    // What "Quit Quorvel" does; QCoreApplication::quit when unset.
    void setQuitAction(std::function<void()> quit);
    // What a button does.
    void perform(VirtualCameraAction action);

    bool showsSpinner() const;
    SymbolView *statusSymbol() const { return m_symbol; }
    ElidedLabel *titleLabel() const { return m_title; }
    ElidedLabel *detailLabel() const { return m_detail; }
    ElidedLabel *reachLabel() const { return m_reach; }
    ElidedLabel *reportsLabel() const { return m_reports; }
    ElidedLabel *runningFromLabel() const { return m_runningFrom; }
    // The buttons shown now, in order.
    QList<GlassButton *> shownButtons() const;

private:
    void refresh();

    struct ButtonSlot {
        VirtualCameraButton button;
        GlassButton *widget = nullptr;
    };

    OutputControl &m_model;
    VirtualCameraContent m_content;
    std::function<void()> m_quit;
    Spinner *m_spinner;
    SymbolView *m_symbol;
    ElidedLabel *m_title;
    ElidedLabel *m_detail;
    ElidedLabel *m_reach;
    ElidedLabel *m_reports;
    ElidedLabel *m_runningFrom;
    QWidget *m_buttonRow;
    // Every button any state shows, made once, in an order that keeps each
    // state's buttons in their order (and so the Tab order right).
    QList<ButtonSlot> m_buttons;
};

} // namespace quorvel
