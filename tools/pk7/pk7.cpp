// pk7: builds, lists and unpacks .pk7 archives.
//
//   pk7 pack OUT.pk7 [--version N] [--root DIR] FILES...
//       Stores FILES (directories are added recursively, in name order) under
//       their paths relative to DIR (default: the current folder), '/'-
//       separated. A FILE that is not found as given is looked for inside DIR.
//       Version 0..3, default 3 (scrambled and checksummed).
//   pk7 list ARCHIVE            one line per entry: name, tab, size in bytes
//   pk7 extract ARCHIVE NAME OUTFILE
//   pk7 key                     the 251 key bytes as hex on one line
//
// Exits 0 on success, 1 with a message on standard error on any failure.
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "util/ArchiveFS.h"
#include "util/FileUtil.h"

using namespace ArchiveFS;

// Shared by fail and complain; every message gets the tool's prefix and a newline.
static void vreport(const char *format, va_list args)
{
    fputs("pk7: ", stderr);
    vfprintf(stderr, format, args);
    fputc('\n', stderr);
}

// Prints the message and gives the exit code 1.
static int fail(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Returning 1 lets command handlers write `return fail(...)` as their exit code.
static int fail(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vreport(format, args);
    va_end(args);
    return 1;
}

// Prints the message and gives false.
static bool complain(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Returning false suits the helpers that report success as a bool.
static bool complain(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vreport(format, args);
    va_end(args);
    return false;
}

static int usage()
{
    return fail("usage: pk7 pack OUT.pk7 [--version N] [--root DIR] FILES... | "
                "pk7 list ARCHIVE | pk7 extract ARCHIVE NAME OUTFILE | pk7 key");
}

// ---------------------------------------------------------------- paths

static std::string currentDir()
{
    // If getcwd fails, for instance on a path longer than the buffer, "/" is used, so relative
    // paths resolve against the filesystem root.
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string("/");
}

// Absolute form of `path` with "." and ".." folded away (lexically).
static std::string absolutePath(const std::string &path)
{
    // A relative path is joined onto the current folder first.
    std::string full = !path.empty() && path[0] == '/' ? path : currentDir() + "/" + path;
    std::vector<std::string> parts;
    size_t start = 0;
    // Runs while start <= size so the part after the last slash is handled too; empty parts from
    // doubled slashes and "." are dropped, ".." removes the previous part but never climbs above
    // "/", so "/a/./b/../c" becomes "/a/c".
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos) end = full.size();
        std::string part = full.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string &part : parts) out += "/" + part;
    // When every part folds away the result is "/".
    return out.empty() ? "/" : out;
}

// `path` relative to `root` (both absolute); empty when it lies outside.
static std::string relativeTo(const std::string &path, const std::string &root)
{
    // With root "/" every absolute path is inside: the leading slash is dropped, so "/etc/x" gives
    // "etc/x", and "/" itself gives empty.
    if (root == "/") return path.size() > 1 ? path.substr(1) : std::string();
    // The root must be a prefix followed by '/' and at least one more character, so "/data2/x" is
    // not inside "/data" and the root itself gives empty.
    if (path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 || path[root.size()] != '/')
        return std::string();
    return path.substr(root.size() + 1);
}

// ---------------------------------------------------------------- pack

struct Input {
    std::string path;  // absolute path on disk
    std::string name;  // name inside the archive
    std::string data;  // file contents
};

// Declared ahead because collect and collectDirectory recurse into each other.
static bool collect(const std::string &path, const std::string &root, std::vector<Input> &inputs);

static bool collectDirectory(const std::string &dir, const std::string &root, std::vector<Input> &inputs)
{
    DIR *d = opendir(dir.c_str());
    if (!d) return complain("cannot read folder %s", dir.c_str());
    std::vector<std::string> names;
    while (struct dirent *e = readdir(d))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(d);
    // Sorting makes the archive order independent of the order readdir returns.
    std::sort(names.begin(), names.end());
    for (const std::string &name : names)
        if (!collect(dir + "/" + name, root, inputs)) return false;
    return true;
}

static bool readWhole(const std::string &path, std::string &out)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return false;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

