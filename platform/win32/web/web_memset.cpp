// The page's memset. The C library's is a loop in WebAssembly, and the
// first picture's large fills (the zeroed back and depth buffers) run in the
// browser's first, unoptimised compilation of it: a large fill goes to the
// browser's own instead, as emscripten sends a large memcpy to its copy.
#include <emscripten.h>

#include <cstddef>

namespace {

constexpr std::size_t largeFill = 4096;  // bytes: past this the call out to the browser costs nothing

EM_JS(void, fillInTheBrowser, (void* to, int value, std::size_t count), { HEAPU8.fill(value, to, to + count); });

}  // namespace

// no_builtin: the compiler would turn the loop below into a call to memset.
extern "C" __attribute__((no_builtin("memset"))) void* memset(void* to, int value, std::size_t count) {
    if (count >= largeFill) {
        fillInTheBrowser(to, value, count);
        return to;
    }
    auto* byte = static_cast<unsigned char*>(to);
    for (std::size_t i = 0; i < count; ++i) byte[i] = static_cast<unsigned char>(value);
    return to;
}
