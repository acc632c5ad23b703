#pragma once

#include "Quorvel/model/Template.h"

namespace quorvel {

// The gold text fill shared by two seasonal greetings; made once per process,
// so its stop ids agree in every template built during a run.
const Fill &goldGradient();

// The recipes of the version-2 rows of the built-in library. Each call
// returns a new template with new ids.
struct LibraryRecipes {
    static Template logoLowerThird();
    static Template logoWatermark();
    static Template nameTag();
    static Template onAirShow();
    static Template beRightBack();
    static Template christmasLights();
    static Template frostyChristmas();
    static Template happyNewYear();
    static Template easter();
    static Template birthday();
    static Template halloween();
};

} // namespace quorvel
