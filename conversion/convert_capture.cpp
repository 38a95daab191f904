// Placeholder until the conversion run is built.
#include "conversion/conversion.h"

int convert_capture(const char*) { return 0; }
