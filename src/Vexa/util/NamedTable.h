// NamedTable: the program-wide string-keyed table.
//
// Entries keep their insertion order (lookups scan in that order, so the
// first insertion of a key wins), keys are owned copies, and each key's djb2
// hash is kept beside it so most comparisons are a single integer compare.
// Values are untyped pointers; a table may own them, in which case removing
// an entry or clearing the table hands the value to `freeValue`.
//
// Used for the state registry, the settings sections and entries, language
// tables, the archive file table and the tile tags.
#pragma once

#include <cstdint>

// djb2 over the bytes of `text` taken as unsigned: h = 5381, then
// h = h * 33 + b for every byte (32-bit wrap). The empty text hashes to 5381.
uint32_t djb2(const char *text);

// Called with a value when an owning table drops it.
typedef void (*NamedTableFreeFn)(void *value);

class NamedTable {
public:
    // `freeValue` set means the table owns its values.
    explicit NamedTable(uint32_t initialCapacity = 32, NamedTableFreeFn freeValue = nullptr);
    ~NamedTable();
    NamedTable(const NamedTable &) = delete;
    NamedTable &operator=(const NamedTable &) = delete;

    // The value stored under `key`, or null. A miss is logged as
    // "Key missing - \"<key>\"" (error level) when `reportMissing` is set.
    void *find(const char *key) const;

    // Appends (key, value). Returns false and stores nothing when the key is
    // null or empty, already present with a non-null value (first insertion
    // wins), or the table cannot grow. On false the caller keeps ownership of
    // `value`. A key present with a null value gets the new value in place.
    bool insert(const char *key, void *value);

    // Removes the entry with `key` (freeing its value when owned); later
    // entries shift down so insertion order stays. False when absent.
    bool remove(const char *key);

    // Removes every entry (freeing owned values); capacity is kept.
    void clear();

    // Position of `key` in insertion order, or -1. Never reports a miss.
    int indexOf(const char *key) const;

    // Walking the table in insertion order: i in [0, count()).
    uint32_t count() const { return count_; }
    uint32_t capacity() const { return capacity_; }
    const char *keyAt(uint32_t i) const { return i < count_ ? keys_[i] : nullptr; }
    void *valueAt(uint32_t i) const { return i < count_ ? values_[i] : nullptr; }

    bool reportMissing = false;  // log misses of find()
    NamedTableFreeFn freeValue;  // null: values are not owned

private:
    bool grow();

    void **values_;      // parallel arrays of `capacity_` slots
    char **keys_;        // owned copies of the keys
    uint32_t *hashes_;   // djb2 of each key
    uint32_t count_;     // entries in use
    uint32_t capacity_;  // slots allocated; doubles when full
};
