#include "platform/processmemory.h"

#include <cstdlib> // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void keepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    // Freed memory up to 256 MiB stays with the process, and the heap grows
    // in steps of 64 MiB (untouched pages cost nothing). Blocks up to 32 MiB
    // come from the heap, not from mappings of their own that a free unmaps.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}
