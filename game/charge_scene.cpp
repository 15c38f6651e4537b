// STUB - replaced by the game work.
#include "game/game.h"
void ResetChargeScene() {}
void UpdateCharge() {}
void DrawCharge() {}
