// The server's log: one line an event on standard error, with the time it happened.
#pragma once

void log_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
