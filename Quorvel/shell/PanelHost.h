#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>

namespace quorvel {

// Holds the menu-bar panel. With a tray it is a frameless popup opened at
// the tray icon, which closes on a click elsewhere or Escape; without one it
// is a small normal window titled "Quorvel", which closing only hides. The
// panel's view is made once and kept; it sees the host's showing and hiding
// (and minimising) as its own.
class PanelHost final : public QObject {
    Q_OBJECT
public:
    enum class Mode { popup, window };
    using Factory = std::function<std::unique_ptr<QWidget>()>;

    PanelHost(Mode mode, const Factory &factory, QObject *parent = nullptr);
    ~PanelHost() override;

    // The host's window around a view: the popup with its edge, or the
    // plain window; both take the view's size.
    static std::unique_ptr<QWidget> makeWindow(Mode mode, std::unique_ptr<QWidget> view);

    Mode mode() const { return m_mode; }
    QWidget *window() const { return m_window.get(); }
    QWidget *view() const { return m_view; }
    bool isShown() const;

    // A click on the tray icon: opens the panel at the icon (at the cursor
    // when the icon's geometry is unknown), or closes it when it is open.
    void toggleAt(const QRect &iconGeometry, const QPoint &cursor);
    void showAt(const QRect &iconGeometry, const QPoint &cursor);
    // Shows the window (restored, raised and active).
    void present();
    void hide();

private:
    Mode m_mode;
    std::unique_ptr<QWidget> m_window;
    QPointer<QWidget> m_view;
};

} // namespace quorvel
