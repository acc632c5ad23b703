#pragma once

#include "Quorvel/app/services/IUrlOpener.h"
#include "tools/fakes/CallLog.h"

#include <QList>

#include <functional>

namespace quorvel::testing {

// Remembers every URL it was asked to open; `accepts` decides which open.
class FakeUrlOpener final : public IUrlOpener {
public:
    explicit FakeUrlOpener(CallLog &log) : m_log(log) { }

    QList<QUrl> opened;
    std::function<bool(const QUrl &)> accepts = [](const QUrl &) { return true; };

    bool openUrl(const QUrl &url) override
    {
        m_log.add(QStringLiteral("urlOpener.open ") + url.toString());
        opened << url;
        return accepts(url);
    }

private:
    CallLog &m_log;
};

} // namespace quorvel::testing
