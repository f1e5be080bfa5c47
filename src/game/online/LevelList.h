// Reading a page of the level server's list answer. The layout (32-bit
// little-endian integers, single bytes that are skipped):
//   result byte ("0"), skip, count N, skip, current page, skip, page count,
//   skip, then N entries: id, skip, title, author, rating, skip.
// A title or author runs up to and including its NUL, at most 32 bytes.
// The count comes from the network and is never trusted: reading stops at
// the end of the answer, and entries past the 64th are ignored.
#pragma once

#include <cstdint>
#include <string>

enum { kMaxListEntries = 64 };

struct OnlineEntry {
    uint32_t id;     // level id on the server
    int32_t rating;  // 0..100 from the server; 0 or less: no votes
    char title[33];  // 32 bytes and a NUL, always terminated
    char author[33];
};

struct LevelListPage {
    int count;      // entries read into `entries`
    int page;       // current page from the header
    int pageCount;  // page count from the header
    OnlineEntry entries[kMaxListEntries];
};

// False when the answer is not a list or its header is cut short; entries
// after a cut are dropped (count says how many were whole).
bool readLevelList(const std::string &answer, LevelListPage *page);
