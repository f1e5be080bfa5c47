#include "level/SlotList.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "level/GameData.h"
#include "level/Level.h"
#include "util/ByteStream.h"
#include "util/FileUtil.h"
#include "util/Log.h"

static SlotEntry gUserSlots[kUserSlots];
static SlotEntry gCampaignSlots[kCampaignSlots];
static SlotEntry gNetSlots[kNetSlots];
static SlotEntry *gCurrentList = nullptr;
static int gCurrentCount = 0;

SlotEntry *userSlots() { return gUserSlots; }
SlotEntry *campaignSlots() { return gCampaignSlots; }
SlotEntry *netSlots() { return gNetSlots; }

void slotPath(const char *prefix, int slot, char *out, int outSize)
{
    snprintf(out, (size_t)outSize, "Levels/%s%d.qlv", prefix ? prefix : "", slot);
}

static void indexPath(const char *prefix, char *out, size_t outSize)
{
    snprintf(out, outSize, "Levels/%s.dat", prefix ? prefix : "");
}

static bool fileExists(const char *path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

static void setTitle(SlotEntry *entry, const char *title) { snprintf(entry->title, sizeof(entry->title), "%s", title); }

// Next line of the index text (without its line end), cut to the title
// field; an over-long line never spills into the next slot. Empty at the end.
static void nextLine(const std::string &text, size_t *position, char *out, size_t outSize)
{
    out[0] = '\0';
    if (*position >= text.size()) return;
    size_t end = text.find('\n', *position);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(*position, end - *position);
    *position = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\f')) line.pop_back();
    snprintf(out, outSize, "%s", line.c_str());
}

// Checks a slot file and rewrites its level id in place (the map bytes are
// kept as they are, so tiles the tileset does not know survive). The title
// comes back in `level`. False when the file does not read as a level.
static bool adoptSlotFile(const char *path, int levelId, Level *level)
{
    ByteStream *stream = loadStream(path);
    if (!stream) return false;
    bool ok = level->readLevel(stream);
    uint32_t end = stream->position;  // just after the checksum
    if (ok && level->levelId != levelId) {
        const uint32_t idOffset = 15;
        for (int i = 0; i < 4; ++i) stream->data[idOffset + i] = (uint8_t)((uint32_t)levelId >> (8 * i));
        int32_t sum = levelChecksum(kLevelChecksumSeed, stream->data, end - 4);
        for (int i = 0; i < 4; ++i) stream->data[end - 4 + i] = (uint8_t)((uint32_t)sum >> (8 * i));
        ok = saveStream(stream, path);
        level->levelId = levelId;
    }
    freeStream(stream);
    return ok;
}

void readIndex(const char *prefix, SlotEntry *entries, int count, int idOffset)
{
    for (int n = 0; n < count; ++n) {
        entries[n].slot = n;
        entries[n].empty = true;
        entries[n].title[0] = '\0';
    }
    char path[256];
    indexPath(prefix, path, sizeof(path));
    // A missing index reads as all lines empty: the slot files found give
    // their titles and the index is written again at once.
    ByteStream *index = loadStream(path);
    bool dirty = index == nullptr;
    std::string text;
    if (index) text.assign((const char *)index->data, index->size);
    freeStream(index);
    {
        size_t position = 0;
        Level scratch(0);
        for (int n = 0; n < count; ++n) {
            char line[kSlotTitleMax + 1];
            nextLine(text, &position, line, sizeof(line));
            char slotFile[256];
            slotPath(prefix, n, slotFile, sizeof(slotFile));
            bool exists = fileExists(slotFile);
            if (line[0] && exists) {
                entries[n].empty = false;
                setTitle(&entries[n], line);
            } else if (exists) {
                entries[n].empty = false;
                if (adoptSlotFile(slotFile, n + idOffset, &scratch))
                    setTitle(&entries[n], scratch.title.c_str());
                else
                    logError("Slot file %s is damaged", slotFile);
                dirty = true;  // the index gains the title
            } else {
                dirty = true;
            }
        }
    }
    if (dirty) writeIndex(prefix, entries, count);
}

bool writeIndex(const char *prefix, const SlotEntry *entries, int count)
{
    makeDirectory("Levels");
    std::string text;
    for (int n = 0; n < count; ++n) {
        if (!entries[n].empty)
            for (const char *c = entries[n].title; *c; ++c) text += (*c == '\n' || *c == '\r' || *c == '\f') ? ' ' : *c;
        text += '\n';
    }
    char path[256];
    indexPath(prefix, path, sizeof(path));
    if (!writeFileAtomic(path, text.data(), text.size())) {
        logError("Couldn't save local index!");
        return false;
    }
    return true;
}

void setCurrentSlotList(SlotEntry *entries, int count)
{
    gCurrentList = entries;
    gCurrentCount = entries ? count : 0;
}

SlotEntry *currentSlotList() { return gCurrentList; }
int currentSlotCount() { return gCurrentCount; }

int findNextSlot(int current)
{
    logInfo("Searching next for %d...", current);
    int count = gCurrentCount;
    for (int k = 1; k <= count - 2; ++k) {
        int candidate = current + k;
        if (gameMode() == kModeCampaign) {
            if (candidate >= count) break;
        } else {
            candidate = ((candidate % count) + count) % count;
        }
        if (candidate >= 0 && !gCurrentList[candidate].empty) {
            logInfo("Found %d!", candidate);
            return candidate;
        }
    }
    logInfo("Not found :(");
    return -1;
}
