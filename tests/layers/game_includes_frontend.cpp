// Built as game code; must not build: the game sees platform/ only.
#include "frontend/app.h"
