// The server's log: one line an event on standard error, with the time it happened.
#include "log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <unistd.h>

void log_line(const char* format, ...)
{
    char line[1024];
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    size_t n = std::strftime(line, sizeof line, "%Y-%m-%dT%H:%M:%SZ ", &utc);
    va_list args;
    va_start(args, format);
    int m = std::vsnprintf(line + n, sizeof line - n - 1, format, args);
    va_end(args);
    if (m < 0)
        m = 0;
    n += static_cast<size_t>(m);
    if (n > sizeof line - 2)
        n = sizeof line - 2;
    line[n++] = '\n';
    // One write a line: lines of several threads and processes never interleave.
    ssize_t written = write(STDERR_FILENO, line, n);
    (void)written;
}
