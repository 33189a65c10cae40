// Counts the heap allocations of one thread, for the benchmark and the tests that want none.
#pragma once

// False when the program was built without the counter (the sanitizer builds bring their own
// malloc, which a second one must not replace): nothing is counted then.
bool alloc_counting_available();
// Counts malloc, calloc, realloc and aligned allocations (operator new comes through malloc) made
// on the calling thread from now on; other threads (the audio mixer) are not counted.
void alloc_count_start();
// The count since alloc_count_start; counting stops.
long alloc_count_stop();
