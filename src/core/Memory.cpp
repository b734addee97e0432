#include "core/Memory.h"

#include <malloc.h>

namespace Memory {

void setUp()
{
    mallopt(M_ARENA_MAX, 2);
    // glibc's mapping threshold otherwise grows with every large block freed, after which decoded
    // pieces and instrument samples come from the heap and stay resident. At glibc's starting
    // 128 KB the decoders' working buffers were mapped anew for each piece, and decoding took
    // three times as long: a megabyte keeps those on the heap.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
}

void giveBackFreed()
{
    malloc_trim(0);
}

} // namespace Memory
