/*
 * Gives each stored setting one spelling, shared by the code that saves a value and the code that
 * loads it; the string is the storage key itself, so changing one leaves whatever was saved under
 * the old text unread.
 */
#pragma once

#include <QLatin1String>

namespace quorvel {

// The keys under which the application model keeps its settings.
namespace AppSettingsKeys {

inline constexpr QLatin1String templateLibraryVersion{"templateLibraryVersion"};
inline constexpr QLatin1String activeTemplateID{"activeTemplateID"};
inline constexpr QLatin1String selectedCameraID{"selectedCameraID"};
inline constexpr QLatin1String mirrorCamera{"mirrorCamera"};
inline constexpr QLatin1String cameraMode{"cameraMode"};
inline constexpr QLatin1String clearHotkey{"clearHotkey"};
inline constexpr QLatin1String nextHotkey{"nextHotkey"};
inline constexpr QLatin1String previousHotkey{"previousHotkey"};
inline constexpr QLatin1String blockVideoEffects{"blockVideoEffects"};
inline constexpr QLatin1String launchAtLoginDefaultApplied{"launchAtLoginDefaultApplied"};

} // namespace AppSettingsKeys

} // namespace quorvel
