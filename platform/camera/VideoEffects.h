#pragma once

namespace quorvel {

// The system-wide camera effects (Portrait, Studio Light, Center Stage) and
// their control panel. Linux has none of them: they read as off and the panel
// call does nothing, so the callers keep one code path.
namespace VideoEffects {

inline bool isPortraitEffectEnabled()
{
    return false;
}
inline bool isStudioLightEnabled()
{
    return false;
}
inline bool isCenterStageEnabled()
{
    return false;
}
inline void showVideoEffectsPanel()
{ }
// Whether there is a panel for showVideoEffectsPanel to open.
inline bool hasVideoEffectsPanel()
{
    return false;
}

} // namespace VideoEffects
} // namespace quorvel
