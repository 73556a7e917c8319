#include "heapusage.h"

#include <cstdlib> // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)

#include <malloc.h>

#include <atomic>
#include <cerrno>

// The benchmark's own allocator wrappers: every allocation of the process,
// on any thread, passes through them. The counters are the one piece of
// global state a count of the whole process needs.
extern "C" {
void *__libc_malloc(size_t size);
void __libc_free(void *pointer);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *pointer, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
}

namespace {

std::atomic<qint64> g_inUse{0};
std::atomic<qint64> g_peak{0};

// KP_BENCH_NO_HEAP=1 leaves the counters alone for the whole run: shared by
// every thread, they slow a thread down while another one allocates.
bool counting()
{
    static const bool on = [] {
        const char *off = std::getenv("KP_BENCH_NO_HEAP");
        return !off || !*off || *off == '0';
    }();
    return on;
}

void *counted(void *pointer)
{
    if (pointer && counting()) {
        const qint64 now =
            g_inUse.fetch_add(qint64(malloc_usable_size(pointer)), std::memory_order_relaxed) +
            qint64(malloc_usable_size(pointer));
        qint64 peak = g_peak.load(std::memory_order_relaxed);
        while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
        }
    }
    return pointer;
}

void released(void *pointer)
{
    if (pointer && counting())
        g_inUse.fetch_sub(qint64(malloc_usable_size(pointer)), std::memory_order_relaxed);
}

} // namespace

extern "C" {

void *malloc(size_t size) noexcept
{
    return counted(__libc_malloc(size));
}

void free(void *pointer) noexcept
{
    released(pointer);
    __libc_free(pointer);
}

void *calloc(size_t count, size_t size) noexcept
{
    return counted(__libc_calloc(count, size));
}

void *realloc(void *pointer, size_t size) noexcept
{
    const qint64 before = pointer ? qint64(malloc_usable_size(pointer)) : 0;
    void *moved = __libc_realloc(pointer, size);
    if (!counting())
        return moved;
    if (!moved) {
        if (pointer && size == 0)
            g_inUse.fetch_sub(before, std::memory_order_relaxed); // freed
        return nullptr;
    }
    g_inUse.fetch_sub(before, std::memory_order_relaxed);
    return counted(moved);
}

void *memalign(size_t alignment, size_t size) noexcept
{
    return counted(__libc_memalign(alignment, size));
}

void *aligned_alloc(size_t alignment, size_t size) noexcept
{
    return counted(__libc_memalign(alignment, size));
}

int posix_memalign(void **out, size_t alignment, size_t size) noexcept
{
    void *pointer = __libc_memalign(alignment, size);
    if (!pointer)
        return ENOMEM;
    *out = counted(pointer);
    return 0;
}

void *valloc(size_t size) noexcept
{
    return counted(__libc_memalign(4096, size));
}

} // extern "C"

bool HeapUsage::available()
{
    return counting();
}

qint64 HeapUsage::inUse()
{
    return g_inUse.load(std::memory_order_relaxed);
}

qint64 HeapUsage::peak()
{
    return g_peak.load(std::memory_order_relaxed);
}

void HeapUsage::resetPeak()
{
    g_peak.store(g_inUse.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

#else

bool HeapUsage::available()
{
    return false;
}

qint64 HeapUsage::inUse()
{
    return 0;
}

qint64 HeapUsage::peak()
{
    return 0;
}

void HeapUsage::resetPeak() {}

#endif
