/*
 * Keeps at most one live window per identifier. open() looks the identifier up, has create() build
 * the window when none is alive, then brings it forward. create() runs the registered factory,
 * turns the result into a top-level window and sizes it by identifier. The map holds QPointers, so
 * a closed and destroyed window reads as null and the next open() starts afresh. A factory must be
 * set before its identifier is opened.
 */
#include "Quorvel/shell/WindowRouter.h"

#include "Quorvel/menubar/settings/SettingsTexts.h"
#include "platform/Logger.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>

namespace quorvel {

namespace {
void centre(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    QRect frame(QPoint(), window->size());
    frame.moveCenter(available.center());
    window->move(frame.topLeft());
}

void bringForward(QWidget *window)
{
    // Clears just the minimized bit, so a maximized window comes back maximized.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}
} // namespace

WindowRouter::WindowRouter(QObject *parent) : QObject(parent)
{ }

WindowRouter::~WindowRouter()
{
    closeAll();
}

void WindowRouter::setFactory(const QString &id, Factory factory)
{
    m_factories.insert(id, std::move(factory));
}

QString WindowRouter::titleFor(const QString &id)
{
    if (id == editor)
        return QStringLiteral("Template Editor");
    if (id == settings)
        return SettingsTexts::windowTitle();
    return QString();
}

QWidget *WindowRouter::window(const QString &id) const
{
    return m_windows.value(id).data();
}

QWidget *WindowRouter::open(const QString &id)
{
    QWidget *window = this->window(id);
    if (!window)
        window = create(id);
    if (window)
        bringForward(window);
    return window;
}

QWidget *WindowRouter::create(const QString &id)
{
    const Factory factory = m_factories.value(id);
    // titleFor() doubles as the list of known identifiers: a factory registered under another one
    // is refused here.
    if (!factory || titleFor(id).isEmpty()) {
        Logger::log(QStringLiteral("no window named ") + id);
        return nullptr;
    }
    std::unique_ptr<QWidget> made = factory();
    if (!made)
        return nullptr;
    QWidget *window = made.release();
    window->setParent(nullptr, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(titleFor(id));

    if (id == editor) {
        const QSize minimum = editorMinimumSize.expandedTo(window->minimumSizeHint());
        window->setMinimumSize(minimum);
        // expandedTo() takes the larger value per side: a content hint of 1000 × 500 gives a
        // minimum of 1000 × 620 and still opens at 1360 × 840.
        window->resize(editorDefaultSize.expandedTo(minimum));
        centre(window);
    } else if (id == settings) {
        // The window follows its content's size, and the user cannot change it.
        if (QLayout *layout = window->layout())
            layout->setSizeConstraint(QLayout::SetFixedSize);
        else
            window->setFixedSize(window->sizeHint());
        // Must come before centre(), which works from the window's current size.
        window->adjustSize();
        centre(window);
    }
    m_windows.insert(id, window);
    // Receivers get the window before open() shows it.
    emit windowCreated(id, window);
    return window;
}

void WindowRouter::closeAll()
{
    for (const QPointer<QWidget> &window : std::as_const(m_windows)) {
        if (!window)
            continue;
        // Closing hides it (its view gives back what it asked for) and
        // destroys it.
        window->close();
        // close() merely schedules the deletion, and at shutdown no event loop may be left to
        // carry it out. If the window is already gone, the QPointer is null and delete does
        // nothing.
        delete window.data();
    }
    m_windows.clear();
}

} // namespace quorvel
