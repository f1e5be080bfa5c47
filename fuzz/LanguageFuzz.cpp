// Language files: the "Language" section's tags and texts.
#include "FuzzInput.h"
#include "util/ArchiveFS.h"
#include "util/Language.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MemoryFile file(data, size);
    if (!file.ok()) return 0;
    if (loadLanguage(file.path(), 0)) {
        setLanguage(0);
        lookupTag("_G_LOADING");
        lookupTag("");
    }
    // Languages and mounted archives are reset after every input, so nothing loaded carries into
    // the next run.
    resetLanguages();
    ArchiveFS::unmountAll();
    return 0;
}
