// The floor of a still page's main thread in WebAssembly: a loop that waits
// for each animation frame as the page's program does (ASYNCIFY unwinding to
// the browser and rewinding, the same callback), and does nothing else.
#include <emscripten.h>

namespace {

EM_JS(void, nextAnimationFrame, (), {
    return Asyncify.handleSleep(wakeUp => requestAnimationFrame(() => wakeUp()));
});

}  // namespace

int main() {
    for (;;) nextAnimationFrame();
}
