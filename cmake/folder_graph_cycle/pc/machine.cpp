// A machine that reaches up into the screen services: the cycle the check must refuse.
#include "screen/platform.h"
