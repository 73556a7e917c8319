#include "platform/processmemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void keepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    // Up to 256 MiB stays mapped after a free; blocks up to 32 MiB come from
    // the heap, not from mappings of their own that a free would unmap.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}
