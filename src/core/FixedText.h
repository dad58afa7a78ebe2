#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace vk {

// A short text with a fixed maximum length: assigning a longer value keeps
// its first N characters. No heap, so it can live in SimState.
template <std::size_t N> class FixedText {
public:
    constexpr FixedText() = default;
    constexpr FixedText(std::string_view text) { assign(text); } // NOLINT: implicit on purpose
    constexpr FixedText(const char* text) { assign(text); }      // NOLINT

    constexpr FixedText& operator=(std::string_view text) {
        assign(text);
        return *this;
    }

    constexpr FixedText& operator=(const char* text) {
        assign(text);
        return *this;
    }

    constexpr void assign(std::string_view text) {
        length_ = text.size() < N ? text.size() : N;
        for (std::size_t i = 0; i < length_; ++i)
            data_[i] = text[i];
        data_[length_] = '\0';
    }

    // Appends as much of the text as still fits.
    constexpr FixedText& operator+=(std::string_view text) {
        for (char c : text) {
            if (length_ == N) break;
            data_[length_++] = c;
        }
        data_[length_] = '\0';
        return *this;
    }

    constexpr std::string_view view() const { return {data_.data(), length_}; }
    constexpr operator std::string_view() const { return view(); } // NOLINT
    std::string str() const { return std::string(view()); }
    constexpr const char* c_str() const { return data_.data(); }
    constexpr std::size_t size() const { return length_; }
    constexpr bool empty() const { return length_ == 0; }
    static constexpr std::size_t capacity() { return N; }
    constexpr char operator[](std::size_t i) const { return data_[i]; }

    friend constexpr bool operator==(const FixedText& a, std::string_view b) {
        return a.view() == b;
    }

private:
    std::array<char, N + 1> data_{};
    std::size_t length_ = 0;
};

} // namespace vk
