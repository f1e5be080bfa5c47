// Helpers for the file-layer tests: a small .pk7 writer of our own (so the
// reader is checked against the layout, not against itself) and a fixture
// that starts every test with no archives and the plain-file fallback on.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "TestUtil.h"
#include "util/ArchiveFS.h"
#include "util/Log.h"

typedef std::vector<std::pair<std::string, std::string>> FileList;  // name, contents

inline void putLE(std::string &bytes, size_t at, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i) bytes[at + i] = (char)(uint8_t)(value >> (8 * i));
}

// Header, 209-byte entries, then the data in order. Version 3 is scrambled
// with the game's key and carries the directory checksum.
inline std::string makeArchive(const FileList &files, int version)
{
    size_t dataAt = 13 + 209 * files.size();
    std::string bytes(dataAt, '\0');
    bytes.replace(0, 3, "ACO");
    bytes[3] = (char)version;
    putLE(bytes, 9, files.size(), 4);
    for (size_t i = 0; i < files.size(); ++i) {
        size_t entry = 13 + 209 * i;
        bytes.replace(entry, files[i].first.size(), files[i].first);
        putLE(bytes, entry + 192, bytes.size(), 8);
        putLE(bytes, entry + 200, files[i].second.size(), 4);
        bytes += files[i].second;
    }
    if (version == 3) {
        putLE(bytes, 5, ArchiveFS::archiveChecksum(0, bytes.data() + 13, (uint32_t)(209 * files.size())), 4);
        uint8_t key[ArchiveFS::KeyLength];
        ArchiveFS::archiveKey(key);
        for (size_t p = 13; p < bytes.size(); ++p) bytes[p] ^= (char)key[p % ArchiveFS::KeyLength];
    }
    return bytes;
}

inline std::string bufferText(MemBuffer *buffer)
{
    if (!buffer) return "<null>";
    std::string text((const char *)buffer->data, buffer->size);
    freeMemBuffer(buffer);
    return text;
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        ArchiveFS::unmountAll();
        ArchiveFS::setPlainFallback(true);
    }
    // Runs `body` with the log going to a file, and returns the file's text.
    template <typename F> static std::string logOf(const char *path, F body)
    {
        openLog(path);
        body();
        closeLog();
        return readFile(path);
    }
};
