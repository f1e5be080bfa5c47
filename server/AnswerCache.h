// The list answers the level server sent lately, kept byte for byte so the
// same list asked again is answered without the database. Each answer is
// kept with the store's generation it was made at (levelGeneration in
// LevelStore.h); any change to the levels moves the generation on, and an
// answer of an older generation is never handed out again.
//
// The entries are allocated once: a fixed number of slots in sets of
// kCacheWays, a key always lands in the same set, and a full set gives up
// its least recently used slot.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

struct LevelQuery;

const int kCacheWays = 4;

class AnswerCache {
public:
    // `entries` is rounded up to whole sets; 0 turns the cache off.
    explicit AnswerCache(int entries);
    AnswerCache(const AnswerCache &) = delete;
    AnswerCache &operator=(const AnswerCache &) = delete;
    bool enabled() const { return sets_ > 0; }
    // The answer kept for `key` at `generation`; false when there is none.
    bool find(const std::string &key, int64_t generation, std::string &answer);
    void keep(const std::string &key, int64_t generation, const std::string &answer);
    // Answers handed out from the cache so far.
    long hits() const { return hits_; }

private:
    struct Slot {
        std::string key;
        std::string answer;
        int64_t generation = -1;  // -1: empty
        uint64_t used = 0;        // the set's clock when last found or kept
    };
    struct Set {
        std::mutex lock;  // guards the slots and the clock
        Slot slots[kCacheWays];
        uint64_t clock = 0;
    };
    Set &setOf(const std::string &key);

    int sets_;
    std::unique_ptr<Set[]> table_;
    std::atomic<long> hits_{0};
};

// The cache key of a list query: every field that shapes its answer.
std::string listAnswerKey(const LevelQuery &query);
