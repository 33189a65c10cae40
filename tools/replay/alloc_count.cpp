// Counts the heap allocations of one thread, for the benchmark and the tests that want none.
//
// The program's own malloc and friends pass every call on to the C library's allocator, counting
// the calls made on the counted thread. Defined in the program, they stand in for the library's
// in every shared library too (SDL, SDL_ttf, FreeType), so their allocations count as well.
#include "alloc_count.h"

#include <cstddef>
#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__)
#define CLIFFHOP_NO_ALLOC_COUNT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CLIFFHOP_NO_ALLOC_COUNT 1
#endif
#endif

#ifdef CLIFFHOP_NO_ALLOC_COUNT

bool alloc_counting_available() { return false; }
void alloc_count_start() {}
long alloc_count_stop() { return 0; }

#else

namespace {

volatile bool counting = false;
pthread_t counted_thread;
long count = 0;

inline void note()
{
    if (counting && pthread_equal(pthread_self(), counted_thread))
        count++;
}

}  // namespace

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t n, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);

void* malloc(size_t size)
{
    note();
    return __libc_malloc(size);
}

void* calloc(size_t n, size_t size)
{
    note();
    return __libc_calloc(n, size);
}

void* realloc(void* p, size_t size)
{
    note();
    return __libc_realloc(p, size);
}

void* memalign(size_t alignment, size_t size)
{
    note();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size)
{
    note();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** p, size_t alignment, size_t size)
{
    note();
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return 22;   // EINVAL
    *p = __libc_memalign(alignment, size);
    return *p == nullptr && size != 0 ? 12 : 0;   // ENOMEM
}

void free(void* p)
{
    __libc_free(p);
}
}

bool alloc_counting_available()
{
    return true;
}

void alloc_count_start()
{
    counted_thread = pthread_self();
    count = 0;
    counting = true;
}

long alloc_count_stop()
{
    counting = false;
    return count;
}

#endif
