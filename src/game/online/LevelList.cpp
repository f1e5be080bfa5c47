/*
 * Parses a level-list answer with a cursor that cannot read past its end. readLevelList checks the
 * leading result byte and reads the header words. It then calls readEntry until it reaches the
 * announced count or the 64-entry cap, or the data runs out.
 */
#include "online/LevelList.h"

#include <cstring>

namespace {

// A read cursor that refuses to pass the end of the answer.
struct Reader {
    const std::string &bytes;
    size_t at;

    bool skip() { return take(1) != nullptr; }
    const char *take(size_t count)
    {
        // Compares against the remaining size, so at + count is never computed and cannot
        // overflow.
        if (count > bytes.size() - at) return nullptr;
        const char *start = bytes.data() + at;
        at += count;
        return start;
    }
    bool word(int32_t *value)
    {
        const char *b = take(4);
        if (!b) return false;
        *value = (int32_t)((uint32_t)(uint8_t)b[0] | (uint32_t)(uint8_t)b[1] << 8 | (uint32_t)(uint8_t)b[2] << 16 |
                           (uint32_t)(uint8_t)b[3] << 24);
        return true;
    }
    // Up to and including a NUL, at most 32 bytes.
    bool text(char out[33])
    {
        size_t length = 0;
        while (length < 32) {
            const char *c = take(1);
            if (!c) return false;
            out[length++] = *c;
            if (*c == 0) break;
        }
        // A 32-byte text without a NUL is terminated at index 32.
        out[length < 33 ? length : 32] = 0;
        return true;
    }
};

bool readEntry(Reader &reader, OnlineEntry *entry)
{
    int32_t id;
    if (!reader.word(&id) || !reader.skip()) return false;
    // The id is read as signed and stored as unsigned, keeping its bits.
    entry->id = (uint32_t)id;
    return reader.text(entry->title) && reader.text(entry->author) && reader.word(&entry->rating) && reader.skip();
}

}  // namespace

bool readLevelList(const std::string &answer, LevelListPage *page)
{
    page->count = 0;
    page->page = 0;
    page->pageCount = 0;
    // A missing result byte, or one other than '0', marks an error answer.
    if (answer.empty() || answer[0] != '0') return false;
    Reader reader{answer, 1};
    int32_t count, current, pages;
    if (!reader.skip() || !reader.word(&count) || !reader.skip() || !reader.word(&current) || !reader.skip() ||
        !reader.word(&pages) || !reader.skip())
        return false;
    page->page = current;
    page->pageCount = pages;
    // An entry that is cut short stops the loop without being counted. The header has already been
    // read, so the call still succeeds.
    while (page->count < count && page->count < kMaxListEntries) {
        if (!readEntry(reader, &page->entries[page->count])) break;
        ++page->count;
    }
    return true;
}
