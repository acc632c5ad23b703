#pragma once

#include "platform/loopback/DeviceIo.h"

namespace quorvel {

// A loopback node stood in for by a plain file, for measuring the writer
// without the kernel module: it answers as a loopback labelled `card` and
// writes every frame over the start of the file.
class FileDeviceIo final : public DeviceIo {
public:
    FileDeviceIo(const QString &path, const QString &card);

    QStringList videoNodes() override { return {m_path}; }
    int open(const QString &path) override;
    int ioctl(int fd, unsigned long request, void *argument) override;
    long write(int fd, const void *data, std::size_t size) override;
    void close(int fd) override;

    void watchNodes(std::function<void()>) override { }
    void watchAccess(const QString &, std::function<void(bool)>) override { }
    void watchEvents(int, std::function<void()>) override { }

private:
    const QString m_path;
    const QByteArray m_card;
};

} // namespace quorvel
