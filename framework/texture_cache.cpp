// STUB - replaced by the sprite work.
#include "framework/framework.h"
std::map<AssetPath, ResourceHandle> textureCache;
void DrawTextureEx(const AssetPath&, const Vector2&, Color, const SpriteRect&, const Vector2&, const Vector2&, float) {}
void DrawTexture(const AssetPath&, const Vector2&) {}
ResourceHandle FindTexture(const AssetPath&) { return -1; }
void LoadTexture(const AssetPath&) {}
void ClearTextureCache() { textureCache.clear(); }
