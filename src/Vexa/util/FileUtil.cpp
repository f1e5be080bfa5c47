/*
 * Writes whole files so a reader sees either the old content or the new, never a mix: the bytes go
 * to "<path>.tmp", which is flushed, synced and closed before rename moves it over the target.
 * Each step passes its result through step(), which keeps the first errno per thread for
 * lastWriteError() and writeFailureOf().
 */
#include "util/FileUtil.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "util/Log.h"

namespace {

thread_local int gLastWriteError = 0;

// Keeps the first errno of a failed write; later clean-up steps may change errno.
bool step(bool ok)
{
    // A failure that left errno at 0 is still recorded, as EIO, so a failed write never reports 0.
    if (!ok && gLastWriteError == 0) gLastWriteError = errno ? errno : EIO;
    return ok;
}

}  // namespace

int lastWriteError() { return gLastWriteError; }

WriteFailure writeFailureOf(int error)
{
    switch (error) {
    case 0:
        return kWriteNoFailure;
    case ENOSPC:
    case EDQUOT:
        return kWriteDiskFull;
    case EROFS:
    case EACCES:
    case EPERM:
        return kWriteReadOnly;
    default:
        return kWriteOther;
    }
}

bool writeFileAtomic(const char *path, const void *data, size_t size)
{
    return writeFileAtomic(path, data, size, 0666);
}

bool writeFileAtomic(const char *path, const void *data, size_t size, int mode)
{
    gLastWriteError = 0;
    errno = 0;
    if (!path || !*path) {
        gLastWriteError = EINVAL;
        return false;
    }
    std::string temp = std::string(path) + ".tmp";
    // A leftover temporary file keeps its old mode through O_CREAT, so it goes first.
    unlink(temp.c_str());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, (mode_t)mode);
    FILE *f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!step(f != nullptr)) {
        if (fd >= 0) close(fd);
        logError("Couldn't open \"%s\" for writing.", temp.c_str());
        return false;
    }
    bool ok = step(size == 0 || fwrite(data, 1, size, f) == size);
    // Each step still runs after an earlier failure, because step() is called before `&& ok` is
    // read; this way the stream is always closed.
    ok = step(fflush(f) == 0) && ok;
    ok = step(fsync(fileno(f)) == 0) && ok;
    ok = step(fclose(f) == 0) && ok;
    if (ok) ok = step(rename(temp.c_str(), path) == 0);
    if (!ok) {
        logError("Writing \"%s\" failed: %s", path, strerror(gLastWriteError));
        remove(temp.c_str());
    }
    return ok;
}

bool makeDirectory(const char *path)
{
    if (mkdir(path, 0755) == 0) return true;
    struct stat st;
    // errno from mkdir is read before stat can change it; an existing non-directory of that name
    // gives false.
    return errno == EEXIST && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}
