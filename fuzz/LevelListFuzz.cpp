// The level server's list answer, as the online browser reads it.
#include <cstdlib>
#include <cstring>

#include "online/LevelList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    LevelListPage page;
    readLevelList(std::string((const char *)data, size), &page);
    if (page.count < 0 || page.count > kMaxListEntries) abort();
    for (int i = 0; i < page.count; ++i)
        if (strnlen(page.entries[i].title, 33) > 32 || strnlen(page.entries[i].author, 33) > 32) abort();
    return 0;
}
