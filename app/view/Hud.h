// The head-up display, CHud (app/view/hud/Hud.h), for the render window,
// the application object and the page interface.
#pragma once

#include "app/view/hud/Hud.h"  // IWYU pragma: export
