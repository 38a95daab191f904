// Placeholder until the restore is built: draws nothing.
#include "capture/capture_restore.h"

bool restore_text_screen() { return false; }
bool restore_graphics_screen() { return false; }
