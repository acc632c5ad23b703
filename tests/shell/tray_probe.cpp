// tray_probe <milliseconds>: waits until the X display has a system tray, as
// the application sees it. Exit 0 when there is one, 1 when none came.

#include <QApplication>
#include <QDeadlineTimer>
#include <QSystemTrayIcon>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int timeoutMs = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    QDeadlineTimer deadline(timeoutMs);
    do {
        if (QSystemTrayIcon::isSystemTrayAvailable()) {
            std::puts("available");
            return 0;
        }
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    std::puts("none");
    return 1;
}
