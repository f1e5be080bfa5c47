#include "Throttle.h"

#include <algorithm>
#include <chrono>

namespace {
const size_t kMaxTrackedAddresses = 100000;   // full buckets are dropped past this
}

bool AddressBuckets::take(const std::string &address, double now)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (buckets_.size() > kMaxTrackedAddresses) {
        for (auto it = buckets_.begin(); it != buckets_.end();) {
            double tokens = it->second.tokens + (now - it->second.updated) * perSecond_;
            it = tokens >= burst_ ? buckets_.erase(it) : std::next(it);
        }
    }
    auto found = buckets_.find(address);
    if (found == buckets_.end()) found = buckets_.emplace(address, Bucket{burst_, now}).first;
    Bucket &bucket = found->second;
    bucket.tokens = std::min(burst_, bucket.tokens + std::max(0.0, now - bucket.updated) * perSecond_);
    bucket.updated = now;
    if (bucket.tokens < 1.0) return false;
    bucket.tokens -= 1.0;
    return true;
}

bool HashGate::enter(int seconds)
{
    std::unique_lock<std::mutex> hold(lock_);
    if (!freed_.wait_for(hold, std::chrono::seconds(seconds), [this] { return free_ > 0; })) return false;
    --free_;
    return true;
}

void HashGate::leave()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        ++free_;
    }
    freed_.notify_one();
}
