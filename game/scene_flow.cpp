// STUB - replaced by the game work.
#include "game/game.h"
SceneId currentScene = Startup;
int32_t score = 0;
int32_t roundCount = 0;
float scrollSpeed = 1.0f;
float spinSpeed = 0.01f;
float spinAngle = 0.0f;
float chargeRate = 3.0f;
Vector2 scoreDigitsOrigin = {0, 0};
void GameFrame() {}
void UpdateScene() {}
void ChangeScene(SceneId target) { currentScene = target; }
void ResetForNewGame() {}
