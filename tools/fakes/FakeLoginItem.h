/*
 * A login item kept in memory: both change methods log their call first, then either flip
 * `enabled` or hand out `failure` and leave the state as it was.
 */
#pragma once

#include "platform/ILoginItem.h"
#include "tools/fakes/CallLog.h"

namespace quorvel::testing {

// A login item whose state and failures the test sets.
class FakeLoginItem final : public ILoginItem {
public:
    explicit FakeLoginItem(CallLog &log) : m_log(log) { }

    bool enabled = false;
    bool registerSucceeds = true;
    bool unregisterSucceeds = true;
    QString failure = QStringLiteral("The login item could not be changed.");

    bool isEnabled() const override { return enabled; }
    bool registerItem(QString *error) override
    {
        m_log.add(QStringLiteral("loginItem.register"));
        if (!registerSucceeds)
            return fail(error);
        enabled = true;
        return true;
    }
    bool unregisterItem(QString *error) override
    {
        m_log.add(QStringLiteral("loginItem.unregister"));
        if (!unregisterSucceeds)
            return fail(error);
        enabled = false;
        return true;
    }

private:
    // Returns false on every path, so a failing change can return it directly. A null `error` only
    // drops the text; the result is the same.
    bool fail(QString *error) const
    {
        if (error)
            *error = failure;
        return false;
    }
    CallLog &m_log;
};

} // namespace quorvel::testing
