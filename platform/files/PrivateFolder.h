#pragma once

#include <QString>

namespace quorvel::files {

// The folder of this user's runtime files (device registry, pid files, the
// single-instance lock): $XDG_RUNTIME_DIR/quorvel when that names an absolute
// path, else /tmp/quorvel-<uid>.
QString userRuntimeFolder();

// Our folders in shared places must be real folders of this user that nobody
// else may enter: under /tmp another user could have made one first, to read
// what we put there or to stand in for us. True when `path` is a folder (not
// a link) owned by this user with no permission for group or others; else
// false with a one-line reason that says what to do.
bool checkPrivateFolder(const QString &path, QString *error = nullptr);
// Creates the folder with mode 0700 when it is missing (its parent must
// exist), then applies the same check.
bool ensurePrivateFolder(const QString &path, QString *error = nullptr);

} // namespace quorvel::files
