// Settings files (INI form), read through the archive layer's plain files.
#include "FuzzInput.h"
#include "util/ArchiveFS.h"
#include "util/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MemoryFile file(data, size);
    if (!file.ok()) return 0;
    SettingsStore store;
    if (load(store, file.path())) {
        getInt(store, "Video", "fullscreen", 0);
        getText(store, "Online", "user", "");
        setText(store, "Online", "user", "fuzz");
        removeEntry(store, "Online", "user");
    }
    clearStore(store);
    // The archive layer remembers what it found under a path; descriptors are reused.
    ArchiveFS::unmountAll();
    return 0;
}
