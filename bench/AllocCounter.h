// Counts every operator new of the process, so a benchmark can report how
// many allocations one iteration makes. Include it in exactly one source
// file of a benchmark executable: it replaces the global operator new and
// operator delete.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace alloccounter {
inline std::atomic<long> gCount{0};

// Kept out of line so the compiler does not pair an inlined malloc with the
// free of an unrelated new-expression and warn about it.
__attribute__((noinline)) inline void *countedAlloc(std::size_t size)
{
    gCount.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
__attribute__((noinline)) inline void countedFree(void *p) { std::free(p); }
}  // namespace alloccounter

inline long allocationCount() { return alloccounter::gCount.load(); }

void *operator new(std::size_t size)
{
    if (void *p = alloccounter::countedAlloc(size)) return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { alloccounter::countedFree(p); }
void operator delete(void *p, std::size_t) noexcept { alloccounter::countedFree(p); }
