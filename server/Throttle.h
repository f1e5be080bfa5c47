// Limits the level server puts on its own work: how often one address may
// log in or create accounts, and how many password hashes run at once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

// A token bucket per address: `burst` tries at once, refilled at `perHour`.
class AddressBuckets {
public:
    AddressBuckets(double perHour, double burst) : perSecond_(perHour / 3600.0), burst_(burst) {}
    // Takes one token for the address; false when it has none left.
    bool take(const std::string &address, double now);

private:
    struct Bucket {
        double tokens;
        double updated;  // when tokens was last brought up to date
    };
    double perSecond_, burst_;
    std::mutex lock_;    // guards buckets_ and pruned_
    double pruned_ = 0;  // when full buckets were last dropped
    std::unordered_map<std::string, Bucket> buckets_;
};

// Password hashes (each takes tens of megabytes and a tenth of a second of
// a core) run on `threads` threads of their own at a lower scheduling
// priority, so a storm of logins slows logins, not the lists. A caller
// waits for its turn holding no other lock.
class HashPool {
public:
    explicit HashPool(int threads);
    ~HashPool();
    HashPool(const HashPool &) = delete;
    HashPool &operator=(const HashPool &) = delete;
    // Runs `work` on a hashing thread and waits for it; false (work not
    // run) when kMaxWaiting jobs already wait or it did not start within
    // `seconds`.
    bool run(const std::function<void()> &work, int seconds);

private:
    struct Job {
        const std::function<void()> *work;
        bool started = false, done = false, abandoned = false;
    };
    void serve();

    std::mutex lock_;                   // guards everything below
    std::condition_variable wake_;      // a job was queued or the pool stops
    std::condition_variable finished_;  // a job finished
    std::deque<std::shared_ptr<Job>> queue_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

const int kMaxWaitingHashes = 256;
