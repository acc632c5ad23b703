// The other process of the single-instance and stop-request tests.
//   session_peer instance <folder> <name>
//     claims the instance and prints its role; the first one then prints
//     "activated" (and the later start's activation token) for each later
//     start until it is killed. A later start hands on its own token.
//   session_peer signals <deadline seconds> quit|hang
//     prints "ready", then "requested <signal>" for each stop request; quits
//     on it, or never does.

#include "platform/TerminationSignals.h"
#include "platform/session/ActivationToken.h"
#include "platform/session/SingleInstance.h"

#include <QCoreApplication>

#include <cstdio>

using namespace quorvel;

namespace {
void say(const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

int instance(const QString &folder, const QString &name)
{
    SingleInstance instance(folder, name);
    instance.setActivationToken(ActivationToken::ofThisStart());
    QString error;
    switch (instance.claim(5000, &error)) {
    case SingleInstance::Role::later:
        say(QStringLiteral("later"));
        return 0;
    case SingleInstance::Role::failed:
        say(QStringLiteral("failed: ") + error);
        return 1;
    case SingleInstance::Role::first:
        break;
    }
    QObject::connect(&instance, &SingleInstance::activationRequested, [](const QString &token) {
        say(token.isEmpty() ? QStringLiteral("activated") : QStringLiteral("activated ") + token);
    });
    say(QStringLiteral("first"));
    return QCoreApplication::exec();
}

int stopRequests(unsigned deadline, bool quit)
{
    TerminationSignals requests(deadline);
    if (!requests.isInstalled())
        return 1;
    QObject::connect(&requests, &TerminationSignals::requested, [quit](int signalNumber) {
        say(QStringLiteral("requested %1").arg(signalNumber));
        if (quit)
            QCoreApplication::quit();
    });
    say(QStringLiteral("ready"));
    return QCoreApplication::exec();
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == QLatin1String("instance"))
        return instance(args[1], args[2]);
    if (args.size() == 3 && args[0] == QLatin1String("signals"))
        return stopRequests(args[1].toUInt(), args[2] == QLatin1String("quit"));
    std::fputs("usage: session_peer instance <folder> <name> | signals <deadline> quit|hang\n", stderr);
    return 2;
}
