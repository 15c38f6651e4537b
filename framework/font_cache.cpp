// STUB - replaced by the text work.
#include "framework/framework.h"
std::map<int32_t, ResourceHandle> fontCache;
void DrawText(int32_t, const std::string&, const Vector2&, Color) {}
ResourceHandle FindFont(int32_t) { return -1; }
void LoadFont(int32_t) {}
void ClearFontCache() { fontCache.clear(); }
