/*
 * Opens and checks archive files, merges their directories into one table of names, and serves
 * whole files either from a mounted archive or from the plain file system. openArchive reads the
 * header, then the directory, then checks each entry. For the scrambled version the directory is
 * unscrambled and checksummed before any entry is checked. mount keeps the opened archive in
 * gArchives and adds one FileRecord per entry to gFiles. Lookups go through resolve, which also
 * caches a plain record for any name no archive holds; readFile then reads either the plain file
 * or the archive entry. Every failure stores an error code and a detail text in shared globals,
 * which lastError and errorDetail report.
 */
#include "util/ArchiveFS.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "util/LittleEndian.h"
#include "util/Log.h"
#include "util/NamedTable.h"

namespace ArchiveFS {

// What the file table knows about one name.
struct FileRecord {
    char name[MaxName + 1];  // display copy of the name (the table holds the full key)
    Archive *archive;        // owning archive, null for plain records
    uint32_t entry;          // index in the archive's directory
    uint32_t size;           // bytes
    // Set only by resolve. Archive records leave this false and use archive and entry instead.
    bool plain;              // served from the plain file system
    bool exists;             // false: a cached "missing" answer
};

// Handed to gFiles as the function that frees its values. A record that fails to insert is freed
// by its caller instead.
static void freeRecord(void *value) { free(value); }

// Slots 0 to gArchiveCount-1 hold the mounted archives, each allocated by mount and freed only in
// unmountAll.
static Archive *gArchives[MaxArchives];  // mounted, in mount order
static uint32_t gArchiveCount = 0;
static NamedTable gFiles(32, freeRecord);  // name -> FileRecord*
// Read by resolve. While this is off, a name seen for the first time is cached as a missing plain
// record without touching the disk.
static bool gPlainFallback = true;
static int gLastError = ErrNone;
// Holds the detail of the latest error; each setErrorDetail overwrites it, and vsnprintf cuts it
// to 1023 characters.
static char gDetail[1024] = "";

// ---------------------------------------------------------------- key, checksum

void archiveKey(uint8_t key[KeyLength])
{
    // The seed is fixed and nothing outside the loop feeds in, so every call writes the same
    // bytes. The builder depends on this to scramble archives that this code can unscramble.
    uint32_t s = 0x51C0FFEEu;
    for (uint32_t i = 0; i < KeyLength; ++i) {
        s = s * 1664525u + 1013904223u + i * 2654435761u;
        s ^= s >> 15;
        key[i] = (uint8_t)(s & 0xFF);
    }
}

uint32_t archiveChecksum(uint32_t h, const void *data, uint32_t size)
{
    const uint8_t *bytes = (const uint8_t *)data;
    // Each step shifts the running value before mixing in the byte, so the result depends on byte
    // order. Passing the previous result back as h continues the sum over further pieces. For
    // example, from h = 0 the byte 0x41 gives 0x41, and then 0x42 gives (0x42 ^ 0x208) + 0 =
    // 0x24A.
    for (uint32_t i = 0; i < size; ++i) h = (bytes[i] ^ (h << 3)) + (h >> 29);
    return h;
}

void scramble(void *data, uint32_t size, uint64_t position, const uint8_t *key, uint32_t keyLength)
{
    // A zero key length leaves the data untouched and also avoids taking a modulo by zero below.
    if (!keyLength) return;
    uint8_t *bytes = (uint8_t *)data;
    // The key index starts at the byte's file offset modulo the key length, so a block read from
    // anywhere gets the same key bytes it was scrambled with. With 251 key bytes, position 13
    // starts at key[13] and position 260 starts at key[9].
    uint32_t k = (uint32_t)(position % keyLength);
    for (uint32_t i = 0; i < size; ++i) {
        bytes[i] ^= key[k];
        if (++k == keyLength) k = 0;
    }
}

// ---------------------------------------------------------------- errors

static void setErrorDetail(int code, const char *format, ...) __attribute__((format(printf, 2, 3)));
static void setErrorDetail(int code, const char *format, ...)
{
    gLastError = code;
    va_list args;
    va_start(args, format);
    vsnprintf(gDetail, sizeof gDetail, format, args);
    va_end(args);
}

int lastError() { return gLastError; }
const char *errorDetail() { return gDetail; }

const char *errorText(int code)
{
    switch (code) {
    case ErrNone:
        return "No error";
    case ErrNotFound:
        return "File not found";
    case ErrInvalid:
        return "Invalid archive";
    case ErrNoMemory:
        return "Out of memory";
    case ErrCreate:
        return "Cannot create file";
    case ErrWrite:
        return "Writing failed";
    case ErrInvalidKey:
        return "Invalid key";
    default:
        return "Unknown error, probably a bug";
    }
}

// ---------------------------------------------------------------- one archive

// Refuses the archive as invalid, logging why; the detail is the path.
static bool refuse(Archive *archive, const char *why, uint32_t entry = UINT32_MAX)
{
    // UINT32_MAX stands for "no entry", which is how header-level refusals are logged without an
    // entry number.
    if (entry == UINT32_MAX)
        logError("Archive %s: %s", archive->path, why);
    else
        logError("Archive %s: %s (entry %u)", archive->path, why, entry);
    setErrorDetail(ErrInvalid, "%s", archive->path);
    return false;
}

// Checks one unscrambled directory entry against the file's size and stores
// it as entry `index` of the archive.
static bool parseEntry(Archive *archive, const uint8_t *raw, uint32_t index, uint64_t fileBytes)
{
    // The name must end with a NUL inside the 192-byte field, and must have 1 to MaxName
    // characters before that NUL.
    const void *nul = memchr(raw, '\0', NameField);
    if (!nul) return refuse(archive, "name not terminated", index);
    size_t length = (size_t)((const uint8_t *)nul - raw);
    if (length == 0) return refuse(archive, "empty name", index);
    if (length > MaxName) return refuse(archive, "name too long", index);
    // The offset and size fields sit right after the name field, at bytes 192 and 200 of the
    // entry.
    uint64_t offset = readLe64(raw + 192);
    uint32_t size = readLe32(raw + 200);
    // The offset is first checked to fit in 32 bits, so offset + size cannot wrap in 64 bits. For
    // example, offset 100 with size 50 in a 120-byte file is refused.
    if (offset > UINT32_MAX || offset + size > fileBytes)
        return refuse(archive, "data beyond the end of the file", index);
    ArchiveEntry *entry = &archive->entries[index];
    // Copies the name together with its NUL. Since the length is at most 127, it fits in the
    // entry's 192-byte field.
    memcpy(entry->name, raw, length + 1);
    entry->offset = (uint32_t)offset;
    entry->size = size;
    return true;
}

// Reads, unscrambles and checksums the directory, then checks every entry.
static bool readDirectory(Archive *archive, uint64_t fileBytes)
{
    bool scrambled = archive->version == ScrambledVersion;
    // The extra byte and the extra entry keep each request non-zero when count is 0. malloc(0) may
    // return null, and the check below would take that as out of memory.
    uint8_t(*raw)[EntrySize] = (uint8_t(*)[EntrySize])malloc((size_t)archive->count * EntrySize + 1);
    archive->entries = (ArchiveEntry *)calloc((size_t)archive->count + 1, sizeof(ArchiveEntry));
    if (!raw || !archive->entries) {
        free(raw);
        setErrorDetail(ErrNoMemory, "%s", archive->path);
        return false;
    }
    uint32_t sum = 0;
    bool ok = true;
    // Every entry is read and summed before any is parsed. A wrong key therefore shows up as a
    // checksum mismatch (ErrInvalidKey) rather than as a refusal of a garbled name.
    for (uint32_t i = 0; i < archive->count && ok; ++i) {
        if (fread(raw[i], 1, EntrySize, archive->file) != EntrySize) {
            ok = refuse(archive, "directory cut short", i);
            break;
        }
        if (scrambled)
            scramble(raw[i], EntrySize, HeaderSize + (uint64_t)EntrySize * i, archive->key, archive->keyLength);
        sum = archiveChecksum(sum, raw[i], EntrySize);
    }
    // The stored checksum is compared only for the scrambled version; for the other versions it is
    // read but never checked.
    if (ok && scrambled && sum != archive->checksum) {
        setErrorDetail(ErrInvalidKey, "%08X vs %08X", sum, archive->checksum);
        ok = false;
    }
    for (uint32_t i = 0; i < archive->count && ok; ++i) ok = parseEntry(archive, raw[i], i, fileBytes);
    free(raw);
    return ok;
}

// Reads and checks the header; leaves the file positioned at the directory.
static bool readHeader(Archive *archive, uint64_t fileBytes)
{
    // Version 3 archives are refused here when the key has fewer than 4 bytes. openArchive has
    // already clamped the key length and set it to 0 for a missing key.
    if (fread(archive->header, 1, HeaderSize, archive->file) != HeaderSize) return refuse(archive, "header cut short");
    if (memcmp(archive->header, "ACO", 3) != 0) return refuse(archive, "wrong magic");
    archive->version = archive->header[3];
    if (archive->version > MaxVersion) return refuse(archive, "unknown version");
    if (archive->version == ScrambledVersion && archive->keyLength < 4) {
        setErrorDetail(ErrInvalidKey, "%s", archive->path);
        return false;
    }
    // Byte 4 is the reserved byte. The checksum occupies bytes 5 to 8 and the entry count bytes 9
    // to 12.
    archive->checksum = readLe32(archive->header + 5);
    archive->count = readLe32(archive->header + 9);
    // The sum is computed in 64 bits because a huge count times 209 would overflow 32 bits and
    // slip past the check.
    if (HeaderSize + (uint64_t)EntrySize * archive->count > fileBytes)
        return refuse(archive, "directory longer than the file");
    return true;
}

bool openArchive(Archive *archive, const char *path, const uint8_t *key, uint32_t keyLength)
{
    // Zeroing first lets closeArchive run on any failure path below, because file and entries
    // start out null.
    memset(archive, 0, sizeof *archive);
    // A missing file names itself in the detail, so the mount failure line
    // never repeats the detail of an older, unrelated failure.
    if (!path || strlen(path) >= sizeof archive->path) {
        setErrorDetail(ErrNotFound, "%s", path ? path : "");
        return false;
    }
    strcpy(archive->path, path);
    // A longer key is cut to KeyLength bytes. A null key or zero length leaves keyLength at 0,
    // which readHeader refuses for the scrambled version.
    archive->keyLength = keyLength < KeyLength ? keyLength : KeyLength;
    if (key && archive->keyLength)
        memcpy(archive->key, key, archive->keyLength);
    else
        archive->keyLength = 0;

    struct stat st;
    // stat supplies the file size that every later bounds check compares against, and rejects
    // directories and other non-regular paths before any open.
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode) || !(archive->file = fopen(path, "rb"))) {
        setErrorDetail(ErrNotFound, "%s", path);
        return false;
    }
    uint64_t fileBytes = (uint64_t)st.st_size;
    // On failure, closeArchive releases the handle and any directory that was allocated, so the
    // caller is left with nothing to close.
    if (!readHeader(archive, fileBytes) || !readDirectory(archive, fileBytes)) {
        closeArchive(archive);
        return false;
    }
    return true;
}

