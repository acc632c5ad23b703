#include "platform/session/ActivationToken.h"

namespace quorvel {

namespace {
constexpr char variable[] = "XDG_ACTIVATION_TOKEN";
} // namespace

QString ActivationToken::ofThisStart()
{
    const QString token = qEnvironmentVariable(variable);
    return isValid(token) ? token : QString();
}

bool ActivationToken::isValid(const QString &token)
{
    if (token.isEmpty() || token.size() > maxLength)
        return false;
    for (QChar c : token)
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
            return false;
    return true;
}

ActivationToken::ActivationToken(const QString &token)
{
    if (!isValid(token))
        return;
    qputenv(variable, token.toLatin1());
    m_lent = true;
}

ActivationToken::~ActivationToken()
{
    // A token is good for one activation; an unused one must not be taken
    // by a later window, nor by a program this one starts.
    if (m_lent)
        qunsetenv(variable);
}

} // namespace quorvel
