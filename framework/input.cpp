// STUB - replaced by the input work.
#include "framework/framework.h"
uint8_t currentKeys[256] = {};
uint8_t previousKeys[256] = {};
int32_t mouseButtons = 0;
PadState currentPads[4] = {};
PadState previousPads[4] = {};
void TakeInputSnapshot() {}
bool IsKeyTriggered(KeyCode key) { return currentKeys[key] != 0 && previousKeys[key] == 0; }
void ClearPadStates() {}
