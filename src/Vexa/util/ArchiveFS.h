// ArchiveFS: read-only file access through mounted .pk7 archives.
//
// Archives are mounted into one flat table of file names; a later archive
// replaces same-named files of an earlier one. Names no archive holds are
// served from the plain file system while the plain-file fallback is on (it
// is switched off once the settings are loaded). Whole files come back as
// MemBuffers that the caller frees.
//
// .pk7 layout (little-endian, no alignment):
//   header, 13 bytes: "ACO", version (0..3), reserved byte,
//                     directory checksum (u32), entry count N (u32)
//   directory, N x 209 bytes from offset 13: name (192 bytes, NUL-terminated,
//                     at most 127 characters), data offset (u64; must fit
//                     32 bits), data size (u32), 5 reserved bytes
//   file data, stored whole at the entries' offsets.
// Version 3 is scrambled: every byte after the header is XORed with
// key[p % 251], p being its offset in the archive file, and the header's
// checksum must match archiveChecksum() over the unscrambled directory.
//
// Archive key: 251 bytes made by a fixed recurrence on a 32-bit state:
//   s = 0x51C0FFEE;
//   for i in 0..250:
//       s = s * 1664525 + 1013904223 + i * 2654435761   (mod 2^32)
//       s = s ^ (s >> 15)
//       key[i] = s & 0xFF
// The archive builder (tools/pk7) calls archiveKey() itself.
//
// Not re-entrant: main thread only.
#pragma once

#include <cstdint>
#include <cstdio>

#include "util/MemBuffer.h"

namespace ArchiveFS {

// Error codes, see errorText().
enum ErrorCode {
    ErrNone = 0,
    ErrNotFound = 1,    // "File not found"
    ErrInvalid = 2,     // "Invalid archive"
    ErrNoMemory = 3,    // "Out of memory"
    ErrCreate = 4,      // "Cannot create file"
    ErrWrite = 5,       // "Writing failed"
    ErrInvalidKey = 6,  // "Invalid key"
};

const uint32_t KeyLength = 251;
const uint32_t HeaderSize = 13;
const uint32_t EntrySize = 209;
const uint32_t NameField = 192;  // bytes of the name field
const uint32_t MaxName = 127;    // characters of a name
const uint32_t MaxArchives = 8;
const uint8_t MaxVersion = 3;
const uint8_t ScrambledVersion = 3;

// Writes the 251 key bytes.
void archiveKey(uint8_t key[KeyLength]);
// Rolling directory checksum: for every byte b, h = (b ^ (h << 3)) + (h >> 29).
// Start from 0 and feed the unscrambled entries in file order.
uint32_t archiveChecksum(uint32_t h, const void *data, uint32_t size);
// XORs `size` bytes in place with key[(position + i) % keyLength].
void scramble(void *data, uint32_t size, uint64_t position, const uint8_t *key, uint32_t keyLength);

// One directory entry as read from an archive.
struct ArchiveEntry {
    char name[NameField];  // NUL-terminated, at most MaxName characters
    uint32_t offset;       // data offset from the start of the archive file
    uint32_t size;         // data size in bytes
};

// An open archive: header, directory and file handle.
struct Archive {
    char path[1024];  // as given to openArchive
    FILE *file;       // null when closed; reopened on demand
    uint8_t header[HeaderSize];
    uint8_t version;         // 0..3
    uint32_t checksum;       // stored in the header
    uint32_t count;          // directory entries
    ArchiveEntry *entries;   // `count` entries in file order (owned)
    uint8_t key[KeyLength];  // unscrambling key (version 3)
    uint32_t keyLength;
};

// Opens and validates an archive without mounting it. Every bad input is
// refused (error code set, false returned): missing file (ErrNotFound), short
// header, wrong magic, version above 3, directory longer than the file, a
// name with no NUL or longer than 127 characters, an empty name, data beyond
// the end of the file (ErrInvalid), key shorter than 4 bytes for version 3 or
// a checksum mismatch with detail "%08X vs %08X" (computed, stored;
// ErrInvalidKey). On false `archive` holds nothing that needs closing.
bool openArchive(Archive *archive, const char *path, const uint8_t *key, uint32_t keyLength);
void closeArchive(Archive *archive);
// Reads (and unscrambles) entry `index` whole; null on failure (error set).
MemBuffer *readEntry(Archive *archive, uint32_t index);

// Mounts an archive after the ones already mounted. On failure logs
// "Failed to mount archive, crashing and burning... (path : text, detail)".
bool mount(const char *path);
// Closes every archive and empties the file table (plain records too).
void unmountAll();
uint32_t mountedCount();

// Name lookups. The first lookup of a name no archive holds caches a plain
// record: while the fallback is on the plain file is checked again on every
// lookup; once it is off, names that were found stay served from disk and
// all other names stay missing.
bool exists(const char *name);
uint32_t fileSize(const char *name);  // 0 when missing
bool isPlain(const char *name);       // served from the plain file system
// The whole file (size = capacity = file size, pos 0), or null. Caller frees
// with freeMemBuffer. A missing file returns null without a log line.
MemBuffer *readFile(const char *name);

void setPlainFallback(bool on);  // on at start
bool plainFallback();

int lastError();
const char *errorText(int code);
const char *errorDetail();

}  // namespace ArchiveFS
