// Compiled as the program's own code is: the Win32 layer's state is not on
// its include path, so this must not compile.
#include "win32_state.h"
