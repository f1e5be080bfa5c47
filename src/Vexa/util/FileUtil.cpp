#include "util/FileUtil.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "util/Log.h"

bool writeFileAtomic(const char *path, const void *data, size_t size)
{
    return writeFileAtomic(path, data, size, 0666);
}

bool writeFileAtomic(const char *path, const void *data, size_t size, int mode)
{
    if (!path || !*path) return false;
    std::string temp = std::string(path) + ".tmp";
    // A leftover temporary file keeps its old mode through O_CREAT, so it goes first.
    unlink(temp.c_str());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, (mode_t)mode);
    FILE *f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!f) {
        if (fd >= 0) close(fd);
        logError("Couldn't open \"%s\" for writing.", temp.c_str());
        return false;
    }
    bool ok = size == 0 || fwrite(data, 1, size, f) == size;
    ok = fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = fclose(f) == 0 && ok;
    if (ok && rename(temp.c_str(), path) != 0) ok = false;
    if (!ok) {
        logError("Writing \"%s\" failed: %s", path, strerror(errno));
        remove(temp.c_str());
    }
    return ok;
}

bool makeDirectory(const char *path)
{
    if (mkdir(path, 0755) == 0) return true;
    struct stat st;
    return errno == EEXIST && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}
