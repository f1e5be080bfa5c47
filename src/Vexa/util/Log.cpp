#include "util/Log.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

struct LogState {
    LogClock clock = nullptr;   // set once a timer can be read
    FILE *file = nullptr;       // the open log file, or null
    unsigned openedAt = 0;      // clock ticks when the file was opened
    char line[1024 + 16];       // the framed line: time, bar and the message
    char message[1024];         // the formatted text, after an optional prefix
    std::recursive_mutex lock;  // guards the buffers against worker threads
};

LogState &state()
{
    static LogState s;
    return s;
}

unsigned ticks() { return state().clock ? state().clock() : 0; }

}  // namespace

void logLine(const char *text)
{
    LogState &s = state();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    unsigned t = ticks();
    snprintf(s.line, sizeof s.line, "%4u.%03u | %s\n", t / 1000, t % 1000, text);
    fputs(s.line, stdout);
    if (s.file) {
        // Written through at once: a crash keeps every line before it.
        fputs(s.line, s.file);
        fflush(s.file);
    }
}

void logInfoV(const char *format, va_list args)
{
    LogState &s = state();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    vsnprintf(s.message, sizeof s.message, format, args);
    logLine(s.message);
}

void logErrorV(const char *format, va_list args)
{
    LogState &s = state();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    static const char prefix[] = "[ERROR] ";
    memcpy(s.message, prefix, sizeof prefix - 1);
    vsnprintf(s.message + sizeof prefix - 1, sizeof s.message - (sizeof prefix - 1), format, args);
    logLine(s.message);
}

void logInfo(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    logInfoV(format, args);
    va_end(args);
}

void logError(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    logErrorV(format, args);
    va_end(args);
}

void openLog(const char *path)
{
    LogState &s = state();
    {
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        s.openedAt = ticks();
        if (s.file) fclose(s.file);
        s.file = fopen(path, "w");
    }
    if (s.file)
        logInfo("Log file \"%s\" opened.", path);
    else
        logError("Couldn't open \"%s\" for logging.", path);
}

void closeLog()
{
    LogState &s = state();
    if (!s.file) {
        logError("Log file isn't open.");
        return;
    }
    logInfo("Log closed.");
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    fclose(s.file);
    s.file = nullptr;
}

bool logIsOpen() { return state().file != nullptr; }

void setLogClock(LogClock clock) { state().clock = clock; }
