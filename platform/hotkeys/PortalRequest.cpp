/*
 * Sends one asynchronous portal call and brings its possible ends, a Response signal, an error
 * reply or a timeout, together in finish, which passes on only the first. send subscribes to the
 * predicted Request path, makes the call, and subscribes again if the reply names another path.
 * The reply watcher and the timer are bound to the request object, so deleting it silences them as
 * well.
 */
#include "platform/hotkeys/PortalRequest.h"

#include "platform/Logger.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>

#include <atomic>

namespace quorvel {

namespace {
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString responseSignal = QStringLiteral("Response");
} // namespace

QString PortalRequest::service()
{
    return QStringLiteral("org.freedesktop.portal.Desktop");
}

QString PortalRequest::path()
{
    return QStringLiteral("/org/freedesktop/portal/desktop");
}

QString PortalRequest::newToken()
{
    // Atomic, so two threads asking at once still get different numbers. The tokens run quorvel1,
    // quorvel2 and so on.
    static std::atomic<unsigned> next{1};
    return QStringLiteral("quorvel%1").arg(next++);
}

QString PortalRequest::objectPath(const QDBusConnection &bus, const QString &kind, const QString &token)
{
    // ":1.42" becomes "1_42".
    QString sender = bus.baseService();
    if (sender.startsWith(u':'))
        sender.remove(0, 1);
    sender.replace(u'.', u'_');
    // For kind "request", sender ":1.42" and token "quorvel7" this gives
    // /org/freedesktop/portal/desktop/request/1_42/quorvel7.
    return path() + u'/' + kind + u'/' + sender + u'/' + token;
}

PortalRequest::PortalRequest(const QDBusConnection &bus, Answer answer, QObject *parent)
    : QObject(parent), m_bus(bus), m_answer(std::move(answer))
{ }

PortalRequest::~PortalRequest()
{
    // There may be two paths, the predicted one and the one the portal named, and each has its own
    // subscription to undo.
    for (const QString &requestPath : std::as_const(m_paths))
        m_bus.disconnect(service(), requestPath, requestInterface, responseSignal, this,
                         SLOT(response(uint, QVariantMap)));
}

PortalRequest *PortalRequest::send(const QDBusConnection &bus, const QString &interface, const QString &method,
                                   const QVariantList &arguments, QVariantMap options, Answer answer, QObject *parent,
                                   int timeoutMs)
{
    auto *request = new PortalRequest(bus, std::move(answer), parent);
    const QString token = newToken();
    options.insert(QStringLiteral("handle_token"), token);
    request->listen(objectPath(bus, QStringLiteral("request"), token));

    QDBusMessage call = QDBusMessage::createMethodCall(service(), path(), interface, method);
    call.setArguments(arguments + QVariantList{options});
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), request);
    connect(watcher, &QDBusPendingCallWatcher::finished, request, [request, watcher, method] {
        watcher->deleteLater();
        // A successful reply only names the Request object; the result itself comes with the
        // Response signal, so the request stays open here.
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (reply.isError()) {
            Logger::log(QStringLiteral("desktop portal: %1 failed: %2").arg(method, reply.error().message()));
            request->finish(failed, {});
            return;
        }
        // Portals older than the handle_token option put it elsewhere.
        const QString actual = reply.value().path();
        // A path already listened on is not connected again.
        if (!actual.isEmpty() && !request->m_paths.contains(actual))
            request->listen(actual);
    });
    // With zero or a negative value no timer runs, and the request waits as long as the portal
    // takes.
    if (timeoutMs > 0)
        QTimer::singleShot(timeoutMs, request, [request, method] {
            Logger::log(QStringLiteral("desktop portal: no answer to %1").arg(method));
            request->finish(failed, {});
        });
    return request;
}

void PortalRequest::listen(const QString &requestPath)
{
    // Remembered so that the destructor can disconnect it and send can recognise it.
    m_paths << requestPath;
    m_bus.connect(service(), requestPath, requestInterface, responseSignal, this, SLOT(response(uint, QVariantMap)));
}

void PortalRequest::response(uint code, const QVariantMap &results)
{
    finish(code, results);
}

void PortalRequest::finish(std::uint32_t code, const QVariantMap &results)
{
    // A timeout and a Response can both arrive before the deferred deletion happens; the later one
    // ends here.
    if (m_done)
        return;
    m_done = true;
    // Deferred, because finish runs inside a slot or callback of this very object.
    deleteLater();
    // The answer may delete this request.
    const Answer answer = std::move(m_answer);
    // The callable was moved to a local so that it survives if the answer deletes this request. No
    // member may be touched after this call.
    if (answer)
        answer(code, results);
}

} // namespace quorvel
