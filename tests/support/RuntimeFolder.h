#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace quorvel::testing {

// Points the device registry at a fresh folder for one test.
class RuntimeFolder {
public:
    RuntimeFolder() : m_old(qgetenv("XDG_RUNTIME_DIR")), m_dir(QStringLiteral("/tmp/qvx-XXXXXX"))
    {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
    }
    ~RuntimeFolder() { qputenv("XDG_RUNTIME_DIR", m_old); }
    QString path() const { return m_dir.path(); }

private:
    QByteArray m_old;
    QTemporaryDir m_dir;
};

} // namespace quorvel::testing
