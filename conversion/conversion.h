// The conversion run: a capture the display cannot show is handed to the
// format program, and its 1-bit result is viewed.
#pragma once

// Runs the conversion of the capture at the path. The capture is closed.
// The result is not used by the caller.
int convert_capture(const char* capture_path);