void closeArchive(Archive *archive)
{
    if (archive->file) fclose(archive->file);
    archive->file = nullptr;
    free(archive->entries);
    archive->entries = nullptr;
    // With count reset to 0, readEntry refuses every index after a close.
    archive->count = 0;
}

MemBuffer *readEntry(Archive *archive, uint32_t index)
{
    if (index >= archive->count) {
        setErrorDetail(ErrNotFound, "%s: entry %u", archive->path, index);
        return nullptr;
    }
    const ArchiveEntry *entry = &archive->entries[index];
    // When the handle is null, the archive is reopened by its stored path.
    if (!archive->file && !(archive->file = fopen(archive->path, "rb"))) {
        setErrorDetail(ErrNotFound, "%s", archive->path);
        return nullptr;
    }
    // The offset fits in 32 bits because parseEntry refused larger ones.
    if (fseek(archive->file, (long)entry->offset, SEEK_SET) != 0) {
        setErrorDetail(ErrInvalid, "%s", archive->path);
        return nullptr;
    }
    MemBuffer *buffer = newMemBuffer(entry->size);
    if (!buffer) {
        setErrorDetail(ErrNoMemory, "%s", entry->name);
        return nullptr;
    }
    // A zero-size entry skips fread and returns an empty buffer.
    if (entry->size && fread(buffer->data, 1, entry->size, archive->file) != entry->size) {
        // The archive changed on disk since it was opened.
        setErrorDetail(ErrInvalid, "%s", archive->path);
        freeMemBuffer(buffer);
        return nullptr;
    }
    // The position passed is the entry's file offset, which matches the position each byte was
    // scrambled at.
    if (archive->version == ScrambledVersion)
        scramble(buffer->data, entry->size, entry->offset, archive->key, archive->keyLength);
    return buffer;
}

