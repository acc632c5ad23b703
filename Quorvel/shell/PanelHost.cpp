#include "Quorvel/shell/PanelHost.h"

#include "Quorvel/controls/UiColors.h"
#include "Quorvel/shell/PanelPlacement.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace quorvel {

namespace {
// The popup's edge: a hairline in the separator colour around the view, so
// the panel stands apart from what lies under it.
class PopupFrame final : public QWidget {
public:
    PopupFrame() : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint)
    {
        // A click on the tray icon that closes the popup must not open it again.
        setAttribute(Qt::WA_NoMouseReplay);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), UiColors::of(this).separator);
    }
};
} // namespace

std::unique_ptr<QWidget> PanelHost::makeWindow(Mode mode, std::unique_ptr<QWidget> view)
{
    std::unique_ptr<QWidget> window;
    if (mode == Mode::popup)
        window = std::make_unique<PopupFrame>();
    else
        window = std::make_unique<QWidget>(nullptr, Qt::Window);
    window->setWindowTitle(QStringLiteral("Quorvel"));
    auto *layout = new QVBoxLayout(window.get());
    const int edge = mode == Mode::popup ? 1 : 0;
    layout->setContentsMargins(edge, edge, edge, edge);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (view)
        layout->addWidget(view.release());
    return window;
}

PanelHost::PanelHost(Mode mode, const Factory &factory, QObject *parent) : QObject(parent), m_mode(mode)
{
    std::unique_ptr<QWidget> view = factory ? factory() : nullptr;
    m_view = view.get();
    m_window = makeWindow(mode, std::move(view));
}

PanelHost::~PanelHost()
{
    // Hidden first, so the view gives back what it asked for while the host
    // is whole.
    hide();
}

bool PanelHost::isShown() const
{
    return m_window->isVisible() && !m_window->isMinimized();
}

void PanelHost::toggleAt(const QRect &iconGeometry, const QPoint &cursor)
{
    if (isShown())
        hide();
    else
        showAt(iconGeometry, cursor);
}

void PanelHost::showAt(const QRect &iconGeometry, const QPoint &cursor)
{
    if (m_mode == Mode::window) {
        present();
        return;
    }
    m_window->adjustSize();
    const QPoint anchor = iconGeometry.isEmpty() ? cursor : iconGeometry.center();
    QScreen *screen = QGuiApplication::screenAt(anchor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(anchor, m_window->size());
    m_window->move(PanelPlacement::topLeft(m_window->size(), iconGeometry, cursor, available));
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void PanelHost::present()
{
    if (m_window->isMinimized())
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void PanelHost::hide()
{
    m_window->hide();
}

} // namespace quorvel