static bool collect(const std::string &path, const std::string &root, std::vector<Input> &inputs)
{
    struct stat st;
    // stat follows symbolic links, so a link to a folder is walked as a folder.
    if (stat(path.c_str(), &st) != 0) return complain("cannot find %s", path.c_str());
    if (S_ISDIR(st.st_mode)) return collectDirectory(path, root, inputs);
    Input input;
    input.path = path;
    input.name = relativeTo(path, root);
    if (input.name.empty()) return complain("%s lies outside the root %s", path.c_str(), root.c_str());
    // The limit applies to the name without its terminating zero, which buildArchive copies as
    // well.
    if (input.name.size() > MaxName) return complain("name longer than %u characters: %s", MaxName, input.name.c_str());
    if (!readWhole(path, input.data)) return complain("cannot read %s", path.c_str());
    // Each size has to fit the 32-bit size field of its entry.
    if (input.data.size() > UINT32_MAX) return complain("%s is too big", path.c_str());
    inputs.push_back(input);
    return true;
}

static void putU32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> (8 * i));
}

static void putU64(uint8_t *p, uint64_t v)
{
    for (int i = 0; i < 8; ++i) p[i] = (uint8_t)(v >> (8 * i));
}

// Lays out header, directory and data, scrambling version 3.
static bool buildArchive(const std::vector<Input> &inputs, int version, std::string &out)
{
    // Layout: header, then one fixed-size entry per input, then the data in input order, so the
    // first file's data starts at HeaderSize + EntrySize * count.
    uint64_t dataStart = HeaderSize + (uint64_t)EntrySize * inputs.size();
    uint64_t total = dataStart;
    for (const Input &input : inputs) total += input.data.size();
    // The whole archive, header included, has to fit in 32 bits.
    if (total > UINT32_MAX) return complain("archive would exceed 4 GiB");

    // Zero-filled, so name bytes past the terminator and header bytes not written below stay zero.
    out.assign((size_t)total, '\0');
    uint8_t *bytes = (uint8_t *)&out[0];
    uint64_t offset = dataStart;
    uint32_t sum = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        uint8_t *entry = bytes + HeaderSize + EntrySize * i;
        memcpy(entry, inputs[i].name.c_str(), inputs[i].name.size() + 1);
        // Each entry holds the data offset at byte 192 as 64-bit little-endian and the size at
        // byte 200 as 32-bit little-endian.
        putU64(entry + 192, offset);
        putU32(entry + 200, (uint32_t)inputs[i].data.size());
        // The checksum is chained over every entry in order, starting from zero, and taken before
        // any scrambling.
        sum = archiveChecksum(sum, entry, EntrySize);
        memcpy(bytes + offset, inputs[i].data.data(), inputs[i].data.size());
        offset += inputs[i].data.size();
    }
    // The header comes last because it carries the checksum and count: magic at 0..2, version at
    // 3, checksum at 5, count at 9; byte 4 stays zero.
    memcpy(bytes, "ACO", 3);
    bytes[3] = (uint8_t)version;
    putU32(bytes + 5, sum);
    putU32(bytes + 9, (uint32_t)inputs.size());
    // Only ScrambledVersion scrambles, covering the directory and data; the header stays plain.
    if (version == ScrambledVersion) {
        uint8_t key[KeyLength];
        archiveKey(key);
        scramble(bytes + HeaderSize, (uint32_t)(total - HeaderSize), HeaderSize, key, KeyLength);
    }
    return true;
}

// A FILE is taken as given when it exists inside the root (or is the root);
// otherwise a relative FILE is looked for inside the root.
static std::string locate(const std::string &file, const std::string &root)
{
    std::string path = absolutePath(file);
    struct stat st;
    bool inside = path == root || !relativeTo(path, root).empty();
    // Empty and absolute FILEs, and ones found inside the root, are used as given; others are
    // retried under the root, falling back to the given path so that collect reports it as
    // missing.
    if (file.empty() || file[0] == '/' || (inside && stat(path.c_str(), &st) == 0)) return path;
    std::string underRoot = absolutePath(root + "/" + file);
    return stat(underRoot.c_str(), &st) == 0 ? underRoot : path;
}