// ---------------------------------------------------------------- mounting

static FileRecord *newRecord(const char *name)
{
    FileRecord *record = (FileRecord *)calloc(1, sizeof(FileRecord));
    if (!record) return nullptr;
    size_t length = strnlen(name, MaxName);  // longer names keep their first 127 characters here
    memcpy(record->name, name, length);
    record->name[length] = '\0';
    return record;
}

static void addArchiveFiles(Archive *archive)
{
    for (uint32_t i = 0; i < archive->count; ++i) {
        const ArchiveEntry *entry = &archive->entries[i];
        FileRecord *record = newRecord(entry->name);
        // If a record cannot be allocated, that entry is skipped and its name stays served by
        // whatever older record exists.
        if (!record) continue;
        record->archive = archive;
        record->entry = i;
        record->size = entry->size;
        record->exists = true;
        gFiles.remove(entry->name);  // a later archive overrides an earlier one
        // If insert fails, the record is freed here. The name then has no record, because the
        // older one was already removed.
        if (!gFiles.insert(entry->name, record)) free(record);
    }
}

bool mount(const char *path)
{
    Archive *archive = nullptr;
    // At most MaxArchives archives can be mounted. The ninth mount fails with ErrNoMemory.
    if (gArchiveCount >= MaxArchives) {
        setErrorDetail(ErrNoMemory, "more than %u archives", MaxArchives);
    } else if (!(archive = (Archive *)calloc(1, sizeof(Archive)))) {
        setErrorDetail(ErrNoMemory, "%s", path ? path : "");
    } else {
        uint8_t key[KeyLength];
        archiveKey(key);
        if (openArchive(archive, path, key, KeyLength)) {
            // The archive is stored before its records are added. Records point at it, and it
            // stays allocated until unmountAll clears the table.
            gArchives[gArchiveCount++] = archive;
            addArchiveFiles(archive);
            return true;
        }
        free(archive);
    }
    logError("Failed to mount archive, crashing and burning... (%s : %s, %s)", path ? path : "", errorText(gLastError),
             gDetail);
    return false;
}

