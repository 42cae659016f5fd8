// Compiled as the program's own code is: the device's insides are not on
// its include path, so this must not compile.
#include "d3d9_device.h"
