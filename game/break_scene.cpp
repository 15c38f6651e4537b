// STUB - replaced by the game work.
#include "game/game.h"
void ResetBreakScene() {}
void UpdateBreak() {}
void DrawBreak() {}
void AddScore() {}
