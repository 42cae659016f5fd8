// The inverse of libFuzzer's FuzzedDataProvider for the values the fuzz
// target reads: each value written here is the one the provider gives back
// when read with the same call and range, in the same order. It takes its
// integers from the end of the input, most significant byte first, with as
// many bytes as the range needs; so the bytes written are kept in the order
// they are read and handed out reversed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

namespace d3d9::fuzz {

class InputWriter {
public:
    // What ConsumeIntegralInRange<T>(min, max) gives back as `value`.
    template <typename T>
    void integralInRange(T value, T min, T max) {
        if (value < min || value > max) throw std::out_of_range("a value outside the range the fuzz target reads");
        const std::uint64_t range = std::uint64_t(max) - std::uint64_t(min);
        const std::uint64_t offset = std::uint64_t(value) - std::uint64_t(min);
        int bytes = 0;
        while (bytes < int(sizeof(T)) && (range >> (8 * bytes)) > 0) ++bytes;
        for (int at = bytes - 1; at >= 0; --at) m_read.push_back(std::uint8_t(offset >> (8 * at)));
    }
    template <typename T>
    void integral(T value) {
        integralInRange(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    }
    void boolean(bool value) { integral<std::uint8_t>(value); }
    // What PickValueInArray gives back as the element at `index` of `size`.
    void pick(std::size_t index, std::size_t size) { integralInRange<std::size_t>(index, 0, size - 1); }

    std::vector<std::uint8_t> input() const { return {m_read.rbegin(), m_read.rend()}; }

private:
    std::vector<std::uint8_t> m_read;  // in the order the provider reads them
};

}  // namespace d3d9::fuzz
