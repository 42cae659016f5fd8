// The layer's one state record, the backend it shows windows through, and
// the handles of its windows.
#include "win32_state.h"

namespace win32 {

namespace {

// NOTE: 32 bits on every build, as the platform's handles are, so that the
// page's 32-bit build and the desktop's behave alike; after 65,536 windows
// in one slot its handles come round again, as the platform's do.
constexpr unsigned slotBits = 16;  // as many windows at once as the platform allows a desktop
constexpr std::uintptr_t generationMask = 0xFFFF;
thread_local DWORD lastError = 0;

HWND handleOf(std::size_t slot, std::uintptr_t generation) {
    return reinterpret_cast<HWND>((generation << slotBits) | (slot + 1));
}

}  // namespace

State& state() {
    static State instance;
    return instance;
}

void installBackend(WindowBackend* backend) {
    state().backend = backend;
    state().thread = backend ? std::this_thread::get_id() : std::thread::id();
}

void setLastError(DWORD error) { lastError = error; }

bool onLayerThread() {
    const std::thread::id thread = state().thread;
    if (thread == std::thread::id() || thread == std::this_thread::get_id()) return true;
    setLastError(ERROR_ACCESS_DENIED);
    return false;
}

WindowRecord* lookup(HWND window) {
    if (!onLayerThread()) return nullptr;
    const auto value = reinterpret_cast<std::uintptr_t>(window);
    const std::size_t slot = (value & ((std::uintptr_t{1} << slotBits) - 1)) - 1;
    const auto& slots = state().slots;
    if (value == 0 || slot >= slots.size() || !slots[slot].record || slots[slot].generation != value >> slotBits) {
        setLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return slots[slot].record.get();
}

bool isLiveWindow(HWND window) { return lookup(window) != nullptr; }

std::vector<HWND> liveWindows() {
    std::vector<HWND> windows;
    const auto& slots = state().slots;
    for (std::size_t slot = 0; slot < slots.size(); ++slot)
        if (slots[slot].record) windows.push_back(handleOf(slot, slots[slot].generation));
    return windows;
}

// A free slot for the record, or a new one; null where the desktop is full.
HWND adoptWindow(std::unique_ptr<WindowRecord> record) {
    auto& slots = state().slots;
    std::size_t slot = 0;
    while (slot < slots.size() && slots[slot].record) ++slot;
    if (slot == slots.size()) {
        if (slots.size() + 1 >= (std::size_t{1} << slotBits)) return nullptr;
        slots.emplace_back();
    }
    slots[slot].record = std::move(record);
    return handleOf(slot, slots[slot].generation);
}

void forgetWindow(HWND window) {
    const std::size_t slot = (reinterpret_cast<std::uintptr_t>(window) & ((std::uintptr_t{1} << slotBits) - 1)) - 1;
    auto& slots = state().slots;
    if (slot >= slots.size()) return;
    slots[slot].record.reset();
    slots[slot].generation = (slots[slot].generation + 1) & generationMask;
}

}  // namespace win32

DWORD WINAPI GetLastError() { return win32::lastError; }
void WINAPI SetLastError(DWORD dwErrCode) { win32::lastError = dwErrCode; }
