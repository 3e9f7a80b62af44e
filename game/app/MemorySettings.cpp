#include "app/MemorySettings.h"

#include <cstdlib> // defines __GLIBC__ on glibc systems

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace brindlex {

void keepFreedMemory()
{
#if defined(__GLIBC__)
    // Up to 64 MB of free memory stays at the top of a heap, and blocks under
    // 16 MB come from the heaps rather than from a mapping of their own (the
    // largest pictures of a card game are far smaller).
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
#endif
}

} // namespace brindlex
