// Whole-file helpers for files the program writes itself.
#pragma once

#include <cstddef>

// Writes the bytes to a temporary file beside `path` and renames it into
// place, so a crash never leaves a half-written file. Returns false (and logs)
// when any step fails; the old file then stays as it was.
bool writeFileAtomic(const char *path, const void *data, size_t size);
// The same with the new file's permission bits (before the umask), e.g. 0600
// for a file only its owner may read.
bool writeFileAtomic(const char *path, const void *data, size_t size, int mode);

// Creates a directory (one level, mode 0755); true when it exists afterwards.
bool makeDirectory(const char *path);
