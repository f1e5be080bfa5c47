// Helpers shared by the fuzz targets: parsers that only take a path get the
// input through an anonymous in-memory file, and the targets that need a
// tileset read the one in the source tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class RTileSet;

// The input as a file: an in-memory file holding exactly `size` bytes, reached
// through "/proc/self/fd/N". The file closes when the object goes.
class MemoryFile {
public:
    MemoryFile(const uint8_t *data, size_t size);
    ~MemoryFile();
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;

    bool ok() const { return fd_ >= 0; }
    const char *path() const { return path_.c_str(); }

private:
    int fd_;
    std::string path_;
};

// The shipped tileset, its special tiles set up, made the current one.
// Loaded once; aborts when it cannot be read.
RTileSet *sourceTileSet();
