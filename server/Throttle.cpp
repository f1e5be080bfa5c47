/*
 * Rations requests per address with token buckets behind one mutex, and runs hashing work on a few
 * low-priority threads while the caller waits. HashPool::run queues a pointer to the caller's
 * function. A worker marks the job started, runs it without the lock, then marks it done. run
 * returns only after done, so the function outlives its use.
 */
#include "Throttle.h"

#include <algorithm>
#include <chrono>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
const size_t kMaxTrackedAddresses = 100000;  // full buckets are dropped past this
const double kPruneSeconds = 10;             // but no more often than this
}  // namespace

bool AddressBuckets::take(const std::string &address, double now)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Pruning drops only buckets that would be full by now; take would recreate those at burst
    // anyway, so forgetting them changes no answer.
    if (buckets_.size() > kMaxTrackedAddresses && now - pruned_ > kPruneSeconds) {
        pruned_ = now;
        for (auto it = buckets_.begin(); it != buckets_.end();) {
            double tokens = it->second.tokens + (now - it->second.updated) * perSecond_;
            it = tokens >= burst_ ? buckets_.erase(it) : std::next(it);
        }
    }
    auto found = buckets_.find(address);
    if (found == buckets_.end()) found = buckets_.emplace(address, Bucket{burst_, now}).first;
    Bucket &bucket = found->second;
    // Refills by elapsed time, capped at burst; a clock going backwards adds nothing. Example:
    // burst 5, 2 per second, 1.5 tokens left one second ago gives 3.5, then one is taken.
    bucket.tokens = std::min(burst_, bucket.tokens + std::max(0.0, now - bucket.updated) * perSecond_);
    bucket.updated = now;
    if (bucket.tokens < 1.0) return false;
    bucket.tokens -= 1.0;
    return true;
}

HashPool::HashPool(int threads)
{
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { serve(); });
}

HashPool::~HashPool()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread &thread : threads_) thread.join();
}

bool HashPool::run(const std::function<void()> &work, int seconds)
{
    auto job = std::make_shared<Job>();
    job->work = &work;
    std::unique_lock<std::mutex> hold(lock_);
    if (stopping_ || queue_.size() >= (size_t)kMaxWaitingHashes) return false;
    queue_.push_back(job);
    wake_.notify_one();
    // Once started, the job must be waited out with no timeout, since the worker is still calling
    // the caller's function.
    if (!finished_.wait_for(hold, std::chrono::seconds(seconds), [&] { return job->started; })) {
        // Not started in time: it never will be (the work it points to ends with this call).
        job->abandoned = true;
        return false;
    }
    finished_.wait(hold, [&] { return job->done; });
    return true;
}

void HashPool::serve()
{
    // Below the request threads: nice 10 for this thread only.
    setpriority(PRIO_PROCESS, (id_t)syscall(SYS_gettid), 10);
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        wake_.wait(hold, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        std::shared_ptr<Job> job = queue_.front();
        queue_.pop_front();
        // An abandoned job's work pointer may already dangle, so it is skipped unrun.
        if (job->abandoned) continue;
        job->started = true;
        finished_.notify_all();
        hold.unlock();
        (*job->work)();
        hold.lock();
        job->done = true;
        finished_.notify_all();
    }
}