void unmountAll()
{
    // The table is cleared before the archives are freed, so no record is left pointing at a freed
    // archive.
    gFiles.clear();
    for (uint32_t i = 0; i < gArchiveCount; ++i) {
        closeArchive(gArchives[i]);
        free(gArchives[i]);
        gArchives[i] = nullptr;
    }
    gArchiveCount = 0;
}

uint32_t mountedCount() { return gArchiveCount; }

void setPlainFallback(bool on) { gPlainFallback = on; }
bool plainFallback() { return gPlainFallback; }

// ---------------------------------------------------------------- lookups

// Looks the plain file up again: a regular, readable file below 4 GiB.
static void checkPlainFile(FileRecord *record, const char *name)
{
    struct stat st;
    // The record is reset first, so any failed check below leaves it as a missing record with size
    // 0.
    record->exists = false;
    record->size = 0;
    // Sizes above UINT32_MAX are refused because the record's size field is 32 bits.
    if (stat(name, &st) != 0 || !S_ISREG(st.st_mode) || (uint64_t)st.st_size > UINT32_MAX) return;
    // Opening and closing the file checks that it is readable, not just present.
    FILE *f = fopen(name, "rb");
    if (!f) return;
    fclose(f);
    record->exists = true;
    record->size = (uint32_t)st.st_size;
}

