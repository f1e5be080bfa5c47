#include "AnswerCache.h"

#include <functional>

#include "LevelStore.h"

AnswerCache::AnswerCache(int entries)
    : sets_(entries > 0 ? (entries + kCacheWays - 1) / kCacheWays : 0), table_(sets_ ? new Set[sets_] : nullptr)
{
}

AnswerCache::Set &AnswerCache::setOf(const std::string &key)
{
    return table_[std::hash<std::string>()(key) % (size_t)sets_];
}

bool AnswerCache::find(const std::string &key, int64_t generation, std::string &answer)
{
    if (!sets_ || generation < 0) return false;
    Set &set = setOf(key);
    std::lock_guard<std::mutex> guard(set.lock);
    for (Slot &slot : set.slots) {
        if (slot.generation != generation || slot.key != key) continue;
        slot.used = ++set.clock;
        answer = slot.answer;
        ++hits_;
        return true;
    }
    return false;
}

void AnswerCache::keep(const std::string &key, int64_t generation, const std::string &answer)
{
    if (!sets_ || generation < 0) return;
    Set &set = setOf(key);
    std::lock_guard<std::mutex> guard(set.lock);
    // The slot already holding the key, else an empty or outdated one, else
    // the least recently used.
    Slot *chosen = nullptr;
    for (Slot &slot : set.slots) {
        if (slot.key == key && slot.generation >= 0) {
            chosen = &slot;
            break;
        }
        bool free = slot.generation < generation;
        bool chosenFree = chosen && chosen->generation < generation;
        if (!chosen || (free && !chosenFree) || (free == chosenFree && slot.used < chosen->used)) chosen = &slot;
    }
    // An answer made before a newer one was kept is not put back over it.
    if (chosen->key == key && chosen->generation > generation) return;
    chosen->key = key;
    chosen->answer = answer;
    chosen->generation = generation;
    chosen->used = ++set.clock;
}

std::string listAnswerKey(const LevelQuery &query)
{
    // The title's length first keeps "title + author" unambiguous.
    return std::to_string(query.option) + ' ' + std::to_string(query.levelId) + ' ' + std::to_string(query.page) + ' ' +
           std::to_string(query.title.size()) + ' ' + query.title + query.byWhom;
}
