#pragma once

// Counts every allocation the program makes while `allocationCounting` is
// set. It replaces the global operator new and delete, so include it in
// exactly one source file of a program.

#include <atomic>
#include <cstdlib>
#include <new>

// The replacements pair malloc with free themselves.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace vk::test {
inline std::atomic<bool> allocationCounting{false};
inline std::atomic<long> allocationCount{0};
} // namespace vk::test

void* operator new(std::size_t size) {
    if (vk::test::allocationCounting.load(std::memory_order_relaxed))
        vk::test::allocationCount.fetch_add(1);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
