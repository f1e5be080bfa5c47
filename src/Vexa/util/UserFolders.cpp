/*
 * Locates a data folder installed beside a binary, builds per-user folder paths from XDG variables
 * or HOME, creates private folders, and keeps two process-wide prefixes that shippedFile and
 * configFile join names onto. installedDataFolder and xdgFolder only compute paths;
 * makePrivateFolder and refreshShippedCopies change the filesystem. Both prefixes start empty, so
 * until a setter runs every name resolves against the working folder. refreshShippedCopies reads
 * whole files into memory and compares them byte for byte, so unchanged copies are never
 * rewritten.
 */
#include "util/UserFolders.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "util/FileUtil.h"
#include "util/Log.h"

namespace {

// Shipped-data prefix; while empty, shippedFile returns names unchanged.
std::string gShipped;
std::string gConfig;

// Strips every trailing slash but stops at one character, so "/a//" becomes "/a" and "/" stays
// "/".
std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string inside(const std::string &folder, const char *name)
{
    if (!name) return std::string();
    // An absolute name ignores the folder: "/x/y" comes back as is even when a prefix is set.
    if (folder.empty() || name[0] == '/') return name;
    return folder + "/" + name;
}

bool isFolder(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The whole file, or false when it cannot be read.
bool readWhole(const std::string &path, std::string *out)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return false;
    out->clear();
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, f)) > 0) out->append(chunk, got);
    // The read loop ends both at end of file and on error; ferror tells them apart, and out may
    // then hold part of the file.
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

}  // namespace

std::string installedDataFolder(const char *binaryPath, const char *relative, const char *marker)
{
    if (!binaryPath || !*binaryPath || !relative || !marker) return std::string();
    std::string binary = binaryPath;
    size_t slash = binary.rfind('/');
    // With no slash the binary sits in the working folder: "game" gives ".", while "/a/bin/game"
    // gives "/a/bin/" with its slash kept.
    std::string folder = slash == std::string::npos ? std::string(".") : binary.substr(0, slash + 1);
    // A slash is added only after "."; "/a/bin/" with "../share/x" becomes "/a/bin/../share/x".
    std::string data = withoutTrailingSlash(folder + (folder.back() == '/' ? "" : "/") + relative);
    struct stat st;
    std::string probe = data + "/" + marker;
    // Only a regular file counts as the marker; a folder of that name or no entry means no
    // installed tree.
    if (stat(probe.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::string();
    char resolved[PATH_MAX];
    // realpath folds the ".." steps away; if it fails, the unresolved path is still used because
    // the marker was found.
    return realpath(data.c_str(), resolved) ? std::string(resolved) : data;
}

std::string runningBinaryPath()
{
    char path[4096];
    // readlink writes no terminator, so one byte is held back for the one added below.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return std::string();
    path[length] = 0;
    return path;
}

std::string xdgFolder(const char *variable, const char *fallback, const char *app)
{
    const char *value = variable ? getenv(variable) : nullptr;
    // Only an absolute value counts; with the variable unset and HOME "/home/p", fallback
    // ".local/share" and app "x" give "/home/p/.local/share/x".
    if (value && value[0] == '/') return withoutTrailingSlash(value) + "/" + app;
    const char *home = getenv("HOME");
    if (!home || home[0] != '/' || !fallback) return std::string();
    return withoutTrailingSlash(home) + "/" + fallback + "/" + app;
}

bool makePrivateFolder(const std::string &path)
{
    if (path.empty()) return false;
    // Each parent prefix is tried in turn, starting after the leading slash: "/a/b/c" tries "/a",
    // then "/a/b".
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
        std::string parent = path.substr(0, at);
        // A parent failure stops the walk; the final mkdir below then reports the error.
        if (mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) break;
    }
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        logError("Couldn't create folder \"%s\": %s", path.c_str(), strerror(errno));
        return false;
    }
    // EEXIST is also returned for an existing file of that name, hence this check.
    if (!isFolder(path)) {
        logError("\"%s\" is not a folder", path.c_str());
        return false;
    }
    // mkdir's mode is reduced by the umask and an existing folder keeps its old mode; chmod sets
    // 0700 on the last folder either way, while parents keep theirs.
    return chmod(path.c_str(), 0700) == 0;
}

void setShippedFolder(const std::string &folder) { gShipped = withoutTrailingSlash(folder); }
void setConfigFolder(const std::string &folder) { gConfig = withoutTrailingSlash(folder); }
const std::string &shippedFolder() { return gShipped; }
std::string shippedFile(const char *name) { return inside(gShipped, name); }
std::string configFile(const char *name) { return inside(gConfig, name); }

int refreshShippedCopies(const std::string &fromFolder, const std::string &toFolder, const char *prefix)
{
    DIR *dir = opendir(fromFolder.c_str());
    if (!dir) {
        logError("Couldn't read folder \"%s\"", fromFolder.c_str());
        return -1;
    }
    // The destination is only made after the source opened, so a missing source creates nothing.
    if (!makeDirectory(toFolder.c_str())) {
        closedir(dir);
        logError("Couldn't create folder \"%s\"", toFolder.c_str());
        return -1;
    }
    // A null prefix gives length 0, and strncmp then matches every name.
    size_t prefixLength = prefix ? strlen(prefix) : 0;
    int written = 0;
    std::string shipped, present;
    while (struct dirent *entry = readdir(dir)) {
        // Names starting with a dot, "." and ".." among them, are skipped.
        if (entry->d_name[0] == '.' || strncmp(entry->d_name, prefix ? prefix : "", prefixLength) != 0) continue;
        std::string from = fromFolder + "/" + entry->d_name;
        std::string to = toFolder + "/" + entry->d_name;
        struct stat st;
        // stat follows links; subfolders and other non-regular entries are skipped.
        if (stat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (!readWhole(from, &shipped)) {
            logError("Couldn't read \"%s\"", from.c_str());
            written = -1;
            break;
        }
        // A missing or unreadable destination counts as different and is written.
        if (readWhole(to, &present) && present == shipped) continue;
        if (!writeFileAtomic(to.c_str(), shipped.data(), shipped.size())) {
            // A failed read or write stops the scan and returns -1, even when earlier files were
            // already written.
            written = -1;
            break;
        }
        ++written;
    }
    closedir(dir);
    return written;
}
