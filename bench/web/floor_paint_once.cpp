// The floor of a WebAssembly page's first picture: emscripten's glue and a
// module whose main paints the canvas once, as the JavaScript floor's script
// does. What is left between it and the page is the page's own.
#include <emscripten.h>

namespace {

EM_JS(void, paintOnce, (), {
    const context = document.querySelector('canvas').getContext('2d');
    context.fillStyle = '#ff0';
    context.fillRect(0, 0, 800, 600);
    performance.mark('vorlan-first-picture');
});

}  // namespace

int main() { paintOnce(); }
