// STUB - replaced by the capture work.
#include "framework/framework.h"
void CaptureScreen() {}
