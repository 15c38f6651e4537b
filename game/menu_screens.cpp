// STUB - replaced by the game work.
#include "game/game.h"
void DrawTitle() {}
void DrawResult() {}
void DrawScore() {}
