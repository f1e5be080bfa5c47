/*
 * Implements the shared helpers: MemoryFile copies the input into an anonymous memfd and names it
 * by its /proc/self/fd path, and sourceTileSet loads the source tree's tileset once, sets up its
 * special tiles and makes it current.
 */
#include "FuzzInput.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "level/RTileSet.h"
#include "level/SpecialTiles.h"

MemoryFile::MemoryFile(const uint8_t *data, size_t size) : fd_(memfd_create("fuzz-input", MFD_CLOEXEC))
{
    if (fd_ < 0) return;
    size_t written = 0;
    while (written < size) {
        ssize_t n = write(fd_, data + written, size - written);
        // A failed or zero-length write closes the file and leaves fd_ at -1, so ok() turns false
        // and path_ stays empty.
        if (n <= 0) {
            close(fd_);
            fd_ = -1;
            return;
        }
        written += (size_t)n;
    }
    path_ = "/proc/self/fd/" + std::to_string(fd_);
}

MemoryFile::~MemoryFile()
{
    if (fd_ >= 0) close(fd_);
}

RTileSet *sourceTileSet()
{
    static RTileSet *tileset = nullptr;
    if (tileset) return tileset;
    tileset = new RTileSet();
    if (!tileset->loadFromFile(QUILLO_SOURCE_DIR "/assets/tileset.xml") || !initSpecialTiles(tileset)) {
        fprintf(stderr, "fuzz: cannot read the tileset of the source tree\n");
        abort();
    }
    setCurrentTileSet(tileset);
    return tileset;
}