// The record for `name`, created (and cached) as a plain record when no
// archive holds it. A plain record is checked again while the fallback is on,
// and also afterwards when it was found, so a plain file that changed size is
// read whole; a name missing when the fallback went off stays missing.
static FileRecord *resolve(const char *name)
{
    // A null or empty name gets no record, so exists, fileSize and readFile all report it as
    // missing.
    if (!name || !*name) return nullptr;
    FileRecord *record = (FileRecord *)gFiles.find(name);
    if (!record) {
        record = newRecord(name);
        if (!record) return nullptr;
        record->plain = true;
        // With the fallback off, a new name is cached as missing without any disk access.
        if (gPlainFallback) checkPlainFile(record, name);
        if (!gFiles.insert(name, record)) {
            free(record);
            return nullptr;
        }
        return record;
    }
    // Example: a file found while the fallback was on keeps being rechecked after the fallback
    // goes off. If the file is then deleted, exists becomes false and the record is never checked
    // again.
    if (record->plain && (gPlainFallback || record->exists)) checkPlainFile(record, name);
    return record;
}

bool exists(const char *name)
{
    FileRecord *record = resolve(name);
    return record && record->exists;
}

uint32_t fileSize(const char *name)
{
    FileRecord *record = resolve(name);
    return record && record->exists ? record->size : 0;
}

bool isPlain(const char *name)
{
    FileRecord *record = resolve(name);
    return record && record->exists && record->plain;
}

// Reads the plain file whole, sized from the open handle so that a file
// changed since it was looked up is still read completely.
static MemBuffer *readPlainFile(FileRecord *record, const char *name)
{
    FILE *f = fopen(name, "rb");
    struct stat st;
    // fstat on the open handle gives the size of the file actually being read, even if it changed
    // since resolve checked it.
    if (!f || fstat(fileno(f), &st) != 0 || (uint64_t)st.st_size > UINT32_MAX) {
        if (f) fclose(f);
        setErrorDetail(ErrNotFound, "%s", name);
        return nullptr;
    }
    uint32_t size = (uint32_t)st.st_size;
    // The cached size is updated so that fileSize agrees with what was just read.
    record->size = size;
    MemBuffer *buffer = newMemBuffer(size);
    if (!buffer) {
        setErrorDetail(ErrNoMemory, "%s", name);
        fclose(f);
        return nullptr;
    }
    // An empty file skips fread and returns a zero-length buffer.
    bool ok = size == 0 || fread(buffer->data, 1, size, f) == size;
    fclose(f);
    if (!ok) {
        setErrorDetail(ErrNotFound, "%s", name);
        freeMemBuffer(buffer);
        return nullptr;
    }
    return buffer;
}

MemBuffer *readFile(const char *name)
{
    FileRecord *record = resolve(name);
    // A missing name returns null without setting an error, so lastError still reports the
    // previous failure.
    if (!record || !record->exists) return nullptr;
    if (record->plain) return readPlainFile(record, name);
    // A non-plain record is only read while archives are mounted and the record names its archive.
    if (gArchiveCount == 0 || !record->archive) return nullptr;
    return readEntry(record->archive, record->entry);
}

}  // namespace ArchiveFS
