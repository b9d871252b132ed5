// Built as game code; must not build: the game sees platform/ only.
#include "services/local_services.h"
