// Zeroed memory for the back and depth buffers, in huge pages where the
// system gives them. A new 800 x 600 back buffer touches some 700 ordinary
// pages for the first time, each a fault: 10 ms on a virtual machine, all of
// it before the first picture; a huge page is one fault for 2 MiB. Where the
// system has neither (WebAssembly's one linear memory), it is calloc's.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace d3d9 {

template <class T>
class PageMemory {
public:
    PageMemory() = default;
    // Fails as operator new does when the memory cannot be had.
    explicit PageMemory(std::size_t count) : m_size(count) {
        if (count == 0) return;
        const std::size_t bytes = count * sizeof(T);
        if (!hugePagesExist || bytes < hugePage / 8) {  // small: not worth a whole huge page
            m_data = static_cast<T*>(std::calloc(count, sizeof(T)));
            if (!m_data) noMemory();
            return;
        }
        // Fresh anonymous pages are zero already. Mapped with room to spare,
        // then trimmed to a huge-page boundary at both ends.
        const std::size_t whole = (bytes + hugePage - 1) / hugePage * hugePage;
        void* raw = mmap(nullptr, whole + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) noMemory();
        const auto start = reinterpret_cast<std::uintptr_t>(raw);
        const auto aligned = (start + hugePage - 1) / hugePage * hugePage;
        if (aligned > start) munmap(raw, aligned - start);
        if (const std::size_t tail = start + hugePage - aligned) munmap(reinterpret_cast<void*>(aligned + whole), tail);
        m_data = reinterpret_cast<T*>(aligned);
        m_mapped = whole;
        // Wishes both: without huge pages ordinary ones serve, and a kernel
        // that cannot populate in advance faults the pages in as they come.
#if defined(MADV_HUGEPAGE) && defined(MADV_POPULATE_WRITE)
        madvise(m_data, whole, MADV_HUGEPAGE);
        madvise(m_data, whole, MADV_POPULATE_WRITE);
#endif
    }
    PageMemory(PageMemory&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)),
          m_size(std::exchange(other.m_size, 0)),
          m_mapped(std::exchange(other.m_mapped, 0)) {}
    PageMemory& operator=(PageMemory&& other) noexcept {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_mapped, other.m_mapped);
        return *this;
    }
    ~PageMemory() {
        if (m_mapped)
            munmap(m_data, m_mapped);
        else
            std::free(m_data);
    }

    T* data() { return m_data; }
    const T* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

private:
    // The new-handler first, then std::bad_alloc: a program that catches no
    // exception (the page's build) stops in its handler, saying why.
    [[noreturn]] static void noMemory() {
        if (const std::new_handler handler = std::get_new_handler()) handler();
        throw std::bad_alloc();
    }

    static constexpr std::size_t hugePage = std::size_t(2) << 20;
#if defined(MADV_HUGEPAGE) && defined(MADV_POPULATE_WRITE)
    static constexpr bool hugePagesExist = true;
#else
    static constexpr bool hugePagesExist = false;
#endif

    T* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_mapped = 0;  // bytes mapped, or 0 where the memory came from calloc
};

}  // namespace d3d9
