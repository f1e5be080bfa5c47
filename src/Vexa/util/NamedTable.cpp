/*
 * Implements the insertion-ordered string table as three parallel arrays of values, owned key
 * copies and djb2 hashes, filled from slot 0 up to count_. Lookups scan linearly and compare
 * hashes first, running strcmp only on a match. insert appends and doubles all three arrays when
 * full, and remove closes the gap with memmove so order stays. Values go to freeValue only when
 * the table drops them.
 */
#include "util/NamedTable.h"

#include <cstdlib>
#include <cstring>

#include "util/Log.h"

uint32_t djb2(const char *text)
{
    uint32_t h = 5381;
    if (!text) return h;
    // Example: "a" gives 5381 * 33 + 97 = 177670.
    for (const unsigned char *p = (const unsigned char *)text; *p; ++p) h = h * 33 + *p;
    return h;
}

NamedTable::NamedTable(uint32_t initialCapacity, NamedTableFreeFn freeFn)
    : freeValue(freeFn), count_(0), capacity_(initialCapacity ? initialCapacity : 1)
{
    values_ = (void **)calloc(capacity_, sizeof(void *));
    keys_ = (char **)calloc(capacity_, sizeof(char *));
    hashes_ = (uint32_t *)calloc(capacity_, sizeof(uint32_t));
    if (!values_ || !keys_ || !hashes_) {
        // Without its arrays the table stays empty and refuses every insert.
        free(values_);
        free(keys_);
        free(hashes_);
        values_ = nullptr;
        keys_ = nullptr;
        hashes_ = nullptr;
        capacity_ = 0;
    }
}

NamedTable::~NamedTable()
{
    clear();
    free(values_);
    free(keys_);
    free(hashes_);
}

int NamedTable::indexOf(const char *key) const
{
    if (!key || count_ == 0) return -1;
    uint32_t h = djb2(key);
    for (uint32_t i = 0; i < count_; ++i)
        if (hashes_[i] == h && strcmp(keys_[i], key) == 0) return (int)i;
    return -1;
}

void *NamedTable::find(const char *key) const
{
    if (!key) return nullptr;
    int i = indexOf(key);
    if (i >= 0) return values_[i];
    // The miss is logged here and not in indexOf, so insert and remove can probe for keys without
    // logging.
    if (reportMissing) logError("Key missing - \"%s\"", key);
    return nullptr;
}

// Doubles all three arrays. A failed step leaves the arrays already grown in
// place but the capacity unchanged, so nothing is lost.
bool NamedTable::grow()
{
    // A capacity of 0 only follows a failed construction; the second test keeps the doubled
    // capacity within 32 bits.
    if (capacity_ == 0 || capacity_ > UINT32_MAX / 2) return false;
    uint32_t bigger = capacity_ * 2;
    void **v = (void **)realloc(values_, bigger * sizeof(void *));
    if (!v) return false;
    values_ = v;
    char **k = (char **)realloc(keys_, bigger * sizeof(char *));
    if (!k) return false;
    keys_ = k;
    uint32_t *h = (uint32_t *)realloc(hashes_, bigger * sizeof(uint32_t));
    if (!h) return false;
    hashes_ = h;
    capacity_ = bigger;
    return true;
}

bool NamedTable::insert(const char *key, void *value)
{
    if (!key || !*key) return false;
    int i = indexOf(key);
    if (i >= 0) {
        // A key held with a null value acts as a reserved slot: it is filled in place and keeps
        // its position.
        if (values_[i]) return false;
        values_[i] = value;
        return true;
    }
    if (count_ >= capacity_ && !grow()) return false;
    char *copy = strdup(key);
    if (!copy) return false;
    values_[count_] = value;
    keys_[count_] = copy;
    hashes_[count_] = djb2(key);
    ++count_;
    return true;
}

bool NamedTable::remove(const char *key)
{
    int found = indexOf(key);
    if (found < 0) return false;
    uint32_t i = (uint32_t)found;
    void *value = values_[i];
    free(keys_[i]);
    // Example: with 5 entries, removing index 1 shifts the 3 entries after it down by one slot.
    uint32_t after = count_ - i - 1;
    memmove(values_ + i, values_ + i + 1, after * sizeof(void *));
    memmove(keys_ + i, keys_ + i + 1, after * sizeof(char *));
    memmove(hashes_ + i, hashes_ + i + 1, after * sizeof(uint32_t));
    --count_;
    if (freeValue && value) freeValue(value);
    return true;
}

void NamedTable::clear()
{
    uint32_t n = count_;
    // count_ is zeroed first so the table reads as empty while values are freed; the arrays and
    // capacity stay for reuse.
    count_ = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (freeValue && values_[i]) freeValue(values_[i]);
        free(keys_[i]);
    }
}
