// Archives (".pk7"): header, scrambled directory and entries, opened with the
// game's own key; every entry of an archive that opens is read.
#include "FuzzInput.h"
#include "util/ArchiveFS.h"
#include "util/MemBuffer.h"

// Entries read per input; the directory may claim far more.
static const uint32_t kEntriesRead = 64;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static uint8_t key[ArchiveFS::KeyLength];
    static bool keyMade = false;
    if (!keyMade) {
        ArchiveFS::archiveKey(key);
        keyMade = true;
    }
    MemoryFile file(data, size);
    if (!file.ok()) return 0;
    ArchiveFS::Archive archive = {};
    if (ArchiveFS::openArchive(&archive, file.path(), key, ArchiveFS::KeyLength)) {
        for (uint32_t i = 0; i < archive.count && i < kEntriesRead; ++i)
            freeMemBuffer(ArchiveFS::readEntry(&archive, i));
    }
    ArchiveFS::closeArchive(&archive);
    return 0;
}