static int pack(int argc, char **argv)
{
    if (argc < 3) return usage();
    const char *outPath = argv[2];
    int version = ScrambledVersion;
    std::string root = ".";
    std::vector<std::string> files;
    for (int i = 3; i < argc; ++i) {
        std::string arg = argv[i];
        // Options may appear anywhere among FILES, and each takes the next argument as its value.
        if (arg == "--version" || arg == "--root") {
            if (i + 1 >= argc) return fail("%s needs a value", arg.c_str());
            std::string value = argv[++i];
            if (arg == "--root") {
                root = value;
                continue;
            }
            char *end = nullptr;
            long v = strtol(value.c_str(), &end, 10);
            // The value must be a whole decimal number: a non-zero *end rejects trailing text such
            // as "3x", and the empty check rejects "".
            if (value.empty() || *end || v < 0 || v > MaxVersion)
                return fail("version must be 0..%d, not %s", MaxVersion, value.c_str());
            version = (int)v;
        } else {
            files.push_back(arg);
        }
    }
    std::string absRoot = absolutePath(root);
    struct stat st;
    if (stat(absRoot.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return fail("root %s is not a folder", root.c_str());

    std::vector<Input> inputs;
    for (const std::string &file : files)
        if (!collect(locate(file, absRoot), absRoot, inputs)) return 1;
    // Checked after collecting, which catches one file reached twice, for example listed on its
    // own and through its folder.
    std::set<std::string> seen;
    for (const Input &input : inputs)
        if (!seen.insert(input.name).second) return fail("%s is given twice", input.name.c_str());

    std::string archive;
    if (!buildArchive(inputs, version, archive)) return 1;
    if (!writeFileAtomic(outPath, archive.data(), archive.size())) return fail("cannot write %s", outPath);
    return 0;
}

// ---------------------------------------------------------------- list, extract, key

static bool openForReading(Archive *archive, const char *path)
{
    // The key comes from the same archiveKey as in pack, so scrambled archives can be opened.
    uint8_t key[KeyLength];
    archiveKey(key);
    if (openArchive(archive, path, key, KeyLength)) return true;
    return complain("cannot open %s: %s (%s)", path, errorText(lastError()), errorDetail());
}

static int list(int argc, char **argv)
{
    if (argc != 3) return usage();
    Archive archive;
    if (!openForReading(&archive, argv[2])) return 1;
    for (uint32_t i = 0; i < archive.count; ++i) printf("%s\t%u\n", archive.entries[i].name, archive.entries[i].size);
    closeArchive(&archive);
    // Flushing shows whether writing to standard output worked, for instance into a closed pipe.
    return fflush(stdout) == 0 ? 0 : fail("cannot write the listing");
}

static int extract(int argc, char **argv)
{
    if (argc != 5) return usage();
    Archive archive;
    if (!openForReading(&archive, argv[2])) return 1;
    uint32_t index = 0;
    while (index < archive.count && strcmp(archive.entries[index].name, argv[3]) != 0) ++index;
    if (index == archive.count) {
        closeArchive(&archive);
        return fail("%s holds no %s", argv[2], argv[3]);
    }
    // The buffer is used after closeArchive below, so reading it does not rely on the archive
    // staying open.
    MemBuffer *data = readEntry(&archive, index);
    closeArchive(&archive);
    if (!data) return fail("cannot read %s: %s", argv[3], errorText(lastError()));
    bool ok = writeFileAtomic(argv[4], data->data, data->size);
    freeMemBuffer(data);
    return ok ? 0 : fail("cannot write %s", argv[4]);
}

static int printKey()
{
    uint8_t key[KeyLength];
    archiveKey(key);
    // Two lowercase hex digits per byte with no separators.
    for (uint32_t i = 0; i < KeyLength; ++i) printf("%02x", key[i]);
    printf("\n");
    return fflush(stdout) == 0 ? 0 : 1;
}

int main(int argc, char **argv)
{
    if (argc < 2) return usage();
    std::string command = argv[1];
    if (command == "pack") return pack(argc, argv);
    if (command == "list") return list(argc, argv);
    if (command == "extract") return extract(argc, argv);
    // "key" takes no further arguments; anything else falls through to usage.
    if (command == "key" && argc == 2) return printKey();
    return usage();
}
