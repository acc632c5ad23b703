#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <functional>

namespace quorvel {

// One call of a desktop-portal method whose result comes later, through the
// Response signal of a Request object. It listens on the Request's path
// before the call goes out, so an early answer is not missed; it answers
// once and then deletes itself. Deleting it first drops the answer.
class PortalRequest final : public QObject {
    Q_OBJECT
public:
    // The portals' response codes.
    static constexpr std::uint32_t success = 0;
    static constexpr std::uint32_t cancelled = 1;
    static constexpr std::uint32_t failed = 2;

    using Answer = std::function<void(std::uint32_t response, const QVariantMap &results)>;

    static QString service();
    static QString path();

    // Calls `method` of `interface` on the portal with `arguments` followed
    // by `options`, to which a fresh "handle_token" is added. A call the bus
    // or the portal refuses answers `failed` (on the main loop), and so does
    // one left unanswered for `timeoutMs` when that is positive.
    static PortalRequest *send(const QDBusConnection &bus, const QString &interface, const QString &method,
                               const QVariantList &arguments, QVariantMap options, Answer answer, QObject *parent,
                               int timeoutMs = -1);

    // A token no other request or session of this process has.
    static QString newToken();
    // Where the portal puts an object of `kind` ("request", "session") it
    // makes for this connection under `token`.
    static QString objectPath(const QDBusConnection &bus, const QString &kind, const QString &token);

    ~PortalRequest() override;

private slots:
    void response(uint code, const QVariantMap &results);

private:
    PortalRequest(const QDBusConnection &bus, Answer answer, QObject *parent);
    void listen(const QString &requestPath);
    void finish(std::uint32_t code, const QVariantMap &results);

    QDBusConnection m_bus;
    Answer m_answer;
    QStringList m_paths;
    bool m_done = false;
};

} // namespace quorvel
