// Zeroed memory for the back and depth buffers, in huge pages where the
// system gives them. A new 800 x 600 back buffer touches some 700 ordinary
// pages for the first time, each a fault: 10 ms on a virtual machine, all of
// it before the first picture; a huge page is one fault for 2 MiB.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace d3d9 {

template <class T>
class PageMemory {
public:
    PageMemory() = default;
    // Throws std::bad_alloc when the memory cannot be had.
    explicit PageMemory(std::size_t count) : m_size(count) {
        if (count == 0) return;
        constexpr std::size_t hugePage = std::size_t(2) << 20;
        const std::size_t bytes = count * sizeof(T);
        void* memory = nullptr;
        if (bytes < hugePage / 2) {
            memory = std::calloc(count, sizeof(T));  // small: not worth a whole huge page
        } else {
            const std::size_t whole = (bytes + hugePage - 1) / hugePage * hugePage;
            memory = std::aligned_alloc(hugePage, whole);
            if (memory) {
                madvise(memory, whole, MADV_HUGEPAGE);  // a wish: without huge pages, ordinary ones serve
                std::memset(memory, 0, whole);
            }
        }
        if (!memory) throw std::bad_alloc();
        m_data.reset(static_cast<T*>(memory));
    }

    T* data() { return m_data.get(); }
    const T* data() const { return m_data.get(); }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

private:
    struct Free {
        void operator()(T* memory) const { std::free(memory); }
    };
    std::unique_ptr<T[], Free> m_data;
    std::size_t m_size = 0;
};

}  // namespace d3d9
