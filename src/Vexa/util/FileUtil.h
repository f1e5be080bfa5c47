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

// Why the calling thread's last writeFileAtomic failed: the errno of the
// step that failed, 0 after a success.
int lastWriteError();

// What a failed write means to the player.
enum WriteFailure {
    kWriteNoFailure,  // errno 0
    kWriteDiskFull,   // ENOSPC, EDQUOT
    kWriteReadOnly,   // EROFS, EACCES, EPERM
    kWriteOther,      // anything else
};
WriteFailure writeFailureOf(int error);

// Creates a directory (one level, mode 0755); true when it exists afterwards.
bool makeDirectory(const char *path);
