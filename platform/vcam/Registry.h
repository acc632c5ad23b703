#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace quorvel::vcam {

enum class Direction { source, sink };

struct StreamEntry {
    std::uint32_t objectID = 0;
    QString uuid;
    QString name;
    Direction direction = Direction::source;
    QStringList properties; // custom properties by four-character name
    int queueSize = 0; // sink: frames the producer may have in flight
};

struct FrameFormat {
    std::uint32_t width = 2560;
    std::uint32_t height = 1440;
    std::uint32_t fourcc = 0;
    std::int64_t durationValue = 1;
    std::int32_t durationScale = 30;
};

// One published device, as found in the registry folder.
struct DeviceEntry {
    int protocol = 0;
    std::uint32_t objectID = 0;
    QString uid;
    QString name;
    QString model;
    QString manufacturer;
    QString transport;
    qint64 pid = 0;
    QString socketPath;
    QList<StreamEntry> streams;
    QStringList properties; // custom properties of the device object
    FrameFormat format;
};

// The folder where devices announce themselves: one JSON file per device
// next to its socket, in $XDG_RUNTIME_DIR/quorvel/vcam (else
// /tmp/quorvel-<uid>/vcam), private to the user.
class Registry {
public:
    static QString folder();
    // Creates the folder (and its parent) with mode 0700; refuses, saying
    // why, one that is no folder, belongs to another user or is open to others.
    static bool ensureFolder(QString *error = nullptr);
    // The same checks without creating anything; devices() finds nothing in
    // a folder that fails them.
    static bool checkFolder(QString *error = nullptr);

    // Live devices in a stable order (by file name); entries whose process is
    // gone or whose socket is missing are skipped.
    static QList<DeviceEntry> devices();
    // First device whose uid matches, else whose name matches exactly.
    static std::optional<DeviceEntry> find(const QString &uid, const QString &name);

    // Written atomically (temporary file and rename), so readers never see a
    // half-written entry.
    static bool write(const DeviceEntry &entry, QString *error = nullptr);
    static void remove(const QString &uid);

    static QString entryPath(const QString &uid);
    static QString socketPath(const QString &uid);

    static QByteArray toJson(const DeviceEntry &entry);
    static std::optional<DeviceEntry> fromJson(const QByteArray &json);
};

} // namespace quorvel::vcam
