#pragma once

#include <QString>
#include <QStringList>

namespace quorvel::StarterPictures {

// Asset identifiers of the pictures shipped with the application. The store
// finds them among the installed resources when the assets folder has no
// file of the same name.
inline const QString logo = QStringLiteral("starter-logo.png");
inline const QString christmasLights = QStringLiteral("starter-christmas-lights.png");
inline const QString christmasFrost = QStringLiteral("starter-christmas-frost.png");
inline const QString newYear = QStringLiteral("starter-new-year.png");
inline const QString easter = QStringLiteral("starter-easter.png");
inline const QString birthday = QStringLiteral("starter-birthday.png");
inline const QString halloween = QStringLiteral("starter-halloween.png");

// The six full-canvas seasonal pictures.
inline QStringList seasonal()
{
    return {christmasLights, christmasFrost, newYear, easter, birthday, halloween};
}

inline QStringList all()
{
    return QStringList{logo} + seasonal();
}

} // namespace quorvel::StarterPictures
