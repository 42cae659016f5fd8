// The layer's one state record, and the backend it shows windows through.
#include "win32_state.h"

namespace win32 {

State& state() {
    static State instance;
    return instance;
}

void installBackend(WindowBackend* backend) { state().backend = backend; }

}  // namespace win32
