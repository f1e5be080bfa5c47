// Limits the level server puts on its own work: how often one address may
// log in or create accounts, and how many password hashes run at once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

// A token bucket per address: `burst` tries at once, refilled at `perHour`.
class AddressBuckets {
public:
    AddressBuckets(double perHour, double burst) : perSecond_(perHour / 3600.0), burst_(burst) {}
    // Takes one token for the address; false when it has none left.
    bool take(const std::string &address, double now);

private:
    struct Bucket {
        double tokens;
        double updated;   // when tokens was last brought up to date
    };
    double perSecond_, burst_;
    std::mutex lock_;                                  // guards buckets_
    std::unordered_map<std::string, Bucket> buckets_;
};

// At most `slots` password hashes at once (each takes tens of megabytes and
// a tenth of a second); the others wait their turn, holding no other lock.
class HashGate {
public:
    explicit HashGate(int slots) : free_(slots) {}
    // Waits at most `seconds` for a slot; false when none came free.
    bool enter(int seconds);
    void leave();

private:
    std::mutex lock_;
    std::condition_variable freed_;
    int free_;
};
