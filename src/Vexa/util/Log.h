// The program's diagnostic channel: one line per message on standard output
// and, once opened, in a log file. Safe to call from any thread.
#pragma once

#include <cstdarg>

void logInfo(const char *format, ...) __attribute__((format(printf, 1, 2)));
void logError(const char *format, ...) __attribute__((format(printf, 1, 2)));
void logInfoV(const char *format, va_list args);
void logErrorV(const char *format, va_list args);

// Frames the text as "%4u.%03u | %s\n" and writes it out.
void logLine(const char *text);

// Opens (truncating) the log file; the program uses "vexa.log".
void openLog(const char *path);
void closeLog();
bool logIsOpen();

// Lines carry the clock's milliseconds from here on (the platform gives
// SDL's timer once SDL is up); before that 0.000.
void enableTimestamps(unsigned (*clock)());
