#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>

class QSaveFile;

namespace quorvel {

// How the store writes its files: through a temporary file that replaces the
// destination only once complete, readable and writable by the user alone
// (0600), whatever the source's own mode was.
namespace StoreFiles {

inline constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// `write` fills the file and says whether it could. Returns an error text,
// empty on success; nothing is left at the destination on failure.
QString writeAtomically(const QString &path, const std::function<bool(QSaveFile &)> &write);
QString writeAtomically(const QString &path, const QByteArray &bytes);

// Copies a regular file (links followed), a piece at a time. A FIFO or a
// device is refused without waiting on it. Returns an error text, empty on
// success.
QString copy(const QString &source, const QString &destination);

// The error text of a source that is no regular file.
QString notRegularText();

} // namespace StoreFiles

} // namespace quorvel
